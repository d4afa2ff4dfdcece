// F2's box: every setting with the value the working record holds, those
// that differ from the defaults marked, from the same list as
// `vswctl export --changed`.
#pragma once

#include <string>
#include <vector>

#include "menus/help.h"
#include "settings/settings_record.h"

namespace vsw {

inline constexpr const char* SETTINGS_BOX_TITLE = "ALL SETTINGS   * NOT AT ITS DEFAULT";
inline constexpr char CHANGED_MARK = '*';

// One entry a setting in menu order: the mark or a blank, the label, the value.
std::vector<std::string> settings_listing(const SettingsRecord& record);
// What F2 shows of `record`, which must outlive the listing.
Listing settings_box(const SettingsRecord& record);

}  // namespace vsw
