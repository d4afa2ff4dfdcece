// The SETTINGS section of vswsetup(1), made from the menu tables: every
// setting with the help text F1 shows, its default and its values' texts.
// The page holds it between two marker lines, so that a check can tell when
// page and tables have drifted apart.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vsw::man {

inline constexpr std::string_view BEGIN_MARK =
    ".\\\" Settings: made from the menu tables by vsw_man_settings --write; do not edit by hand.";
inline constexpr std::string_view END_MARK = ".\\\" End of the settings.";

// The section's lines, markers excluded, each ending in '\n'.
std::string settings_section();

// Why `page` does not hold `section` between the markers (the first line
// that differs, or a missing marker); nothing when it does.
std::optional<std::string> section_drift(std::string_view page, std::string_view section);

// Whether `page` holds both marker lines, in order.
bool has_marks(std::string_view page);

// `page` with what stands between the markers replaced by `section`; the
// page unchanged when it lacks them.
std::string with_section(std::string_view page, std::string_view section);

}  // namespace vsw::man
