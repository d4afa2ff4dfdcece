// Bad settings texts and JSON, one of each kind, with where and what a
// reader must say about them: shared by the readers' tests and vswctl's.
#pragma once

#include <string>
#include <vector>

#include "record/text_format.h"

namespace vsw::record::fixtures {

// One case of the table: an input and the problem a reader must report for it. The text cases and
// the JSON cases share this type, so a test can check the reported line and message of both in the
// same way.
struct BadInput {
  // A short label for the case, which a failing test can print in place of the input, since some
  // inputs are huge or hold control bytes.
  const char* what;
  // A std::string rather than a C string, because one case holds a NUL byte and has to carry its
  // length with it.
  std::string input;
  size_t line;          // 0: the input as a whole
  // A prefix, so a case may stop before the part that isn't worth pinning down: the JSON case for
  // '7 LPI' ends after the first legal value, and the one for bytes that are not UTF-8 after "is
  // not valid JSON".
  std::string message;  // what the message starts with
};

inline std::vector<BadInput> bad_inputs() {
  // The valid format line, 20 bytes with its line feed. The huge text adds MAX_TEXT_SIZE line
  // feeds to it and so ends 20 bytes over the limit.
  const std::string head = "vswsetup settings 1\n";
  // Leaves the settings array and the outer object open, so a case must add "]}" itself; the
  // truncated one doesn't. It is 27 characters long, and the expected columns depend on that: the
  // truncated entry takes columns 28 to 65, so the parser stops at 66. Changing this text moves
  // those columns.
  const std::string json_head = R"({"file": "x", "settings": [)";
  return {
      {"unknown name", head + "# c\nline_spacng = 8 LPI\n", 3,
       "no setting is named 'line_spacng'; did you mean line_spacing?"},
      {"unknown value", head + "\n\n\n\n\nLINE SPACING = 7 LPI\n", 7,
       "LINE SPACING has no value '7 LPI'; one of: 1 LPI, 2 LPI, 3 LPI, 4 LPI, 6 LPI, 8 LPI"},
      {"a name twice", head + "line_spacing = 8 LPI\nLINE SPACING = 6 LPI\n", 3,
       "LINE SPACING is given twice, here and on line 2"},
      {"a line without =", head + "line_spacing 8 LPI\n", 2,
       "'line_spacing 8 LPI' is not of the form 'name = value'"},
      {"a wrong format line", "vswsetup settings 2\nemulation = IBM\n", 1,
       "the text is of format version '2'"},
      {"no format line", "emulation = IBM\n", 1,
       "the first line is 'emulation = IBM', not 'vswsetup settings 1'"},
      {"an empty file", "", 0, "is empty, not a settings text"},
      {"blanks only", "\xEF\xBB\xBF \r\n\n", 0, "is empty, not a settings text"},
      {"a huge line", head + "emulation = " + std::string(5000, 'I') + "\n", 2,
       "the line is longer than 1024 bytes"},
      {"a huge text", head + std::string(MAX_TEXT_SIZE, '\n'), 0, "is longer than 1048576 bytes"},
      {"bytes that are not UTF-8", head + "emulation = IBM\xff\n", 2, "the line is not UTF-8 text"},
      {"a C1 control in UTF-8",
       head + "emulation = \xc2\x9b"
              "2J\n",
       2, "EMULATION has no value '\\u009b2J'"},
      {"a long name cut before a character", head + std::string(59, 'x') + "\xc3\xa9 = IBM\n", 2,
       "no setting is named '" + std::string(59, 'x') + "...'"},
      {"a NUL byte", head + std::string("emulation = IBM\0\n", 17), 2, "the line is not UTF-8 text"},
      {"truncated JSON", json_head + R"({"field": "emulation", "value": "IBM"})", 0,
       "is not valid JSON: parse error at line 1, column 66"},
      {"JSON with an extra field", json_head + R"({"field": "emulation", "value": "IBM", "colour": 1}]})", 0,
       "settings[0]: has an unknown field 'colour'"},
      {"JSON with an extra top field", R"({"settings": [], "version": 1})", 0,
       "has an unknown field 'version'"},
      {"JSON with a key twice",
       json_head + R"({"field": "emulation", "value": "IBM", "value": "STD/EPSON"}]})", 0,
       "has the field 'value' twice in one object"},
      {"JSON unknown name", json_head + R"({"field": "colour", "value": "IBM"}]})", 0,
       "settings[0]: no setting is named 'colour'"},
      {"JSON unknown value", json_head + R"({"field": "line_spacing", "value": "7 LPI"}]})", 0,
       "settings[0] (LINE SPACING): LINE SPACING has no value '7 LPI'; one of: 1 LPI"},
      {"JSON a name twice",
       json_head +
           R"({"field": "line_spacing", "value": "8 LPI"}, {"setting": "LINE SPACING", "value": "8 LPI"}]})",
       0, "settings[1] (LINE SPACING): LINE SPACING is given twice, here and in settings[0]"},
      {"JSON code disagrees", json_head + R"({"field": "line_spacing", "code": 2, "value": "8 LPI"}]})", 0,
       "settings[0] (LINE SPACING): 'code' is 2, but '8 LPI' is code 12"},
      {"JSON page disagrees", json_head + R"({"field": "font", "page": 1, "value": "CINEMA"}]})", 0,
       "settings[0] (LQ/SLQ FONT): 'page' is 1, but 'CINEMA' is on page 2"},
      {"JSON with a number beyond a double",
       json_head + R"({"field": "font", "page": 2e333, "value": "CINEMA"}]})", 0,
       "is not valid JSON: number overflow parsing '2e333'"},
      {"JSON with a line break in a name", json_head + R"({"field": "emu\nlation", "value": "IBM"}]})", 0,
       "settings[0]: no setting is named 'emu\\nlation'"},
      {"JSON with a line break in a field's name",
       json_head + R"({"field": "emulation", "val\nue": "IBM"}]})", 0,
       "settings[0]: has an unknown field 'val\\nue'"},
      // C1 controls, the 8-bit CSI among them, are shown as escapes too.
      {"JSON with a C1 control", json_head + R"({"field": "emulation", "value": "\u009b2J"}]})", 0,
       "settings[0] (EMULATION): EMULATION has no value '\\u009b2J'"},
      {"JSON with a bare 8-bit CSI",
       json_head + "{\"field\": \"emulation\", \"value\": \"\x9b"
                   "2J\"}]}",
       0,
       "is not valid JSON: parse error at line 1, column 61: syntax error while parsing value - invalid "
       "string: "
       "ill-formed UTF-8 byte; last read: '\"\\x9b'"},
      {"JSON not UTF-8", json_head + "{\"field\": \"emulation\", \"value\": \"IBM\xff\"}]}", 0,
       "is not valid JSON"},
      {"JSON not an object", "[1, 2]", 0, "is JSON, but not an object"},
      {"JSON without settings", "{\"file\": \"x\"}", 0, "has no \"settings\" array"},
  };
}

}  // namespace vsw::record::fixtures
