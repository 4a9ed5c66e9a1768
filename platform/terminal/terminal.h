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

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "platform/pc.h"
#include "platform/settings.h"

namespace pc {

class TerminalMachine : public Machine {
 public:
  // nullptr, with a message on err, when the program cannot start here:
  // standard input or output is not a terminal, or TERM names no usable
  // terminal type.
  static std::unique_ptr<TerminalMachine> open(const Settings& settings, std::ostream& err);
  ~TerminalMachine() override;

  // Before the program starts: while the terminal is smaller than 80 x 25,
  // a notice says so and the start waits for it to grow. Esc, q and Ctrl-C
  // leave instead (the terminal is handed back) and the answer says why
  // the program did not start; nullopt: there is room, the program may
  // start.
  std::optional<std::string> wait_for_room();

  DosDate dos_get_date() override;
  uint16_t read_key() override;
  uint8_t printer_status() override;
  void printer_byte(uint8_t c) override;
  void printer_bytes(const uint8_t* bytes, size_t n) override;
  void printer_page_for(std::string_view document) override;
  void show_progress() override;
  void end_session() override;

 protected:
  void bell() override;

 private:
  explicit TerminalMachine(const Settings& settings);
  // A signal that ends the program has come: it ends here.
  void end_if_signalled();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
