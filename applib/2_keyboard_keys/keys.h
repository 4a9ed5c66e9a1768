// Keystrokes, the bell, and the one LineBuffer of the program: the bottom
// of the keyboard subsystem, which screens below the line editor use too
// (a key to go on, the date text of the title line).
#pragma once

#include <cstdint>

#include "applib/1_runtime/runtime.h"

using KeyStroke = uint16_t;  // scan code high, character low

constexpr uint8_t key_scan(KeyStroke k) { return static_cast<uint8_t>(k >> 8); }
constexpr uint8_t key_char(KeyStroke k) { return static_cast<uint8_t>(k & 0xFF); }

constexpr int kLineTextBytes = 66;  // the widest input of either program, NUL included

// The line editor's buffer; its text area is free for other text while no
// input is being taken.
struct LineBuffer {
  uint8_t capacity = 0;
  uint8_t length = 0;  // counts the NUL after an accepted input
  uint8_t text[kLineTextBytes] = {};
};

struct KeyboardState {
  LineBuffer line_buffer;
};

struct KeysLevel : RuntimeLevel {
  using RuntimeLevel::RuntimeLevel;
  KeyboardState keyboard;
};

// The LineBuffer's text: the last accepted input (or the title line's date
// text), up to its NUL.
inline const char* line_text(const KeysLevel& app) {
  return reinterpret_cast<const char*>(app.keyboard.line_buffer.text);
}

void beep(KeysLevel& app);
// One keystroke from the keyboard BIOS, waiting for it.
KeyStroke wait_key(KeysLevel& app);
