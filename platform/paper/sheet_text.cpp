/*
 * Appends one sheet to the caller's string as UTF-8 lines, finding the last used line and last
 * used cell first so that only what lies before them is written.
 */
#include "platform/paper/sheet_text.h"

#include "platform/cp437.h"

namespace pc {

namespace {

bool blank(const SheetCell& c) { return c.byte == ' ' && !c.underlined; }

bool blank_line(const SheetLine& l) {
  for (const SheetCell& c : l)
    if (!blank(c)) return false;
  return true;
}

}  // namespace

void append_sheet_text(std::string& out, const Sheet& sheet, long number, SheetBreak style) {
  if (style == SheetBreak::PageLine) out += "---- page " + std::to_string(number) + " ----\n";
  // Only blank lines at the foot go; those between printed lines stay, so the rows keep their
  // distance.
  size_t used = sheet.lines.size();
  while (used > 0 && blank_line(sheet.lines[used - 1])) --used;
  std::string marks;
  for (size_t i = 0; i < used; ++i) {
    const SheetLine& l = sheet.lines[i];
    size_t end = l.size();
    while (end > 0 && blank(l[end - 1])) --end;
    marks.clear();
    bool any_mark = false;
    for (size_t c = 0; c < end; ++c) {
      const uint8_t b = l[c].byte;
      if (b >= 0x80) {
        append_utf8(out, kCp437ToUnicode[b]);
      } else {
        out += static_cast<char>(b);
      }
      // One mark per cell, not per byte written, keeps the carets in column under characters that
      // take several UTF-8 bytes.
      marks += l[c].underlined ? '^' : ' ';
      any_mark = any_mark || l[c].underlined;
    }
    out += '\n';
    if (any_mark) {
      while (!marks.empty() && marks.back() == ' ') marks.pop_back();
      out += marks;
      out += '\n';
    }
  }
  if (style == SheetBreak::FormFeed) out += '\f';
}

}  // namespace pc
