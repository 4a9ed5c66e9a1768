// Keyboard input: the line editor, the bell, and typed numbers.
#pragma once

#include <cstdint>

#include "applib/screen/screen.h"

struct App;

using KeyStroke = uint16_t;  // scan code high, character low

constexpr uint8_t key_scan(KeyStroke k) { return static_cast<uint8_t>(k >> 8); }
constexpr uint8_t key_char(KeyStroke k) { return static_cast<uint8_t>(k & 0xFF); }

constexpr int kLineTextBytes = 66;  // the widest input of either program, NUL included

struct LineBuffer {
  uint8_t capacity = 0;
  uint8_t length = 0;  // counts the NUL after an accepted input
  uint8_t text[kLineTextBytes] = {};
};

struct KeyboardState {
  LineBuffer line_buffer;
  uint8_t choice_mode = 0;  // ChoiceMode: 0 off, 1 on
};

struct LineResult {
  bool ended_by_key;  // clear: accepted
  KeyStroke key;      // the key that ended the input
};

// The caller has put the cursor at start with set_position.
LineResult read_line(App& app, uint8_t width, ScreenPos start);
void beep(App& app);
// One keystroke from the keyboard BIOS, waiting for it.
KeyStroke wait_key(App& app);

struct ParsedNumber {
  bool ok;
  uint32_t value;  // two's complement for a negative number
};
ParsedNumber parse_decimal(const char* text);
bool is_digit(uint8_t c);
