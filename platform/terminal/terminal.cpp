#include "platform/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/cp437.h"
#include "platform/host_write.h"
#include "platform/scan_codes.h"
#include "platform/terminal/cell_style.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/size_notice.h"
#include "platform/terminal/terminal_type.h"
#include "platform/terminal/tty_guard.h"
#include "platform/visible_text.h"

namespace pc {
namespace {

constexpr int kIn = STDIN_FILENO;
constexpr int kOut = STDOUT_FILENO;

// While the program is busy (printing, a long pass) the screen is still
// brought up to date this often.
constexpr auto kBusyRefresh = std::chrono::milliseconds(100);
// How long a terminal asked to grow has to do so before the notice shows.
constexpr int kGrowWaitMs = 500;

std::string capability(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return s;
}

// Keys are read as bytes; the kernel still turns Ctrl-C, Ctrl-\ and Ctrl-Z
// into signals, so a program can always be interrupted or suspended.
termios program_modes(const termios& curses_modes) {
  termios t = curses_modes;
  t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  t.c_lflag |= ISIG;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

struct TerminalMachine::Impl {
  KeyDecoder decoder{kMaxEscDelayMs};
  KeyWatcher watcher;
  SCREEN* screen = nullptr;
  termios shell{};
  termios program{};
  std::string restore_output;  // what hands the screen back, for the signal handlers
  int wake[2] = {-1, -1};
  bool unicode = true;
  bool under_tmux = false;
  int colours = 0;
  short pair_of[256] = {};  // colour pair per attribute; 0 not made yet, -1 none free
  short next_pair = 1;

  // What the terminal shows: the last text buffer presented.
  uint8_t presented[kTextBufferBytes] = {};
  bool presented_valid = false;
  int cursor_visibility = -1;
  int bells = 0;
  std::chrono::steady_clock::time_point last_present{};

  uint8_t input[256] = {};
  size_t input_pos = 0;
  size_t input_len = 0;
  bool input_closed = false;

  short colour_pair(uint8_t attr, const CellStyle& s) {
    if (s.fg < 0 && s.bg < 0) return 0;
    short& p = pair_of[attr];
    if (p == 0) {
      // Pairs are made as attributes turn up: few programs use many.
      if (next_pair < COLOR_PAIRS && init_pair(next_pair, s.fg, s.bg) == OK) {
        p = next_pair++;
      } else {
        p = -1;
      }
    }
    return p < 0 ? 0 : p;
  }

  cchar_t cell(uint8_t c, uint8_t attr) {
    const char32_t glyph = kCp437ToUnicode[c];
    wchar_t text[2] = {unicode ? static_cast<wchar_t>(glyph)
                               : static_cast<wchar_t>(ascii_stand_in(glyph)),
                       0};
    const CellStyle s = cell_style(attr, colours);
    attr_t a = A_NORMAL;
    if (s.reverse) a |= A_REVERSE;
    if (s.bold) a |= A_BOLD;
    if (s.blink) a |= A_BLINK;
    if (s.underline) a |= A_UNDERLINE;
    cchar_t cc{};
    setcchar(&cc, text, a, colour_pair(attr, s), nullptr);
    return cc;
  }

  void set_cursor_visibility(int v) {
    if (v == cursor_visibility) return;
    curs_set(v);
    cursor_visibility = v;
  }

  // Brings the terminal up to date with the text buffer: only the cells that
  // changed since the last time are sent, and nothing at all when none did.
  void present(const uint8_t* text, int cursor_row, int cursor_col) {
    last_present = std::chrono::steady_clock::now();
    if (!large_enough()) {
      present_notice(SizeNoticeFor::RunningProgram);
      ring_bells();
      return;
    }
    if (!presented_valid) erase();
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        const int at = cell_offset(r, c);
        if (presented_valid && text[at] == presented[at] && text[at + 1] == presented[at + 1]) {
          continue;
        }
        const cchar_t cc = cell(text[at], text[at + 1]);
        mvadd_wchnstr(r, c, &cc, 1);  // writes the bottom-right cell without scrolling
      }
    }
    std::memcpy(presented, text, kTextBufferBytes);
    presented_valid = true;
    if (cursor_row < kRows && cursor_col < kCols) {
      move(cursor_row, cursor_col);
      set_cursor_visibility(1);
    } else {
      set_cursor_visibility(0);  // a cursor put off the screen is hidden
    }
    refresh();
    ring_bells();
  }

