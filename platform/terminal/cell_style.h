// How a cell of the text buffer looks on a terminal: the attribute byte as
// video modes and colours, and the glyph when the terminal cannot show
// Unicode.
#pragma once

#include <cstdint>

namespace pc {

struct CellStyle {
  bool reverse = false;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  // Curses colour numbers; -1 is the terminal's own colour.
  short fg = -1;
  short bg = -1;
};

// attr: foreground in the low nibble (bit 3 bright), background in bits 4-6,
// bit 7 blink. colours: how many the terminal has (0 for none). 07h is the
// terminal's normal text and 70h its reverse video on every terminal, so
// the programs' two attributes look right in monochrome too.
CellStyle cell_style(uint8_t attr, int colours);

// The nearest ASCII for a glyph, for terminals without Unicode: line
// drawing as - | +, blocks as #, other characters as ?.
char ascii_stand_in(char32_t glyph);

}  // namespace pc
