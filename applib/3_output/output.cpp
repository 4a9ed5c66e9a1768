// The stream path and its two ends: DOS character output on the screen,
// printer 0 and the move on paper on the printer route.
#include "applib/3_output/output.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/pc.h"

namespace {

// The cells a character written at the cursor lands on: its own cell, or
// the whole screen when it makes the screen scroll. BEL, BS and CR write
// nothing.
void note_char_at_cursor(OutputLevel& app, uint8_t c) {
  const int row = app.pc.cursor_row(), col = app.pc.cursor_col();
  if (row >= pc::kRows || col >= pc::kCols || c == 0x07 || c == 0x08 || c == 0x0D) return;
  const bool last_row = row == pc::kRows - 1;
  if (last_row && (c == 0x0A || col == pc::kCols - 1)) {
    note_cells_written(app, kScreenTopLeft, kScreenBottomRight);
  } else if (c != 0x0A) {
    const ScreenPos cell = screen_pos(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
    note_cells_written(app, cell, cell);
  }
}

}  // namespace

void put_char(OutputLevel& app, uint8_t c) {
  if (app.output.route == OutputRoute::Printer) {
    printer_put_char(app, c);
    return;
  }
  note_char_at_cursor(app, c);
  app.pc.dos_put_char(c);
}

void put_chars(OutputLevel& app, const uint8_t* chars, size_t n) {
  if (app.output.route == OutputRoute::Printer) {
    printer_put_bytes(app, chars, n);
    return;
  }
  for (size_t i = 0; i < n; ++i) put_char(app, chars[i]);
}

void print_text(OutputLevel& app, const char* text) { print_string(app, text); }

const char* print_string(OutputLevel& app, const char* s) {
  const size_t n = std::strlen(s);
  put_chars(app, reinterpret_cast<const uint8_t*>(s), n);
  return s + n + 1;
}

void set_position(OutputLevel& app, ScreenPos pos) {
  if (app.output.route == OutputRoute::Printer) {
    printer_move(app, pos);
    return;
  }
  app.pc.set_cursor(pos_row(pos), pos_col(pos));
}

void note_cells_written(OutputLevel& app, ScreenPos top_left, ScreenPos bottom_right) {
  MessageWatch& w = app.output.message_watch;
  const uint8_t intact = w.watched & static_cast<uint8_t>(~w.written);
  if (intact == 0) return;
  for (int k = 0; k < kMessageLines; ++k) {
    const uint8_t bit = static_cast<uint8_t>(1u << k);
    if (!(intact & bit)) continue;
    const MessageWatch::Text& t = w.lines[k];
    if (t.row >= pos_row(top_left) && t.row <= pos_row(bottom_right) && t.last_col >= pos_col(top_left) &&
        t.first_col <= pos_col(bottom_right))
      w.written |= bit;
  }
}

void printer_put_char(OutputLevel& app, uint8_t c) {
  // No time-out: a printer that is never ready holds the program here.
  while (!(app.pc.printer_status() & pc::kPrinterNotBusy)) {
  }
  app.pc.printer_byte(c);
}

void printer_put_bytes(OutputLevel& app, const uint8_t* bytes, size_t n) {
  if (n > 0) app.pc.printer_bytes(bytes, n);
}

std::span<uint8_t> printer_room(OutputLevel& app, size_t want) { return app.pc.printer_room(want); }

void printer_gathered(OutputLevel& app, size_t n) {
  if (n > 0) app.pc.printer_gathered(n);
}

void printer_move(OutputLevel& app, ScreenPos pos) {
  uint8_t sent[kMostMoveBytes];
  printer_put_bytes(app, sent, printer_move_bytes(app, pos, sent));
}
