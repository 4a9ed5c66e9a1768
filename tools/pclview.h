// The core of pclview: a captured printer stream (what the programs send to
// LPT1) as plain-text pages.
//
// Understood: CR, LF, BS, TAB, form feed (a "---- page n ----" line starts
// each page), the PCL column and row moves ESC &a<n>C / ESC &a<n>R (also
// relative, +n / -n, and combined: ESC &a5c2R), and the underline controls of
// the three printer families: ESC &d<n>D / ESC &d@ (PCL), ESC - 1 / ESC - 0
// (ESC/P), ESC C / ESC D. Underlined cells get a ^ in a line of their own
// under the printed line. Other escape sequences are skipped, with the data
// bytes of a PCL ...W transfer. Bytes from 80h up are shown as code page 437
// in UTF-8.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pclview {

inline constexpr const char* kCp437High[128] = {
    "Ç", "ü", "é", "â", "ä", "à", "å", "ç", "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",
    "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù", "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",
    "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º", "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",
    "░", "▒", "▓", "│", "┤", "╡", "╢", "╖", "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",
    "└", "┴", "┬", "├", "─", "┼", "╞", "╟", "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",
    "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫", "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",
    "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ", "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",
    "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈", "°", "∙", "·", "√", "ⁿ", "²", "■", " ",
};

// Columns beyond this are taken as this one: a wild column move must not
// make a line of millions of cells.
inline constexpr int kMaxColumn = 1000;

struct Cell {
  uint8_t byte = ' ';
  bool underlined = false;
};

struct Page {
  std::vector<std::vector<Cell>> lines;
  int line = 0;
  int column = 0;
  bool written = false;  // anything printed or fed since the page began

  void place(uint8_t b, bool underlined) {
    if (static_cast<size_t>(line) >= lines.size()) lines.resize(static_cast<size_t>(line) + 1);
    auto& l = lines[static_cast<size_t>(line)];
    if (static_cast<size_t>(column) >= l.size()) l.resize(static_cast<size_t>(column) + 1);
    l[static_cast<size_t>(column)] = Cell{b, underlined};
    if (column < kMaxColumn) ++column;
    written = true;
  }
};

inline int clamp_column(long n) { return n < 0 ? 0 : n > kMaxColumn ? kMaxColumn : static_cast<int>(n); }

inline void append_page(std::string& out, const Page& page, int number) {
  out += "---- page " + std::to_string(number) + " ----\n";
  size_t used = page.lines.size();
  const auto blank = [](const std::vector<Cell>& l) {
    for (const Cell& c : l)
      if (c.byte != ' ' || c.underlined) return false;
    return true;
  };
  while (used > 0 && blank(page.lines[used - 1])) --used;
  for (size_t i = 0; i < used; ++i) {
    const auto& l = page.lines[i];
    size_t end = l.size();
    while (end > 0 && l[end - 1].byte == ' ' && !l[end - 1].underlined) --end;
    std::string text, marks;
    bool any_mark = false;
    for (size_t c = 0; c < end; ++c) {
      const uint8_t b = l[c].byte;
      if (b >= 0x80) text += kCp437High[b - 0x80];
      else text += static_cast<char>(b);
      marks += l[c].underlined ? '^' : ' ';
      any_mark = any_mark || l[c].underlined;
    }
    out += text + "\n";
    if (any_mark) {
      while (!marks.empty() && marks.back() == ' ') marks.pop_back();
      out += marks + "\n";
    }
  }
}

// The stream as text pages; an empty stream gives an empty text.
inline std::string pcl_to_text(std::string_view in) {
  std::string out;
  Page page;
  int number = 1;
  bool underline = false;
  size_t i = 0;
  const auto next = [&]() -> int { return i < in.size() ? static_cast<uint8_t>(in[i++]) : -1; };
  while (i < in.size()) {
    const uint8_t b = static_cast<uint8_t>(in[i++]);
    switch (b) {
      case 0x0D:
        page.column = 0;
        continue;
      case 0x0A:
        ++page.line;
        page.written = true;
        continue;
      case 0x0C:
        append_page(out, page, number++);
        page = Page{};
        continue;
      case 0x08:
        if (page.column > 0) --page.column;
        continue;
      case 0x09:
        page.column = clamp_column((page.column / 8 + 1) * 8);
        continue;
      case 0x1B:
        break;
      default:
        if (b >= 0x20 && b != 0x7F) page.place(b, underline);
        continue;
    }
    // An escape sequence.
    const int c = next();
    if (c == '-') {  // ESC/P underline: 0/1 or the digits
      const int n = next();
      underline = n == 1 || n == '1';
    } else if (c == 'C') {
      underline = true;
    } else if (c == 'D') {
      underline = false;
    } else if (c >= 0x21 && c <= 0x2F) {
      // PCL parameterised: ESC, this byte, a group byte, then values each
      // ended by a parameter byte, lower case while more follow.
      int group = 0;
      if (i < in.size() && in[i] >= 0x60 && in[i] <= 0x7E) group = next();
      for (;;) {
        bool sign = false, negative = false;
        if (i < in.size() && (in[i] == '+' || in[i] == '-')) {
          sign = true;
          negative = next() == '-';
        }
        long value = 0;
        while (i < in.size() && in[i] >= '0' && in[i] <= '9') value = std::min(value * 10 + (next() - '0'), 1L << 30);
        if (i < in.size() && in[i] == '.') {
          next();
          while (i < in.size() && in[i] >= '0' && in[i] <= '9') next();
        }
        const int p = next();
        if (p < 0) break;
        const int param = p >= 0x60 ? p - 0x20 : p;  // upper case
        if (c == '&' && group == 'a' && param == 'C') {
          const long to = sign ? page.column + (negative ? -value : value) : value;
          page.column = clamp_column(to);
        } else if (c == '&' && group == 'a' && param == 'R') {
          const long to = sign ? page.line + (negative ? -value : value) : value;
          page.line = to < 0 ? 0 : static_cast<int>(std::min(to, 10000L));
        } else if (c == '&' && group == 'd' && param == 'D') {
          underline = true;
        } else if (c == '&' && group == 'd' && param == '@') {
          underline = false;
        } else if (param == 'W') {
          i += std::min(static_cast<size_t>(value), in.size() - i);  // binary data
        }
        if (p < 0x60 || p > 0x7E) break;  // an upper-case byte ends the sequence
      }
    }
    // Any other ESC x is a two-byte command: skipped.
  }
  if (page.written) append_page(out, page, number);
  return out;
}

}  // namespace pclview
