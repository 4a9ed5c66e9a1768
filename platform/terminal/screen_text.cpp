/*
 * Turns the character bytes of the text buffer into UTF-8, leaving the attributes out. One
 * function takes the whole screen, the other searches outward from the cursor for box sides and
 * trims what lies between them.
 */
#include "platform/terminal/screen_text.h"

#include "platform/cp437.h"

namespace pc {
namespace {

constexpr uint8_t kSingleVertical = 0xB3;
constexpr uint8_t kDoubleVertical = 0xBA;

uint8_t char_at(const Machine& m, int row, int col) { return m.text_buffer()[cell_offset(row, col)]; }

bool box_side(uint8_t c) { return c == kSingleVertical || c == kDoubleVertical; }
bool shows_blank(uint8_t c) { return kCp437ToUnicode[c] == U' '; }

}  // namespace

std::string screen_text(const Machine& machine) {
  std::string text;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) append_utf8(text, kCp437ToUnicode[char_at(machine, r, c)]);
    text += '\n';
  }
  return text;
}

std::string text_at_cursor(const Machine& machine) {
  const int row = machine.cursor_row();
  if (row >= kRows || machine.cursor_col() >= kCols) return "no cursor on the screen";
  const int col = machine.cursor_col();
  // With sides at columns 10 and 30 and the cursor at 15, the text runs from 11 to 29. Without
  // sides, left ends at -1 and right at kCols. A cursor standing on a side takes the text to its
  // left.
  int left = col - 1;
  while (left >= 0 && !box_side(char_at(machine, row, left))) --left;
  int right = col;
  while (right < kCols && !box_side(char_at(machine, row, right))) ++right;
  // Without the blanks around it.
  int first = left + 1;
  int last = right - 1;
  while (first <= last && shows_blank(char_at(machine, row, first))) ++first;
  while (last >= first && shows_blank(char_at(machine, row, last))) --last;
  if (first > last) return "a blank row";
  std::string text;
  for (int c = first; c <= last; ++c) append_utf8(text, kCp437ToUnicode[char_at(machine, row, c)]);
  return text;
}

}  // namespace pc
