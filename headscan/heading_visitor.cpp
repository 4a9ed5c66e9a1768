// The scan of one block for headings: the title phase on a document's first
// block, then the main scan (main_scan.h), in place.
#include "headscan/heading_visitor.h"

#include "applib/app.h"
#include "headscan/byte_steps.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_print.h"
#include "headscan/main_scan.h"

namespace {

bool has_line_feed(const uint8_t* b, uint16_t length) {
  const uint16_t n = length < kTitleSearch ? length : kTitleSearch;
  for (uint16_t i = 0; i < n; ++i)
    if (b[i] == kLineFeed) return true;
  return false;
}

// Where the main scan goes on, or that the block is finished.
struct Cursor {
  uint16_t p;
  bool finished;
};

// The printable runs of the opening line or lines.
Cursor title_phase(App& app, Headscan& hs, const uint8_t* b, uint16_t length) {
  HeadingScan& s = hs.scan;
  if (!has_line_feed(b, length)) return {0, false};
  uint16_t p = 0;
  while (p < length) {
    if (classify_and_count(s, b[p]) != TextClass::Stop) {
      p = print_heading(app, hs, b, length, p);
      if (p == length) break;
      count_line_feed(s, b[p]);  // the byte that ended it is classified, and passed over
      ++p;
    } else if (s.line_feeds > 0) {
      Scan k = scan_of(s, p);
      close_step(app, hs, k, b);
      keep_counters(s, k);
      return {k.p, false};
    } else {
      ++p;
    }
  }
  return {p, true};
}

}  // namespace

void heading_visitor(App& app, Headscan& hs, const uint8_t* buffer, uint16_t length) {
  const PrinterRoute on_paper(app);
  open_printed(app, hs);
  Cursor at{0, false};
  if (!hs.scan.title_done) {
    hs.scan.title_done = true;
    at = title_phase(app, hs, buffer, length);
  }
  if (!at.finished) main_scan(app, hs, buffer, length, at.p);
  carry_open_run(hs, buffer, length);
  close_printed(app, hs);
}
