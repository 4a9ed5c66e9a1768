// The line editor: typed text at a screen position into the LineBuffer,
// ended by ENTER, by the right edge of the screen, or by a key handed back
// to the caller.
#include "applib/7_keyboard/keyboard.h"

#include <algorithm>

#include "platform/pc.h"
#include "platform/scan_codes.h"

namespace {

constexpr uint8_t kCharEnter = 0x0D;
constexpr uint8_t kCharBackspace = 0x08;
constexpr uint8_t kFirstTyped = 0x20;  // space
constexpr uint8_t kLastTyped = 0x7A;   // 'z'

LineResult accept(LineBuffer& line, KeyStroke key) {
  line.text[line.length] = 0;
  ++line.length;
  return {true, key, reinterpret_cast<const char*>(line.text)};
}

// The key's code stands after the typed text; there is no NUL.
LineResult end_by_key(LineBuffer& line, KeyStroke key) {
  if (key_char(key) == 0) key = static_cast<KeyStroke>(key_scan(key) << 8 | key_scan(key));
  line.text[line.length] = key_char(key);
  return {false, key, {}};
}

LineResult choice_key(LineEditorLevel& app, KeyStroke key) {
  LineBuffer& line = app.keyboard.line_buffer;
  if (key_char(key) == kCharEnter) return accept(line, key);  // the choice stays on
  app.line_editor.choice_mode = false;
  if (key_char(key) == 0 || key_scan(key) == pc::scan::kEsc) return end_by_key(line, key);
  beep(app);
  return accept(line, key);
}

}  // namespace

LineResult read_line(LineEditorLevel& app, uint8_t width, ScreenPos start) {
  LineBuffer& line = app.keyboard.line_buffer;
  line.capacity = width;
  line.length = 0;
  // The width counts the terminator. The text area bounds it as well, and
  // a width of 0 takes nothing, as a width of 1 does.
  const int room = std::clamp<int>(width, 1, kLineTextBytes);
  const uint8_t row = pos_row(start);
  int column = pos_col(start);
  for (;;) {
    const KeyStroke key = wait_key(app);
    if (app.line_editor.choice_mode) return choice_key(app, key);
    const uint8_t c = key_char(key);
    if (c == kCharEnter) return accept(line, key);
    if (c == kCharBackspace) {
      if (column == pos_col(start)) continue;
      --column;
      const ScreenPos cell = screen_pos(row, static_cast<uint8_t>(column));
      scroll_window(app, cell, cell, 1);
      set_position(app, cell);
      --line.length;
      continue;
    }
    if (line.length + 1 >= room) continue;  // full: only ENTER and BACKSPACE count
    if (c < kFirstTyped || c > kLastTyped) return end_by_key(line, key);
    if (line.length == 0) {
      // The first character takes the place of the value shown in the field.
      const uint8_t r = app.pc.cursor_row(), from = app.pc.cursor_col();
      if (width > 1) {
        const int to = std::min<int>(from + width - 2, pc::kCols - 1);
        scroll_window(app, screen_pos(r, from), screen_pos(r, static_cast<uint8_t>(to)), 1);
      }
    }
    line.text[line.length++] = c;
    app.pc.teletype(c);
    if (++column == pc::kCols) return accept(line, key);
  }
}
