// Paper as a PCL printer puts it out: a stream of printer bytes, in pieces
// of any size, becomes sheets, each handed on as the printer ejects it.
//
// Understood: CR, LF, BS, TAB, form feed, the PCL column and row moves
// ESC &a<n>C / ESC &a<n>R (also relative, +n / -n, and combined: ESC
// &a5c2R), and the underline controls of the three printer families:
// ESC &d<n>D / ESC &d@ (PCL), ESC - 1 / ESC - 0 (ESC/P), ESC C / ESC D.
// Other escape sequences are skipped, with the data bytes of a PCL ...W
// transfer; other control bytes print nothing.
//
// A sheet holds so many lines (the paper's): a line feed past the last one
// ejects the sheet and goes on at the top of the next, as the printer does
// by itself, and a form feed that comes right after such an eject, before
// anything else, does not eject an empty sheet. Row moves stay on the
// sheet. Memory is one sheet's, whatever the stream's length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

// The widest a line gets: a wild column move must not make a line of
// millions of cells. Columns beyond are taken as this one.
inline constexpr int kMaxSheetColumn = 1000;

struct SheetCell {
  uint8_t byte = ' ';  // 20h-7Eh, or 80h-FFh: code page 437
  bool underlined = false;
};
using SheetLine = std::vector<SheetCell>;

struct Sheet {
  // From the top line down, as far as anything was placed; lines and
  // cells not placed are blank.
  std::vector<SheetLine> lines;
};

class PclSheets {
 public:
  using Eject = std::function<void(const Sheet&)>;

  // lines_per_sheet: at least 1.
  PclSheets(int lines_per_sheet, Eject eject);

  void feed(const uint8_t* data, size_t n);
  // The stream's end: the sheet in the printer comes out when anything was
  // printed or fed on it.
  void end();

 private:
  enum class State { Text, Escape, EscapeDash, Group, Value, Digits, Fraction, Data };

  void text_byte(uint8_t b);
  void escape_byte(uint8_t b);
  void parameter(uint8_t p);
  void place(uint8_t b);
  void line_feed();
  void eject_sheet();

  int lines_per_sheet_;
  Eject eject_;

  Sheet sheet_;
  int line_ = 0;
  int column_ = 0;
  bool written_ = false;      // anything printed or fed since the sheet began
  bool overflowed_ = false;   // the last sheet went out by itself, nothing since
  bool underline_ = false;

  // Inside an escape sequence.
  State state_ = State::Text;
  uint8_t introducer_ = 0;  // the byte after ESC of a parameterised sequence
  uint8_t group_ = 0;
  bool sign_ = false;
  bool negative_ = false;
  long value_ = 0;
  long data_left_ = 0;     // binary data of a transfer still to skip
  bool data_more_ = false;  // more parameters follow the data
};

}  // namespace pc
