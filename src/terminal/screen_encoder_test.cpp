#include "terminal/screen_encoder.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) {}