  bool large_enough() const { return LINES >= kRows && COLS >= kCols; }

  void present_notice(SizeNoticeFor when) {
    const std::vector<std::string> notice = size_notice(COLS, LINES, when, under_tmux);
    erase();
    for (size_t r = 0; r < notice.size() && r < static_cast<size_t>(LINES); ++r) {
      mvaddnstr(static_cast<int>(r), 0, notice[r].c_str(), COLS);
    }
    set_cursor_visibility(0);
    presented_valid = false;
    refresh();
  }

  // The bells since the last time ring once: the terminal would run them
  // into one sound anyway.
  void ring_bells() {
    if (bells > 0) beep();
    bells = 0;
  }

  // Takes the wake-ups that came: the terminal was resized or the program
  // continued after a stop. Never waits.
  void wake_up() {
    char why[64];
    bool resized = false;
    bool continued = false;
    for (;;) {
      const ssize_t n = read(wake[0], why, sizeof why);
      if (n <= 0) break;
      for (ssize_t i = 0; i < n; ++i) {
        resized |= why[i] == tty::kWakeResize;
        continued |= why[i] == tty::kWakeContinue;
      }
    }
    if (continued) {
      // The stop handed the terminal back: take the full screen again, at
      // once. putp() would leave it in stdio's buffer until the end, so the
      // redraw would land on the shell's screen and the shell would be left
      // in the full screen.
      const std::string smcup = capability("smcup");
      write_all(kOut, reinterpret_cast<const uint8_t*>(smcup.data()), smcup.size());
      // The hand-back showed the cursor; make curses know it.
      curs_set(1);
      cursor_visibility = 1;
      resized = true;  // the size may have changed meanwhile
    }
    if (resized) {
      winsize ws{};
      if (ioctl(kOut, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resize_term(ws.ws_row, ws.ws_col);
      }
      clearok(curscr, TRUE);
      presented_valid = false;
    }
  }

  int read_byte(int timeout_ms) {
    if (input_pos < input_len) return input[input_pos++];
    if (input_closed) return -1;
    pollfd p{kIn, POLLIN, 0};
    const int ready = poll(&p, 1, timeout_ms);
    if (ready <= 0) return -1;  // timed out, or a signal came: no byte
    const ssize_t n = read(kIn, input, sizeof input);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
      input_closed = true;  // the terminal went away
      return -1;
    }
    if (n < 0) return -1;
    input_pos = 0;
    input_len = static_cast<size_t>(n);
    return input[input_pos++];
  }

