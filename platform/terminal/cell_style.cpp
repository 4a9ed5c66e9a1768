#include "platform/terminal/cell_style.h"

namespace pc {
namespace {

// PC colour order (blue, green, cyan, red, ...) to the curses order.
constexpr short kCursesColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

CellStyle cell_style(uint8_t attr, int colours) {
  CellStyle s;
  const int fg = attr & 0x07;
  const bool bright = (attr & 0x08) != 0;
  const int bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  if (fg == 7 && bg == 0) {  // 07h, 0Fh: the terminal's normal text
    s.bold = bright;
    return s;
  }
  if (fg == 0 && bg == 7 && !bright) {  // 70h
    s.reverse = true;
    return s;
  }
  if (colours < 8) {
    // As a monochrome adapter shows it: a light background is reverse
    // video, foreground 1 on black is underlined.
    s.bold = bright;
    s.reverse = bg != 0;
    s.underline = bg == 0 && fg == 1;
    return s;
  }
  s.fg = kCursesColour[fg];
  s.bg = kCursesColour[bg];
  if (bright) {
    if (colours >= 16) {
      s.fg = static_cast<short>(s.fg + 8);
    } else {
      s.bold = true;
    }
  }
  return s;
}

char ascii_stand_in(char32_t glyph) {
  if (glyph >= 0x20 && glyph < 0x7F) return static_cast<char>(glyph);
  if (glyph == 0x2500 || glyph == 0x2550) return '-';
  if (glyph == 0x2502 || glyph == 0x2551) return '|';
  if (glyph >= 0x2500 && glyph <= 0x257F) return '+';
  if (glyph >= 0x2580 && glyph <= 0x259F) return '#';
  return '?';
}

}  // namespace pc
