// The heading scan over arbitrary blocks. Each block is handed over in an
// allocation of exactly its length, so a look at or beyond its end (or
// before its start) is caught by AddressSanitizer. The printed bytes must
// be what a page may hold: column moves, line ends and printable text.
//
// The page of a single block must also be the one a plain byte-by-byte
// reading of the scan's rules gives (the program passes over quiet bytes
// in bulk; the reference looks at every one).
//
// Then the same bytes as plain text (letters, digits, spaces, full stops,
// hyphens and CR LF line ends) are cut into blocks at places where no
// heading is under way across the cut, and the page must come out as it
// does from one block: a run of capitals that reaches its fourth capital
// in a later block included.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "applib/app.h"
#include "headscan/heading_visitor.h"
#include "headscan/state.h"
#include "platform/pc.h"
#include "tests/fuzz/check.h"

namespace {

// A machine with nothing but a printer: the scan never reads a key.
class PrinterOnly : public pc::Machine {
 public:
  PrinterOnly() : pc::Machine(pc::DriveMap{}) {}
  pc::DosDate dos_get_date() override { return {1993, 1, 5, 2}; }
  uint16_t read_key() override { std::abort(); }
  uint8_t printer_status() override { return pc::kPrinterNotBusy; }
  void printer_byte(uint8_t c) override { bytes.push_back(c); }
  std::vector<uint8_t> bytes;

 protected:
  void bell() override {}
};

constexpr size_t kMostBytes = 8192;
uint8_t g_carry[kBlockParagraphs * 16];

// The page's printer bytes for the document cut at the offsets in cuts
// (ascending, inside the document).
std::vector<uint8_t> scan_in_blocks(const uint8_t* doc, size_t size, const std::vector<size_t>& cuts) {
  PrinterOnly m;
  App app(m);
  Headscan hs;
  hs.carry_area = g_carry;
  hs.carry_room = sizeof g_carry;
  app.output.printer_line = 2;  // below the document's name
  size_t from = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t to = i < cuts.size() ? cuts[i] : size;
    const size_t length = to - from;
    std::unique_ptr<uint8_t[]> block(new uint8_t[length ? length : 1]);
    if (length) std::memcpy(block.get(), doc + from, length);
    heading_visitor(app, hs, block.get(), static_cast<uint16_t>(length));
    check(app.output.route == OutputRoute::Screen);
    from = to;
  }
  return m.bytes;
}

bool printable_on_page(uint8_t b) { return (b >= 0x20 && b <= 0x7A) || b == 0x94 || b == 0x95; }

// Column moves to 5 and CR LF pairs between runs of printable bytes.
void check_page(const std::vector<uint8_t>& out) {
  static const uint8_t kMove[] = {0x1B, '&', 'a', '5', 'C'};
  for (size_t i = 0; i < out.size();) {
    if (out[i] == 0x1B) {
      check(out.size() - i >= sizeof kMove && std::memcmp(&out[i], kMove, sizeof kMove) == 0);
      i += sizeof kMove;
    } else if (out[i] == '\r') {
      check(i + 1 < out.size() && out[i + 1] == '\n');
      i += 2;
    } else {
      check(printable_on_page(out[i]));
      ++i;
    }
  }
}

// Plain text: no form feeds, no markers, line ends as CR LF.
std::vector<uint8_t> plain_text(const uint8_t* data, size_t size) {
  static const char kAlphabet[] = "ABNSTeox .19-\r";
  std::vector<uint8_t> out;
  for (size_t i = 0; i < size; ++i) {
    const char c = kAlphabet[data[i] % (sizeof kAlphabet - 1)];
    if (c == '\r') {
      out.push_back('\r');
      out.push_back('\n');
    } else {
      out.push_back(static_cast<uint8_t>(c == '-' ? 0xA9 : c));
    }
  }
  return out;
}

bool capital(uint8_t b) { return b >= 'A' && b <= 'Z'; }
bool line_end(uint8_t b) { return b == '\r' || b == '\n'; }

// The offsets where plain text may be cut without changing its page: past
// the title phase (which ends at the first line feed, if one comes within
// the first 100 bytes), and not inside a line before which four capitals
// already stand (a heading printed there would be cut at the block's end).
std::vector<size_t> quiet_cuts(const std::vector<uint8_t>& t) {
  size_t first_lf = t.size();
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') {
      first_lf = i;
      break;
    }
  const size_t earliest = first_lf < 100 ? first_lf + 1 : 1;
  std::vector<size_t> cuts;
  int caps_in_line = 0;
  for (size_t s = 1; s < t.size(); ++s) {
    caps_in_line = line_end(t[s - 1]) ? 0 : caps_in_line + capital(t[s - 1]);
    if (s >= earliest && caps_in_line < 4) cuts.push_back(s);
  }
  return cuts;
}

