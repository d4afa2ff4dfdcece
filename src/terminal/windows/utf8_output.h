// Both programs' text on the console as UTF-8, the code page their manifest
// gives them (file names and arguments included), while they run; the
// console's own comes back at the end, whatever the end.
#pragma once

namespace vsw::windows {

class Utf8Output {
 public:
  Utf8Output();
  ~Utf8Output();
  Utf8Output(const Utf8Output&) = delete;
  Utf8Output& operator=(const Utf8Output&) = delete;
};

// The console's code page back at once, from a crash or abort() too; once.
void give_output_code_page_back();

}  // namespace vsw::windows
