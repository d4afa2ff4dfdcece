// libFuzzer target: the settings text and JSON readers on any bytes. A read
// either succeeds with a record the checker takes, which then reads back
// the same through the text, the text of its changes and the JSON; or it
// fails with a one-line message and leaves the record untouched.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "record/json_format.h"
#include "record/record_check.h"
#include "record/settings_file.h"
#include "record/text_format.h"

namespace {

using vsw::SettingsRecord;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "settings_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

void reads_back(const std::string& text, const SettingsRecord& want, const char* form) {
  SettingsRecord back = vsw::DEFAULT_SETTINGS;
  back[0] = 4;
  const vsw::record::ReadProblem p = vsw::record::read_settings(text, back);
  if (!p.message.empty()) fail(form, "its own output is refused: " + p.message);
  if (back != want) fail(form, "its own output reads back another record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // A record that no input can produce by accident: a failed read must
  // leave it alone.
  SettingsRecord r = vsw::DEFAULT_SETTINGS;
  r[34] = 0x5A;
  const SettingsRecord before = r;
  const vsw::record::ReadProblem p = vsw::record::read_settings(input, r);
  if (!p.message.empty()) {
    if (r != before) fail("a refused input", "the record was changed");
    if (p.message.find('\n') != std::string::npos) fail("a refused input", "the message has a line break");
    return 0;
  }
  if (const std::string bad = vsw::check_image(r.bytes); !bad.empty()) fail("an accepted input", bad);
  reads_back(vsw::record::write_text(r, false), r, "the text");
  reads_back(vsw::record::write_text(r, true), r, "the text of the changes");
  reads_back(vsw::record::write_json(r, "fuzz", false), r, "the JSON");
  return 0;
}