// --- the reference: the scan's rules, one byte at a time, one block ---

struct Reference {
  const uint8_t* b;
  int length;
  std::vector<uint8_t> out;
  int printer_line = 2;
  int print_line = 3;
  bool found = false;
  int caps_count = 0, caps_start = 0, marker_hold = 0, space_count = 0, line_feeds = 0;

  static bool letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == 0x94 || c == 0x95; }
  static bool text(uint8_t c) { return (c >= 0x20 && c <= 0x40) || (c >= 0x5B && c <= 0x60) || c == 0xA9; }
  static bool printable(uint8_t c) { return letter(c) || text(c); }
  void classify(uint8_t c) { line_feeds += c == '\n'; }
  void move() {
    while (printer_line < print_line) {
      out.push_back('\r');
      out.push_back('\n');
      ++printer_line;
    }
    if (printer_line > print_line) return;
    for (char c : {'\x1B', '&', 'a', '5', 'C'}) out.push_back(static_cast<uint8_t>(c));
  }
  int heading(int s) {
    found = true;
    move();
    int q = s;
    for (; q < length && printable(b[q]); ++q) out.push_back(b[q] == 0xA9 ? '-' : b[q]);
    if (q < length) classify(b[q]);
    ++print_line;
    space_count = 15;
    return q;
  }
  void close(int& p) {
    if (marker_hold > 0) --marker_hold;
    if (space_count > 0 && b[p] == ' ' && --space_count == 0) {
      ++print_line;
      move();
    }
    ++p;
  }
  void run() {
    int p = 0;
    bool lf = false;
    for (int i = 0; i < length && i < 100; ++i) lf |= b[i] == '\n';
    if (lf) {
      for (;;) {
        if (p >= length) return;
        classify(b[p]);
        if (printable(b[p])) {
          p = heading(p);
          if (p == length) return;
          ++p;
        } else if (line_feeds > 0) {
          close(p);
          break;
        } else {
          ++p;
        }
      }
    }
    while (p < length) {
      const uint8_t c = b[p];
      if (c == 0x0C) {
        if (length - p > 10) {
          int q = p;
          while (q < p + 10 && !letter(b[q])) classify(b[q++]);
          if (q < p + 10) {
            classify(b[q]);
            p = heading(q);
            marker_hold = 10;
            if (p == length) return;
          } else {
            p += 9;
          }
        }
      } else if (c == 0x83 && marker_hold > 0) {
        marker_hold = 0;
      } else if (c == 0x83) {
        caps_count = 0;
        int i = p - 1;
        while (i > 0 && !printable(b[i])) --i;
        if (i > 0) {
          while (i > 0 && printable(b[i])) --i;
          if (i > 0) heading(i + 1);
        }
      } else if (c >= 'A' && c <= 'Z') {
        if (caps_count == 0) {
          caps_count = 1;
          caps_start = p;
        } else if (++caps_count == 4) {
          marker_hold = 10;
          p = heading(caps_start);
          caps_count = 0;
          if (p == length) return;
        }
      } else if (c != ' ' && c != '.') {
        caps_count = 0;
      }
      close(p);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t block = data[0] % 64 + 1;
  const uint8_t pick = data[1];
  data += 2;
  size -= 2;
  if (size > kMostBytes) size = kMostBytes;

  // Raw bytes: one block, then blocks of a fixed size.
  const std::vector<uint8_t> one_block = scan_in_blocks(data, size, {});
  check_page(one_block);
  Reference ref{data, static_cast<int>(size), {}};
  ref.run();
  check(ref.out == one_block);
  std::vector<size_t> fixed;
  for (size_t s = block; s < size; s += block) fixed.push_back(s);
  check_page(scan_in_blocks(data, size, fixed));

  // Plain text: cut at every quiet offset a step apart.
  const std::vector<uint8_t> text = plain_text(data, size);
  const std::vector<uint8_t> whole = scan_in_blocks(text.data(), text.size(), {});
  const std::vector<size_t> quiet = quiet_cuts(text);
  std::vector<size_t> cuts;
  const size_t step = pick % 16 + 1;
  for (size_t i = pick % step; i < quiet.size(); i += step) cuts.push_back(quiet[i]);
  check(scan_in_blocks(text.data(), text.size(), cuts) == whole);
  return 0;
}
