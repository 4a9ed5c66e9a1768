// pclview's parser over arbitrary printer streams:
//  - its text is well-formed UTF-8 with no control byte but the line feed,
//    and no line wider than the widest column it keeps;
//  - a plain stream (printable ASCII, CR, LF and form feeds only, made from
//    the same input) gives what a plain model of paper gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pclview.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// Code points per line; aborts on malformed UTF-8 and control bytes.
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
    check(++width <= static_cast<size_t>(pclview::kMaxColumn) + 1);
  }
}

// Paper for the plain bytes: CR back to column 0, LF down a line, a form
// feed ends the page; a page is shown without its trailing blanks.
std::string plain_model(const std::string& in) {
  std::string out;
  std::vector<std::string> lines;
  size_t line = 0, column = 0;
  bool written = false;
  int page = 1;
  const auto end_page = [&] {
    out += "---- page " + std::to_string(page++) + " ----\n";
    for (std::string& l : lines)
      while (!l.empty() && l.back() == ' ') l.pop_back();
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (const std::string& l : lines) out += l + "\n";
    lines.clear();
    line = column = 0;
    written = false;
  };
  for (const char c : in) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      ++line;
      written = true;
    } else if (c == '\f') {
      end_page();
    } else {
      if (lines.size() <= line) lines.resize(line + 1);
      if (lines[line].size() <= column) lines[line].resize(column + 1, ' ');
      lines[line][column] = c;
      if (column < static_cast<size_t>(pclview::kMaxColumn)) ++column;
      written = true;
    }
  }
  if (written) end_page();
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  check_text(pclview::pcl_to_text(in));

  std::string plain;
  for (const uint8_t b : in) {
    const uint8_t low = b & 0x7F;
    plain += low == 0x01 ? '\r' : low == 0x02 ? '\n' : low == 0x03 ? '\f' : low < 0x20 || low == 0x7F ? ' ' : static_cast<char>(low);
  }
  if (pclview::pcl_to_text(plain) != plain_model(plain)) std::abort();
  return 0;
}
