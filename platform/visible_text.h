// Text from outside the program (the environment, file names, host error
// texts) as it may be shown on a terminal: printable ASCII and well-formed
// UTF-8 letters stand as they are; every control byte (C0, DEL, the C1
// controls U+0080-U+009F) and every byte of a malformed sequence is shown
// as \xNN, so that no such text can move the cursor, set a title or clear
// the screen. A backslash is shown as \\ so that the escapes stay readable.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

// A byte of a name as the PC shows or prints it (a document's name on the
// screen and on paper, the name of a page): a control byte (00h-1Fh, 7Fh)
// as '?', so that it cannot move the cursor, ring the bell or start a
// printer command.
constexpr uint8_t name_byte(uint8_t b) { return b < 0x20 || b == 0x7F ? '?' : b; }

std::string visible_text(std::string_view text);
// The same for a text of lines: its line feeds stay.
std::string visible_lines(std::string_view text);

}  // namespace pc
