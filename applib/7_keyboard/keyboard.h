// Keyboard input above the screen: the line editor, which echoes and blanks
// on it, with its choice mode, and typed numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "applib/2_keyboard_keys/keys.h"
#include "applib/6_runtime_memory/memory.h"

struct LineEditorState {
  // For one input, ENTER chooses the field and any other key ends it.
  bool choice_mode = false;
};

struct LineEditorLevel : MemoryLevel {
  using MemoryLevel::MemoryLevel;
  LineEditorState line_editor;
};

// The LineBuffer holds the input as well, as the system's callers read it;
// the accepted text comes back as a value of its own, which no later use of
// the LineBuffer (the title line's date text, the next input) can change.
struct LineResult {
  bool accepted;      // by ENTER or the right edge; otherwise a key ended it
  KeyStroke key;      // the key that ended the input
  std::string text;   // the accepted text; empty when a key ended the input
};

// The caller has put the cursor at start with set_position.
LineResult read_line(LineEditorLevel& app, uint8_t width, ScreenPos start);

// The value, two's complement for a negative number; nothing when the text
// is not a number.
std::optional<uint32_t> parse_decimal(const char* text);
