// The harness's name for the test kit's temporary folder: a fresh folder
// under the system's temporary folder, removed with all it holds.
#pragma once

#include "testkit/temp_dir.h"

namespace vsw::pty {

using ScratchDir = testkit::TempDir;

}  // namespace vsw::pty
