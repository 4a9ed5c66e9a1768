// pclview's paper over arbitrary printer streams, on sheets of 1 to 70
// lines (the first byte says how many), fed in two pieces cut where the
// second byte says:
//  - the text is well-formed UTF-8 with no control byte but the line feed,
//    no line wider than the widest column kept, and no sheet with more
//    printed lines than the sheet has;
//  - a plain stream (printable ASCII, CR, LF and form feeds only, made from
//    the same input) gives what a plain model of paper gives;
//  - cairo draws every sheet into a PDF without a fault or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/paper/paper_size.h"
#include "platform/paper/pcl_sheets.h"
#include "platform/paper/pdf_sheets.h"
#include "platform/paper/sheet_text.h"
#include "tests/fuzz/check.h"

namespace {

// Aborts on malformed UTF-8, control bytes and lines that are too wide.
void check_text(const std::string& out) {
  size_t width = 0;
  for (size_t i = 0; i < out.size();) {
    const uint8_t b = static_cast<uint8_t>(out[i]);
    if (b == '\n') {
      width = 0;
      ++i;
      continue;
    }
    check(b >= 0x20 && b != 0x7F);
    size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    check(b < 0x80 || b >= 0xC2);
    check(i + n <= out.size());
    for (size_t k = 1; k < n; ++k) check((static_cast<uint8_t>(out[i + k]) & 0xC0) == 0x80);
    i += n;
    check(++width <= static_cast<size_t>(pc::kMaxSheetColumn) + 1);
  }
}

// Paper for the plain bytes: CR back to column 0, LF down a line and past
// the last line onto the next sheet, a form feed ends the page (but not
// right after the sheet went out by itself); a page is shown without its
// trailing blanks.
std::string plain_model(const std::string& in, size_t sheet_lines) {
  std::string out;
  std::vector<std::string> lines;
  size_t line = 0, column = 0;
  bool written = false, overflowed = false;
  int page = 1;
  const auto end_page = [&] {
    out += "---- page " + std::to_string(page++) + " ----\n";
    for (std::string& l : lines)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& l : lines) out += l + "\n";
    lines.clear();
    line = 0;
    written = false;
  };
  for (const char c : in) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      written = true;
      overflowed = false;
      if (++line == sheet_lines) {
        end_page();
        overflowed = true;
      }
    } else if (c == '\f') {
      if (!overflowed || written) end_page();
      overflowed = false;
      column = 0;
    } else {
      if (lines.size() <= line) lines.resize(line + 1);
      if (lines[line].size() <= column) lines[line].resize(column + 1, ' ');
      lines[line][column] = c;
      if (column < static_cast<size_t>(pc::kMaxSheetColumn)) ++column;
      written = true;
      overflowed = false;
    }
  }
  if (written) end_page();
  return out;
}

std::string sheets_text(const std::string& in, int sheet_lines, size_t cut, pc::PdfSheets* pdf) {
  std::string out;
  long number = 0;
  pc::PclSheets sheets(sheet_lines, [&](const pc::Sheet& s) {
    check(s.lines.size() <= static_cast<size_t>(sheet_lines));
    pc::append_sheet_text(out, s, ++number, pc::SheetBreak::PageLine);
    if (pdf) pdf->add(s);
  });
  const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
  cut = std::min(cut, in.size());
  sheets.feed(bytes, cut);
  sheets.feed(bytes + cut, in.size() - cut);
  sheets.end();
  return out;
}

}  // namespace

// cairo and fontconfig, loaded once; their caches are the process's, given
// back at its end.
const pc::Drawing& drawing() {
  static const pc::Drawing* loaded = [] {
    const pc::Result<const pc::Drawing*> d = pc::drawing_library();
    check(d.ok());
    return *d;
  }();
  return *loaded;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  drawing();
  std::atexit([] { pc::release_drawing_caches(drawing()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int sheet_lines = size > 0 ? 1 + data[0] % 70 : 60;
  const size_t cut = size > 1 ? data[1] : 0;
  const std::string in(reinterpret_cast<const char*>(data), size);

  // A small paper keeps the drawing quick; its lines are the sheets'.
  const pc::Paper paper{"fuzz", 300, 2 * pc::kTopMargin + sheet_lines * pc::kLineHeight};
  check(pc::sheet_lines(paper) == sheet_lines);
  size_t pdf_bytes = 0;
  {
    pc::PdfSheets pdf(drawing(), paper, [&pdf_bytes](const unsigned char*, size_t n) {
      pdf_bytes += n;
      return true;
    });
    check_text(sheets_text(in, sheet_lines, cut, &pdf));
    check(pdf.finish().ok());
  }
  check(pdf_bytes > 0);

  std::string plain;
  for (const uint8_t b : in) {
    const uint8_t low = b & 0x7F;
    plain += low == 0x01 ? '\r' : low == 0x02 ? '\n' : low == 0x03 ? '\f' : low < 0x20 || low == 0x7F ? ' ' : static_cast<char>(low);
  }
  check(sheets_text(plain, sheet_lines, cut, nullptr) == plain_model(plain, static_cast<size_t>(sheet_lines)));
  return 0;
}
