// Text from outside the program (the environment, file names, host error
// texts) as it may be shown on a terminal: printable ASCII and well-formed
// UTF-8 letters stand as they are; every control byte (C0, DEL, the C1
// controls U+0080-U+009F) and every byte of a malformed sequence is shown
// as \xNN, so that no such text can move the cursor, set a title or clear
// the screen. A backslash is shown as \\ so that the escapes stay readable.
#pragma once

#include <string>
#include <string_view>

namespace pc {

std::string visible_text(std::string_view text);
// The same for a text of lines: its line feeds stay.
std::string visible_lines(std::string_view text);

}  // namespace pc
