// The stream path: characters and positions that go to the screen through
// DOS character output, or to the printer while the route says so. Both
// ends are here, so that the screen and the printer both sit on it: on the
// screen, the cells written are told to the message box's watch; on paper,
// bytes go to printer 0 and a position becomes the move on paper.
#pragma once

#include <cstddef>
#include <cstdint>

#include "applib/keyboard/keys.h"

using ScreenPos = uint16_t;  // row high, column low; on paper: line high, column low

constexpr ScreenPos screen_pos(uint8_t row, uint8_t col) {
  return static_cast<ScreenPos>(row << 8 | col);
}
constexpr uint8_t pos_row(ScreenPos p) { return static_cast<uint8_t>(p >> 8); }
constexpr uint8_t pos_col(ScreenPos p) { return static_cast<uint8_t>(p & 0xFF); }

// Where the stream path goes. Any value but Printer is the screen.
enum class OutputRoute : uint8_t { Screen = 0, Printer = 1 };

// The message box in the lower right corner; its frame stands one column
// left of its top left corner.
constexpr ScreenPos kMessageBoxTopLeft = screen_pos(19, 38);
constexpr ScreenPos kMessageBoxBottomRight = screen_pos(24, 79);
constexpr uint8_t kMessageFrameColumn = 37;

struct OutputState {
  OutputRoute route = OutputRoute::Screen;
  uint8_t printer_line = 0;  // the line of the page the print head stands on
  // Output has landed on the message box since it was last shown, so that
  // it no longer shows what it remembers.
  bool message_box_written = false;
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
void print_text(OutputLevel& app, const char* text);
const char* print_string(OutputLevel& app, const char* s);  // returns the address past the NUL
void set_position(OutputLevel& app, ScreenPos pos);

// Every write on the screen, by either path, tells the cells it lands on.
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
  out[n++] = 0x1B;  // ESC & a <column> C
  out[n++] = '&';
  out[n++] = 'a';
  if (col >= 100) out[n++] = static_cast<uint8_t>('0' + col / 100);
  if (col >= 10) out[n++] = static_cast<uint8_t>('0' + col / 10 % 10);
  out[n++] = static_cast<uint8_t>('0' + col % 10);
  out[n++] = 'C';
  return n;
}
