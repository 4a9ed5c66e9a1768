// The terminal machine: what users run. The 80 x 25 text buffer is the
// truth; ncursesw shows it on the user's terminal, and terminal input is
// decoded to PC keystrokes.
//
// The screen is brought up to date (only the cells that changed) when the
// program waits for a key and at the end. What it needs of the environment:
//   TERM      the terminal's type, known to terminfo (xterm-256color,
//             tmux-256color, screen, linux, ...).
//   LANG/LC_* a UTF-8 locale for the PC's characters; without one, lines and
//             blocks are drawn with - | + #.
//   ESCDELAY  milliseconds a lone Esc waits to be told from an Alt key or a
//             function key's sequence; at most 50, which is also the default.
// Ctrl-C, Ctrl-\ and Ctrl-Z keep their usual meaning: the terminal is handed
// back and the program ends by the signal, or stops until fg. Ctrl-C (and
// SIGTERM, SIGHUP) end it at its next key wait, sign of life or printed
// run, through its one way out: the printer is finished first (see
// tty_guard.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/settings.h"
#include "platform/terminal/host_machine.h"

namespace pc {

// Told of every key the program takes from the terminal; waited: it did not
// come together with the keys before it, the machine waited for it.
using KeyWatcher = std::function<void(uint16_t key, bool waited)>;

class TerminalMachine : public HostMachine {
 public:
  // The machine, or why the program cannot start here: standard input or
  // output is not a terminal, or TERM names no usable terminal type (its
  // outside words made visible already).
  static Result<std::unique_ptr<TerminalMachine>> open(const Settings& settings);
  ~TerminalMachine() override;

  // Before the program starts: while the terminal is smaller than 80 x 25,
  // a notice says so and the start waits for it to grow. Esc, q and Ctrl-C
  // leave instead (the terminal is handed back) and the answer says why
  // the program did not start; done: there is room, the program may start.
  Done wait_for_room();

  // --record: the keys taken from now on go to watcher too.
  void watch_keys(KeyWatcher watcher);

  uint16_t read_key() override;
  void show_progress() override;
  void end_session() override;

 protected:
  void bell() override;

 private:
  explicit TerminalMachine(const Settings& settings);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
