/*
 * Plays a list of keys to the program in place of a terminal. read_key hands them out in order,
 * and once they are used up it notes the text at the cursor and ends the program. end_session then
 * renames the created files that are still open if the keys ran out or a signal came, and gives up
 * the signal handling last.
 */
#include "platform/terminal/keys_machine.h"

#include <termios.h>

#include <cerrno>
#include <cstdio>

#include "platform/host_write.h"
#include "platform/terminal/screen_text.h"
#include "platform/terminal/tty_guard.h"

namespace pc {

KeysMachine::KeysMachine(const Settings& settings, std::vector<FileKey> keys)
    : HostMachine(settings), keys_(std::move(keys)) {
  // The ending signals end the program through its way out, as on the
  // terminal; there is no terminal to hand back.
  tty::install(-1);
  tty::activate(-1, -1, termios{}, termios{}, "");
}

KeysMachine::~KeysMachine() {
  try {
    end_session();
  } catch (...) {
    // A file cut short stays as it is.
  }
}

uint16_t KeysMachine::read_key() {
  before_key_wait();
  if (next_ < keys_.size()) return keys_[next_++].key;
  // Set before the program ends, because end_session takes a value here as the sign that the keys
  // ran out.
  ran_out_at_ = text_at_cursor(*this);
  dos_end_program(0);
}

void KeysMachine::show_progress() { end_if_signalled(); }

void KeysMachine::end_session() {
  if (!close_session()) return;
  if (ran_out_at_ || tty::ending_signal() != 0) set_cut_files_aside();
  tty::uninstall();
}

void KeysMachine::set_cut_files_aside() {
  const std::string why = ran_out_at_ ? "the keys ran out" : "the program was ended by a signal";
  for (const uint16_t handle : files().open_created()) {
    // The path is asked for while the handle is still open.
    const std::optional<std::string> path = files().open_file_path(handle);
    files().close(handle);
    if (!path) continue;
    const std::string kept = *path + ".incomplete";
    // An older file of the same .incomplete name is replaced.
    if (std::rename(path->c_str(), kept.c_str()) == 0) {
      cut_files_.push_back(*path + " was not finished (" + why + "): what it holds is kept as " + kept);
    } else {
      cut_files_.push_back(*path + " was not finished (" + why + "), and it could not be renamed (" +
                           errno_text(errno) + "): it is not complete");
    }
  }
}

}  // namespace pc
