// The text screen as text: what --screen writes, and what the screen asks
// when the keys of --keys run out.
#pragma once

#include <string>

#include "platform/pc.h"

namespace pc {

// The 25 rows of 80 characters, each with its line end, in UTF-8: the PC's
// characters as the terminal shows them (cp437.h), the box lines too.
std::string screen_text(const Machine& machine);

// What the screen asks at the cursor: the text of the cursor's row between
// the box lines left and right of it (the whole row when there are none),
// without the blanks around it; "a blank row" when there is none, "no
// cursor on the screen" when it is put off the screen.
std::string text_at_cursor(const Machine& machine);

}  // namespace pc
