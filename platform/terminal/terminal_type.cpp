#include "platform/terminal/terminal_type.h"

// Kept apart: term.h defines names (bell, lines, ...) the terminal machine
// uses for its own.
#include <curses.h>
#include <term.h>

namespace pc {

bool terminal_type_known(int out_fd) {
  int error = 0;
  if (setupterm(nullptr, out_fd, &error) != OK) return false;
  del_curterm(cur_term);  // curses sets up its own
  return true;
}

}  // namespace pc
