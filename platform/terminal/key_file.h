// The key file: a session's keys as text a person writes and reads, what
// --keys replays and --record writes.
//
// Items stand apart by blanks or line ends:
//   Enter Esc Tab Backspace Space Up Down Left Right Home End PgUp PgDn Ins
//   Del F1..F12       keys by name, in any case (RET, Return, Escape,
//                     PageUp, PageDown, Insert, Delete also), with Shift-,
//                     Ctrl- or Alt- where a PC keyboard gives the
//                     combination: Shift-Tab, Shift-F1, Ctrl-Left, Alt-F4,
//                     Ctrl-A..Ctrl-Z, Ctrl-\ Ctrl-] Ctrl-2 Ctrl-6 Ctrl--,
//                     Alt-A, Alt-9, Alt--, Alt-=, Alt-; ...
//   Keypad-0..Keypad-9, Keypad-* Keypad-+ Keypad-- Keypad-. Keypad-/
//                     the numeric keypad's keys, which have scan codes of
//                     their own
//   "XDAT4.TXT"       text typed character by character, on one line; \"
//                     and \\ stand for a quote and a backslash; characters
//                     beyond ASCII as UTF-8, when the PC has them
//   0x1B              a byte, 00h-FFh: below 80h the key that types it
//                     (0x1B is Esc), above it the PC's character
//   # ...             a comment to the line's end, where an item would
//                     begin
// A key is the keystroke a PC keyboard gives, scan code high, character
// low, as the keyboard BIOS reports it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace pc {

// Where an item of a key file stands: line and column from 1, the column
// counted in characters.
struct KeyFilePlace {
  int line = 1;
  int column = 1;
};

struct FileKey {
  uint16_t key;
  KeyFilePlace place;  // of the item it came from
};

struct KeyFileError {
  KeyFilePlace place;
  std::string reason;  // outside text in it is made visible (visible_text.h)
};

// The whole file is read before a key is used: its keys, or the first
// mistake. A file without a key is a mistake too.
Result<std::vector<FileKey>, KeyFileError> parse_key_file(std::string_view text);

// How a key is written: its name, a quoted character, or a byte; nullopt
// for a keystroke no PC key gives (none the terminal's key decoder or the
// parser above gives).
std::optional<std::string> key_spelling(uint16_t key);
// Keys as one line of a key file, without its end: runs of typed
// characters as one quoted text, the other keys by name, one blank between
// items; a key without a spelling is left out.
std::string key_file_line(std::span<const uint16_t> keys);

// The text of a key file, or why it cannot be read (said as why alone);
// path "-" is standard input. Read to its end (a FIFO without a writer has
// none), at most kLongestKeyFile bytes.
constexpr size_t kLongestKeyFile = size_t{16} << 20;
Result<std::string> read_key_file(const std::string& path);

}  // namespace pc
