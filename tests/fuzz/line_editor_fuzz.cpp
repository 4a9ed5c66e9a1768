// The line editor over arbitrary keystrokes at an arbitrary field: the
// LineBuffer never holds more than the width allows, its text is what a
// plain model of the editing keys says, the row shows what was typed, and
// no other row is touched.
//
// Input: width, start row, start column, choice mode, then keystrokes of
// two bytes each (scan code, character). ENTER follows the last one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "applib/app.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "tests/fuzz/check.h"

namespace {

struct Model {
  std::vector<uint8_t> typed;
  bool ended_by_key = false;
  uint16_t key = 0;
};

// The editing keys outside choice mode.
Model model(const std::vector<uint16_t>& keys, int room, int start_col) {
  Model m;
  int col = start_col;
  for (const uint16_t key : keys) {
    const uint8_t c = key & 0xFF;
    m.key = key;
    if (c == 0x0D) return m;
    if (c == 0x08) {
      if (col == start_col) continue;
      --col;
      m.typed.pop_back();
      continue;
    }
    if (static_cast<int>(m.typed.size()) + 1 >= room) continue;
    if (c < 0x20 || c > 0x7A) {
      m.ended_by_key = true;
      if (c == 0) m.key = static_cast<uint16_t>((key >> 8) << 8 | key >> 8);
      return m;
    }
    m.typed.push_back(c);
    if (++col == pc::kCols) return m;
  }
  std::abort();  // the closing ENTER always ends it
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint8_t width = data[0] % (kLineTextBytes + 1);  // no caller passes more
  const uint8_t row = data[1] % pc::kRows;
  const uint8_t col = data[2] % pc::kCols;
  const bool choice = data[3] & 1;
  std::vector<uint16_t> keys;
  for (size_t i = 4; i + 1 < size; i += 2) keys.push_back(static_cast<uint16_t>(data[i] << 8 | data[i + 1]));
  keys.push_back(pc::keys::kEnter);

  // One machine for every input (making one costs a directory): the keys
  // left by the last input are taken and the screen blanked first.
  static pc::ScriptedMachine m;
  while (m.keys_left() > 0) m.read_key();
  m.scroll_up(0, 0, pc::kRows - 1, pc::kCols - 1, 0, 0x07);
  App app(m);
  for (const uint16_t k : keys) m.push_key(k);
  app.line_editor.choice_mode = choice;
  set_position(app, screen_pos(row, col));
  const LineResult r = read_line(app, width, screen_pos(row, col));
  const LineBuffer& line = app.keyboard.line_buffer;

  check(line.capacity == width);
  const int room = width < 1 ? 1 : width;
  if (choice) {
    // One key decides: an accepted empty text, or a key handed back.
    check(m.keys_left() == keys.size() - 1);
    check(!r.accepted ? line.length == 0 : (line.length == 1 && line.text[0] == 0));
    return 0;
  }
  const Model want = model(keys, room, col);
  const size_t typed = !r.accepted ? line.length : line.length - 1u;
  check(!r.accepted == want.ended_by_key);
  check(r.key == want.key);
  check(typed == want.typed.size());
  check(typed + 1 <= static_cast<size_t>(room));
  for (size_t i = 0; i < typed; ++i) check(line.text[i] == want.typed[i]);
  check(line.text[typed] == (!r.accepted ? (r.key & 0xFF) : 0));

  // The row shows the typed text from the start column; the rest of the
  // screen is as it was, unless the echo ran off the bottom right corner.
  const bool scrolled = row == pc::kRows - 1 && col + typed >= pc::kCols;
  if (!scrolled) {
    for (size_t i = 0; i < typed; ++i) check(m.char_at(row, static_cast<int>(col + i)) == want.typed[i]);
    for (int r2 = 0; r2 < pc::kRows; ++r2) {
      if (r2 == row) continue;
      for (int c2 = 0; c2 < pc::kCols; ++c2) check(m.char_at(r2, c2) == ' ');
    }
  }
  return 0;
}
