// The text screen's cell path with explicit attributes, boxes, and the
// start-up search for the text buffer.
#include "applib/5_screen/screen.h"

#include "platform/pc.h"

void scroll_window(ScreenLevel& app, ScreenPos top_left, ScreenPos bottom_right, uint8_t n) {
  note_cells_written(app, top_left, bottom_right);
  app.pc.scroll_up(pos_row(top_left), pos_col(top_left), pos_row(bottom_right),
                   pos_col(bottom_right), n, kAttrNormal);
}

void clear_screen(ScreenLevel& app) { scroll_window(app, kScreenTopLeft, kScreenBottomRight, 0); }

ScreenPos put_char_highlighted(ScreenLevel& app, uint8_t c, ScreenPos pos) {
  // The BIOS writes at row * 80 + column: a column beyond the row's end
  // lands on a later row.
  const int at = app.pc.cursor_row() * pc::kCols + app.pc.cursor_col();
  if (at < pc::kRows * pc::kCols) {
    const ScreenPos cell = screen_pos(static_cast<uint8_t>(at / pc::kCols), static_cast<uint8_t>(at % pc::kCols));
    note_cells_written(app, cell, cell);
  }
  app.pc.write_char_attr(c, kAttrHighlight, 1);
  const ScreenPos next = static_cast<ScreenPos>((pos & 0xFF00) | ((pos + 1) & 0x00FF));
  set_position(app, next);
  return next;
}

HighlightedEnd print_highlighted(ScreenLevel& app, const char* s, ScreenPos pos) {
  while (*s != '\0') pos = put_char_highlighted(app, static_cast<uint8_t>(*s++), pos);
  return {pos, s + 1};
}

namespace {

constexpr uint8_t kFrameHorizontal = 0xCD;
constexpr uint8_t kFrameVertical = 0xBA;
constexpr uint8_t kFrameTopLeft = 0xC9;
constexpr uint8_t kFrameTopRight = 0xBB;
constexpr uint8_t kFrameBottomLeft = 0xC8;
constexpr uint8_t kFrameBottomRight = 0xBC;

// A cell off the screen would land outside the text buffer: it is dropped.
void put_cell(uint8_t* buffer, int row, int col, uint8_t c) {
  if (row < 0 || row >= pc::kRows || col < 0 || col >= pc::kCols) return;
  uint8_t* cell = buffer + pc::cell_offset(row, col);
  cell[0] = c;
  cell[1] = kAttrNormal;
}

// The adapter's text buffer for the current video mode.
uint16_t adapter_segment(ScreenLevel& app) { return app.pc.video_mode() == 7 ? pc::kMonoSegment : pc::kColourSegment; }

}  // namespace

void draw_box(ScreenLevel& app, ScreenPos top_left, ScreenPos bottom_right) {
  // Before the screen has been looked for (a stop while the basic files
  // load), the adapter's own buffer is the screen.
  const uint16_t segment = app.screen.video_segment != 0 ? app.screen.video_segment : adapter_segment(app);
  uint8_t* buffer = app.pc.video_memory(segment);
  if (buffer == nullptr) return;
  const int t = pos_row(top_left), l = pos_col(top_left);
  const int b = pos_row(bottom_right), r = pos_col(bottom_right);
  // The frame alone is written, edge by edge; what it encloses is not.
  const uint8_t left = l > 0 ? static_cast<uint8_t>(l - 1) : 0;
  const ScreenPos frame_top_left = screen_pos(pos_row(top_left), left);
  const ScreenPos frame_bottom_left = screen_pos(pos_row(bottom_right), left);
  const ScreenPos top_right = screen_pos(pos_row(top_left), pos_col(bottom_right));
  note_cells_written(app, frame_top_left, top_right);
  note_cells_written(app, frame_bottom_left, bottom_right);
  note_cells_written(app, frame_top_left, frame_bottom_left);
  note_cells_written(app, top_right, bottom_right);
  for (int c = l; c <= r - 1; ++c) put_cell(buffer, t, c, kFrameHorizontal);
  put_cell(buffer, t, r, kFrameTopRight);
  for (int row = t + 1; row <= b - 1; ++row) put_cell(buffer, row, r, kFrameVertical);
  put_cell(buffer, b, r, kFrameBottomRight);
  for (int c = r - 1; c >= l; --c) put_cell(buffer, b, c, kFrameHorizontal);
  put_cell(buffer, b, l - 1, kFrameBottomLeft);
  for (int row = b - 1; row >= t + 1; --row) put_cell(buffer, row, l - 1, kFrameVertical);
  put_cell(buffer, t, l - 1, kFrameTopLeft);
}

void detect_video(ScreenLevel& app) {
  const uint16_t candidate = adapter_segment(app);
  const uint16_t segment = app.pc.multitasker_buffer(candidate);
  app.screen.video_segment = segment;
  if (segment == candidate) return;
  // A multitasker keeps the screen in a buffer of its own: say where.
  set_position(app, screen_pos(9, 10));
  print_text(app, "Video at ");
  print_number(app, segment);
  wait_key(app);
}