  // Asks the terminal, once, to grow to 80 x 25 (keeping a larger width or
  // height), with the window-size request that xterm-compatible terminals
  // take, and gives it a moment to do so. One that does not (tmux, the
  // Linux console) just ignores it.
  void ask_to_grow() {
    const std::string request = "\x1b[8;" + std::to_string(std::max(LINES, kRows)) + ";" +
                                std::to_string(std::max(COLS, kCols)) + "t";
    write_all(kOut, reinterpret_cast<const uint8_t*>(request.data()), request.size());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGrowWaitMs);
    while (!large_enough()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return;
      pollfd p{wake[0], POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) > 0) wake_up();
    }
  }

  // Waits until terminal input or a wake-up is there; false: a wake-up.
  bool wait_for_input() {
    if (input_pos < input_len || decoder.pending()) return true;
    pollfd p[2] = {{kIn, POLLIN, 0}, {wake[0], POLLIN, 0}};
    const int ready = poll(p, 2, -1);
    if (ready < 0) return false;  // a signal: its wake-up follows
    if (p[1].revents & POLLIN) {
      wake_up();
      return false;
    }
    return (p[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
};

TerminalMachine::TerminalMachine(const Settings& settings) : HostMachine(settings) {}

TerminalMachine::~TerminalMachine() {
  if (!impl_) return;
  try {
    end_session();
  } catch (...) {
    // The printer's last bytes are lost; the terminal has been handed back.
  }
  // The printer finishes once this machine is gone (HostMachine): its
  // waits no longer show the screen.
  wait_for_printer_plainly();
  for (int fd : impl_->wake) {
    if (fd >= 0) close(fd);
  }
}

Result<std::unique_ptr<TerminalMachine>> TerminalMachine::open(const Settings& settings) {
  if (!isatty(kIn) || !isatty(kOut)) {
    return Failure{"needs a terminal", "its standard input and output must be a terminal."};
  }
  std::setlocale(LC_ALL, "");
  std::unique_ptr<TerminalMachine> m(new TerminalMachine(settings));
  m->impl_ = std::make_unique<Impl>();
  Impl& t = *m->impl_;
  if (tcgetattr(kIn, &t.shell) != 0 || pipe2(t.wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    const Failure failure = Failure::of_errno("the terminal cannot be set up");
    m->close_session();
    return failure;
  }
  // Our handlers first, so that curses leaves the signals to them.
  tty::install(t.wake[1]);
  const char* term = std::getenv("TERM");
  const std::string term_name = term ? term : "";
  auto refuse = [&](const std::string& why) {
    if (t.screen != nullptr) {
      endwin();
      delscreen(t.screen);
      t.screen = nullptr;
    }
    tty::uninstall();
    tcsetattr(kIn, TCSANOW, &t.shell);
    m->close_session();
    return Result<std::unique_ptr<TerminalMachine>>(
        Failure{"the terminal type \"" + visible_text(term_name) + "\" (TERM) " + why});
  };
  if (terminal_type_known(kOut)) t.screen = newterm(nullptr, stdout, stdin);
  if (t.screen == nullptr) {
    return refuse("is not known here; set TERM to the type of your terminal, "
                  "e.g. xterm-256color, tmux-256color or linux.");
  }
  if (capability("cup").empty()) {
    return refuse("cannot place the cursor; a full-screen terminal such as xterm, "
                  "tmux or the Linux console is needed.");
  }
  nonl();
  cbreak();
  noecho();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // the key decoder reads the bytes itself
  termios curses_modes = t.shell;
  tcgetattr(kIn, &curses_modes);
  t.program = program_modes(curses_modes);
  tcsetattr(kIn, TCSANOW, &t.program);
  def_prog_mode();
  if (has_colors() && start_color() == OK) {
    use_default_colors();
    t.colours = COLORS;
  }
  const char* codeset = nl_langinfo(CODESET);
  t.unicode = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  const char* tmux = std::getenv("TMUX");
  t.under_tmux = tmux != nullptr && *tmux != '\0';
  // The ESCDELAY setting as curses reads it from the environment, capped.
  t.decoder = KeyDecoder(get_escdelay());
  t.restore_output = capability("sgr0") + capability("cnorm") + capability("rmcup");
  tty::activate(kIn, kOut, t.shell, t.program, t.restore_output);
  // A destination that does not keep up: the screen stays current while
  // the program waits for it, and an ending signal is not held up by it.
  TerminalMachine* const machine = m.get();
  m->printer().on_wait([machine] {
    Impl& i = *machine->impl_;
    if (tty::ending_signal() != 0) return false;
    if (!machine->session_over()) {
      i.wake_up();
      i.present(machine->text_buffer(), machine->cursor_row(), machine->cursor_col());
    }
    return true;
  });
  return Result<std::unique_ptr<TerminalMachine>>(std::move(m));
}

namespace {

bool leaves_before_start(uint16_t key) {
  const uint8_t c = static_cast<uint8_t>(key & 0xFF);
  return key == keys::kEsc || c == 'q' || c == 'Q' || c == 0x03;
}

}  // namespace

Done TerminalMachine::wait_for_room() {
  Impl& t = *impl_;
  if (t.large_enough()) return {};
  // Ctrl-C is one of the keys that leave here: it comes as its byte, not as
  // the signal that would end the program, and a script that started it,
  // by force. Ctrl-Z and Ctrl-\ keep their meaning.
  termios waiting = t.program;
  waiting.c_cc[VINTR] = _POSIX_VDISABLE;
  const auto use_modes = [&t](const termios& modes) {
    tcsetattr(kIn, TCSANOW, &modes);
    tty::activate(kIn, kOut, t.shell, modes, t.restore_output);
  };
  use_modes(waiting);
  t.ask_to_grow();
  Done left;
  int cols = COLS, rows = LINES;
  while (!t.large_enough()) {
    cols = COLS;
    rows = LINES;
    t.present_notice(SizeNoticeFor::Start);
    if (!t.wait_for_input()) continue;  // resized, or continued after a stop
    const uint16_t key = t.decoder.next([&t](int timeout_ms) { return t.read_byte(timeout_ms); });
    if (t.input_closed && t.input_pos >= t.input_len) {
      left = Failure{"the terminal went away before the start"};
      break;
    }
    if (leaves_before_start(key)) {
      std::string size = "the terminal is " + std::to_string(cols) + " x " + std::to_string(rows) + ", and " +
                         std::to_string(kCols) + " x " + std::to_string(kRows) + " are needed";
      if (t.under_tmux) size += " (under tmux, `tmux set -g status off` gives the status line's row back)";
      left = Failure{"left before the start", size};
      break;
    }
  }
  use_modes(t.program);
  if (!left) end_session();
  return left;
}

void TerminalMachine::watch_keys(KeyWatcher watcher) { impl_->watcher = std::move(watcher); }

uint16_t TerminalMachine::read_key() {
  Impl& t = *impl_;
  before_key_wait();
  const bool waited = !(t.input_pos < t.input_len || t.decoder.pending());
  for (;;) {
    end_if_signalled();
    t.present(text_buffer(), cursor_row(), cursor_col());
    if (!t.wait_for_input()) continue;
    const uint16_t key = t.decoder.next([&t](int timeout_ms) { return t.read_byte(timeout_ms); });
    if (t.input_closed && t.input_pos >= t.input_len) {
      // No terminal to read from any more: the program ends as at 4Ch.
      dos_end_program(0);
    }
    // Keys typed blind while the screen cannot be shown are dropped.
    if (key != 0 && t.large_enough()) {
      if (t.watcher) t.watcher(key, waited);
      return key;
    }
  }
}

void TerminalMachine::show_progress() {
  Impl& t = *impl_;
  end_if_signalled();
  // Long printing still lets the screen show where the program is.
  if (session_over() || std::chrono::steady_clock::now() - t.last_present < kBusyRefresh) return;
  t.wake_up();  // after a stop, the full screen first
  t.present(text_buffer(), cursor_row(), cursor_col());
}

void TerminalMachine::bell() { ++impl_->bells; }

void TerminalMachine::end_session() {
  Impl& t = *impl_;
  if (!close_session()) return;
  t.present(text_buffer(), cursor_row(), cursor_col());
  endwin();
  tty::uninstall();
  tcsetattr(kIn, TCSANOW, &t.shell);
  // Keys typed ahead must not spill into the shell.
  tcflush(kIn, TCIFLUSH);
  delscreen(t.screen);
  t.screen = nullptr;
}

}  // namespace pc
