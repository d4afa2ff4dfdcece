// Names that the programs echo in their messages (options, file names, the
// terminal type) come from the user and may hold bytes that a terminal acts
// on. visible() shows those bytes as escapes, so that a message is always
// one line of plain text:
//   - a C0 control or DEL: \a \b \t \n \v \f \r \e by name, any other as \xHH
//     (\x01, \x7f);
//   - a C1 control written in UTF-8 (U+0080 to U+009F): \u0080 ... \u009f;
//   - any other byte from 0x80 up that is not part of well-formed UTF-8
//     (the single byte 0x9b, 8-bit CSI, among them): \xHH, lower case.
// Printable ASCII and well-formed UTF-8 from U+00A0 up stand as they are,
// a backslash too (Windows folder names are full of them).
#pragma once

#include <string>
#include <string_view>

namespace vsw::cli {

std::string visible(std::string_view name);

}  // namespace vsw::cli
