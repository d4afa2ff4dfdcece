// WRTSET.EXE: reads the settings record that SAVE hands over, checks every
// byte against the menu that produces it, and reports the settings in words.
// It sends nothing to the printer: a site with a program that programs its
// printers puts that program on PATH as WRTSET.EXE in place of this one.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/record_check.h"

namespace vsw::wrtset {

inline constexpr const char* PROGRAM = "WRTSET.EXE";

// One reported setting: a plain one, or the single item its page chain names.
struct Entry {
  const Category* category;
  std::string_view setting;        // its category-menu label, blanks trimmed
  std::string_view field;          // a chain is named without its page: "font"
  std::span<const Setting> bytes;  // its byte, or every byte of its chain
  int page;                        // page of the named item, 1-based; 0 when not paged
  uint8_t code;
  std::string_view value;  // the item's label, blanks trimmed, inch mark kept
};

// Every setting in main-menu and category-menu order. The record must have
// passed check_image.
std::vector<Entry> decode(const SettingsRecord& record);

// `file` is the name the user gave, shown as given except for the bytes a
// terminal would act on (cli::visible).
std::string to_text(std::span<const Entry> entries, std::string_view file);
std::string to_json(std::span<const Entry> entries, std::string_view file);

// The program, given its arguments without the program name; returns its
// exit status: 0 for a good file (and for --help and --version), 1 for a bad
// or unreadable one, 2 for a bad command line.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace vsw::wrtset
