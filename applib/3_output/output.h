// The stream path: characters and positions that go to the screen through
// DOS character output, or to the printer while the route says so. Both
// ends are here, so that the screen and the printer both sit on it: on the
// screen, the cells written are told to the message box's watch; on paper,
// bytes go to printer 0 and a position becomes the move on paper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applib/2_keyboard_keys/keys.h"
#include "platform/ascii.h"
#include "platform/pc.h"

using ScreenPos = uint16_t;  // row high, column low; on paper: line high, column low

constexpr ScreenPos screen_pos(uint8_t row, uint8_t col) {
  return static_cast<ScreenPos>(row << 8 | col);
}
constexpr uint8_t pos_row(ScreenPos p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t pos_col(ScreenPos p) { return static_cast<uint8_t>(p & 0xFF); }

// The corners of the whole screen.
constexpr ScreenPos kScreenTopLeft = screen_pos(0, 0);
constexpr ScreenPos kScreenBottomRight = screen_pos(pc::kRows - 1, pc::kCols - 1);

// Where the stream path goes. Any value but Printer is the screen.
enum class OutputRoute : uint8_t { Screen = 0, Printer = 1 };

constexpr int kMessageLines = 8;  // the lines of a group the box can show

// The texts of the lines the message box shows, each its row and the
// columns it covers. Output that lands on one of them leaves that line no
// longer shown; the frame and the rest of the box are not watched.
struct MessageWatch {
  struct Text {
    uint8_t row = 0, first_col = 0, last_col = 0;
  };
  Text lines[kMessageLines];
  uint8_t watched = 0;  // bit k - 1: line k stands at lines[k - 1]
  uint8_t written = 0;  // the watched lines output has landed on since
};

struct OutputState {
  OutputRoute route = OutputRoute::Screen;
  uint8_t printer_line = 0;  // the line of the page the print head stands on
  MessageWatch message_watch;
};

struct OutputLevel : KeysLevel {
  using KeysLevel::KeysLevel;
  OutputState output;
};

// While it lives, the stream path goes to the printer; then back to where
// it went before.
class PrinterRoute {
 public:
  explicit PrinterRoute(OutputLevel& app) : app_(app), before_(app.output.route) {
    app.output.route = OutputRoute::Printer;
  }
  ~PrinterRoute() { app_.output.route = before_; }
  PrinterRoute(const PrinterRoute&) = delete;
  PrinterRoute& operator=(const PrinterRoute&) = delete;

 private:
  OutputLevel& app_;
  OutputRoute before_;
};

// --- the stream path ---
void put_char(OutputLevel& app, uint8_t c);
// put_char of each of n characters; on paper they go as one run.
void put_chars(OutputLevel& app, const uint8_t* chars, size_t n);
// The system's two names for one path: print_text writes a fixed text,
// print_string a string of a table of strings, and returns the address past
// its NUL, where the next string of the table begins.
void print_text(OutputLevel& app, const char* text);
const char* print_string(OutputLevel& app, const char* s);
void set_position(OutputLevel& app, ScreenPos pos);

// Every write on the screen, by either path, tells the cells it lands on
// to the message box's watch.
void note_cells_written(OutputLevel& app, ScreenPos top_left, ScreenPos bottom_right);

// --- the printer's end: bytes to printer 0 and moves on paper ---
void printer_put_char(OutputLevel& app, uint8_t c);
// printer_put_char of each of n bytes, handed to the machine as one run.
void printer_put_bytes(OutputLevel& app, const uint8_t* bytes, size_t n);
// What set_position does on the printer route.
void printer_move(OutputLevel& app, ScreenPos pos);
// The most bytes a move on paper sends: a line end for each line of a page,
// then the column sequence.
constexpr size_t kMostMoveBytes = 2 * 255 + 7;
// The bytes printer_move sends, made into out (the printer line moves on as
// for the move itself); their count. Here, to be made in place where a
// printed run is gathered.
inline size_t printer_move_bytes(OutputLevel& app, ScreenPos pos, uint8_t* out) {
  const uint8_t line = pos_row(pos);
  const uint8_t at = app.output.printer_line;
  // Paper does not go back: a line higher up leaves the head where it is.
  if (at > line) return 0;
  app.output.printer_line = line;
  size_t n = 0;
  for (uint8_t down = static_cast<uint8_t>(line - at); down > 0; --down, n += 2) {
    out[n] = 0x0D;
    out[n + 1] = 0x0A;
  }
  const uint8_t col = pos_col(pos);
  out[n++] = pc::kEscapeByte;  // ESC & a <column> C
  out[n++] = '&';
  out[n++] = 'a';
  if (col >= 100) out[n++] = static_cast<uint8_t>('0' + col / 100);
  if (col >= 10) out[n++] = static_cast<uint8_t>('0' + col / 10 % 10);
  out[n++] = static_cast<uint8_t>('0' + col % 10);
  out[n++] = 'C';
  return n;
}
