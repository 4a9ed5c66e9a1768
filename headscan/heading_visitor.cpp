// The scan of one block for headings: the title phase on a document's first
// block, then the main scan, in one pass over the block in place.
#include "headscan/heading_visitor.h"

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_print.h"
#include "headscan/quiet_skip.h"

namespace {

// Where the main scan stands; finished once a heading has run to the end.
struct Cursor {
  uint16_t p;
  bool finished;
};

bool quiet(const HeadingScan& s) { return s.caps_count == 0 && s.marker_hold == 0; }

// The closing step on b[p]; moves p on.
void close_step(App& app, Headscan& hs, const uint8_t* b, uint16_t& p) {
  HeadingScan& s = hs.scan;
  if (s.marker_hold > 0) --s.marker_hold;
  if (s.space_count > 0 && b[p] == ' ' && --s.space_count == 0) {
    ++s.print_pos.line;
    move_to_print_pos(app, hs);
  }
  ++p;
}

// A form feed at p: the first letter among it and the nine bytes after it
// begins a heading.
Cursor form_feed(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  if (length - p <= kFormFeedWindow) return {p, false};
  for (uint16_t q = p; q < p + kFormFeedWindow; ++q) {
    if (classify_and_count(hs.scan, b[q]) != TextClass::Letter) continue;
    const uint16_t end = print_heading(app, hs, b, length, q);
    hs.scan.marker_hold = kMarkerHold;
    return {end, end == length};
  }
  return {static_cast<uint16_t>(p + kFormFeedWindow - 1), false};
}

// A marker at p: the run of printable bytes before it, behind any stop
// bytes, is a heading. The search never looks at offset 0.
void marker(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  HeadingScan& s = hs.scan;
  if (s.marker_hold > 0) {
    s.marker_hold = 0;
    return;
  }
  s.caps_count = 0;
  uint16_t i = p;
  while (i > 1 && !printable(b[i - 1])) --i;
  if (i <= 1) return;
  --i;  // b[i] is the run's last byte
  while (i > 0 && printable(b[i])) --i;
  if (i == 0) return;
  print_heading(app, hs, b, length, static_cast<uint16_t>(i + 1));
}

// A capital at p: the fourth of a run makes the run a heading.
Cursor capital(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  HeadingScan& s = hs.scan;
  if (s.caps_count == 0) {
    s.caps_count = 1;
    s.caps_start = p;
    s.carried = 0;
    return {p, false};
  }
  if (++s.caps_count < kCapsForHeading) return {p, false};
  s.marker_hold = kMarkerHold;
  const uint16_t end = s.carried > 0 ? print_carried_heading(app, hs, b, length, p)
                                     : print_heading(app, hs, b, length, s.caps_start);
  s.caps_count = 0;
  return {end, end == length};
}

void main_scan(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  HeadingScan& s = hs.scan;
  while (p < length) {
    if (quiet(s)) {
      const QuietSkip skip = skip_quiet_bytes(b, p, length, s.space_count);
      s.space_count = static_cast<uint8_t>(s.space_count - skip.spaces_passed);
      p = skip.p;
      if (p == length) break;
    }
    const uint8_t c = b[p];
    Cursor at{p, false};
    if (c == kFormFeed) {
      at = form_feed(app, hs, b, length, p);
    } else if (c == kMarker) {
      marker(app, hs, b, length, p);
    } else if (c >= 'A' && c <= 'Z') {
      at = capital(app, hs, b, length, p);
    } else if (c != ' ' && c != '.') {
      s.caps_count = 0;
    }
    if (at.finished) return;
    p = at.p;
    close_step(app, hs, b, p);
  }
}

bool has_line_feed(const uint8_t* b, uint16_t length) {
  const uint16_t n = length < kTitleSearch ? length : kTitleSearch;
  for (uint16_t i = 0; i < n; ++i)
    if (b[i] == kLineFeed) return true;
  return false;
}

// The printable runs of the opening line or lines. Returns where the main
// scan goes on, or nothing when the block is finished.
Cursor title_phase(App& app, Headscan& hs, const uint8_t* b, uint16_t length) {
  HeadingScan& s = hs.scan;
  if (!has_line_feed(b, length)) return {0, false};
  uint16_t p = 0;
  while (p < length) {
    if (classify_and_count(s, b[p]) != TextClass::Stop) {
      p = print_heading(app, hs, b, length, p);
      if (p == length) break;
      ++p;  // the byte that ended it is passed over
    } else if (s.line_feeds > 0) {
      close_step(app, hs, b, p);
      return {p, false};
    } else {
      ++p;
    }
  }
  return {p, true};
}

}  // namespace

void heading_visitor(App& app, Headscan& hs, const uint8_t* buffer, uint16_t length) {
  const PrinterRoute on_paper(app);
  Cursor at{0, false};
  if (!hs.scan.title_done) {
    hs.scan.title_done = true;
    at = title_phase(app, hs, buffer, length);
  }
  if (!at.finished) main_scan(app, hs, buffer, length, at.p);
  carry_open_run(hs, buffer, length);
  hand_printed(app, hs);
}
