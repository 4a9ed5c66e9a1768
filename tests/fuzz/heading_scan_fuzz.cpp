// The heading scan over arbitrary blocks. Each block is handed over in an
// allocation of exactly its length, so a look at or beyond its end (or
// before its start) is caught by AddressSanitizer. The printed bytes must
// be what a page may hold: column moves, line ends and printable text.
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
#include "headscan/headscan.h"
#include "platform/pc.h"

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
  app.printer.printer_line = 2;  // below the document's name
  size_t from = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t to = i < cuts.size() ? cuts[i] : size;
    const size_t length = to - from;
    std::unique_ptr<uint8_t[]> block(new uint8_t[length ? length : 1]);
    if (length) std::memcpy(block.get(), doc + from, length);
    heading_visitor(app, hs, block.get(), static_cast<uint16_t>(length));
    if (app.screen.output_route != kRouteScreen) std::abort();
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
      if (out.size() - i < sizeof kMove || std::memcmp(&out[i], kMove, sizeof kMove) != 0) std::abort();
      i += sizeof kMove;
    } else if (out[i] == '\r') {
      if (i + 1 >= out.size() || out[i + 1] != '\n') std::abort();
      i += 2;
    } else {
      if (!printable_on_page(out[i])) std::abort();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t block = data[0] % 64 + 1;
  const uint8_t pick = data[1];
  data += 2;
  size -= 2;
  if (size > kMostBytes) size = kMostBytes;

  // Raw bytes: one block, then blocks of a fixed size.
  check_page(scan_in_blocks(data, size, {}));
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
  if (scan_in_blocks(text.data(), text.size(), cuts) != whole) std::abort();
  return 0;
}
