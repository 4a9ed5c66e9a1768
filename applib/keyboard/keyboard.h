// Keyboard input above the screen: the line editor, which echoes and blanks
// on it, and typed numbers.
#pragma once

#include <cstdint>

#include "applib/keyboard/keys.h"
#include "applib/screen/screen.h"

struct LineResult {
  bool ended_by_key;  // clear: accepted
  KeyStroke key;      // the key that ended the input
};

// The caller has put the cursor at start with set_position.
LineResult read_line(ScreenLevel& app, uint8_t width, ScreenPos start);

struct ParsedNumber {
  bool ok;
  uint32_t value;  // two's complement for a negative number
};
ParsedNumber parse_decimal(const char* text);
bool is_digit(uint8_t c);
