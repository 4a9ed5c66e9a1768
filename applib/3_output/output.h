// The stream path: characters and positions that go to the screen through
// DOS character output, or to the printer while the route says so. Both
// ends are here, so that the screen and the printer both sit on it: on the
// screen, the cells written are told to the message box's watch; on paper,
// bytes go to printer 0 and a position becomes the move on paper.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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
// Room to make printer bytes in place, at least `want` of them;
// printer_gathered() prints the first n made there, as printer_put_bytes()
// prints them. Nothing else is printed in between.
std::span<uint8_t> printer_room(OutputLevel& app, size_t want);
void printer_gathered(OutputLevel& app, size_t n);
// What set_position does on the printer route.
void printer_move(OutputLevel& app, ScreenPos pos);
// Room for the bytes of a move on paper: a line end for each line of a
// page, then the column sequence (at most seven bytes, stored as eight).
constexpr size_t kMostMoveBytes = 2 * 255 + 8;
// The column part of a move on paper, ESC & a <column> C, made once where
// the column does not change: its bytes, eight stored at a time, and their
// count.
struct ColumnMove {
  uint8_t bytes[8];
  uint8_t size;
};
constexpr ColumnMove column_move(uint8_t col) {
  ColumnMove m{{pc::kEscapeByte, '&', 'a'}, 3};
  if (col >= 100) m.bytes[m.size++] = static_cast<uint8_t>('0' + col / 100);
  if (col >= 10) m.bytes[m.size++] = static_cast<uint8_t>('0' + col / 10 % 10);
  m.bytes[m.size++] = static_cast<uint8_t>('0' + col % 10);
  m.bytes[m.size++] = 'C';
  return m;
}
// The bytes of a move on paper to `line` and the column of `col` with the
// head on line `at`, made into out; their count (none when the line is
// higher up the page). Out has room for kMostMoveBytes, which the stores of
// eight bytes may fill beyond the move's own.
[[gnu::always_inline]] inline size_t move_bytes(uint8_t at, uint8_t line, const ColumnMove& col, uint8_t* out) {
  // Paper does not go back: a line higher up leaves the head where it is.
  if (at > line) return 0;
  static constexpr uint8_t kLineEnds[8] = {0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A, 0x0D, 0x0A};
  const size_t n = 2 * size_t{static_cast<uint8_t>(line - at)};
  // Most moves go down a line or two: one store, whatever their count.
  std::memcpy(out, kLineEnds, sizeof kLineEnds);
  for (size_t i = sizeof kLineEnds; i < n; i += sizeof kLineEnds) std::memcpy(out + i, kLineEnds, sizeof kLineEnds);
  std::memcpy(out + n, col.bytes, sizeof col.bytes);
  return n + col.size;
}
// The bytes printer_move sends, made into out as move_bytes makes them, the
// printer line moved on as for the move itself. Here, to be made in place
// where a printed run is gathered.
inline size_t printer_move_bytes(OutputLevel& app, uint8_t line, const ColumnMove& col, uint8_t* out) {
  const size_t n = move_bytes(app.output.printer_line, line, col, out);
  if (n > 0) app.output.printer_line = line;
  return n;
}
inline size_t printer_move_bytes(OutputLevel& app, ScreenPos pos, uint8_t* out) {
  return printer_move_bytes(app, pos_row(pos), column_move(pos_col(pos)), out);
}
