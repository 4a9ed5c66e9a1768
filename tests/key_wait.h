// The screen as a program left it at one of its key waits, caught by the
// scripted machine's on_key_wait.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripted.h"

struct Wait {
  explicit Wait(const pc::ScriptedMachine& m)
      : cells(m.text_buffer(), m.text_buffer() + pc::kTextBufferBytes),
        cursor_row(m.cursor_row()),
        cursor_col(m.cursor_col()),
        bells(m.bells()) {}

  std::vector<uint8_t> cells;  // the text buffer, character and attribute of each cell
  int cursor_row;
  int cursor_col;
  int bells;  // sounded so far

  uint8_t ch(int r, int c) const { return cells[static_cast<size_t>(pc::cell_offset(r, c))]; }
  // Row r from column c, len cells (to the row's end by default).
  std::string text(int r, int c = 0, int len = -1) const {
    if (len < 0) len = pc::kCols - c;
    std::string s;
    for (int i = c; i < c + len; ++i) s.push_back(static_cast<char>(ch(r, i)));
    return s;
  }
  std::string row(int r) const { return text(r); }
  std::string at(int r, int c, size_t len) const { return text(r, c, static_cast<int>(len)); }
};
