// Whether terminfo knows the terminal type TERM names, asked before curses
// is started: a curses start on an unknown type cannot be undone whole.
#pragma once

namespace pc {

bool terminal_type_known(int out_fd);

}  // namespace pc
