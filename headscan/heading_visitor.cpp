// The scan of one block for headings: the title phase on a document's first
// block, then the main scan, in place. The main scan goes from one notable
// byte to the next (notable_bytes.h) and decides most runs of capitals from
// their first bytes (run_ahead.h); what it prints is byte for byte what the
// bytes one by one would print.
#include "headscan/heading_visitor.h"

#include <algorithm>
#include <array>

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_print.h"
#include "headscan/notable_bytes.h"
#include "headscan/run_ahead.h"

namespace {

// Where the main scan stands; finished once a heading has run to the end.
struct Cursor {
  uint16_t p;
  bool finished;
};

// The counters that change at nearly every byte, held apart from the
// program's state while a block is scanned.
struct Counters {
  uint8_t caps;         // caps_count
  uint16_t caps_start;
  uint8_t hold;         // marker_hold
  uint8_t spaces;       // space_count
};

Counters counters_of(const HeadingScan& s) { return {s.caps_count, s.caps_start, s.marker_hold, s.space_count}; }

void keep_counters(HeadingScan& s, const Counters& k) {
  s.caps_count = k.caps;
  s.caps_start = k.caps_start;
  s.marker_hold = k.hold;
  s.space_count = k.spaces;
}

// What a byte means to the main scan.
enum class Kind : uint8_t { Other, Keeps, Capital, FormFeed, Marker };

constexpr std::array<Kind, 256> make_kinds() {
  std::array<Kind, 256> t{};
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = Kind::Capital;
  t[' '] = Kind::Keeps;  // a space or a full stop leaves a run of capitals open
  t['.'] = Kind::Keeps;
  t[kFormFeed] = Kind::FormFeed;
  t[kMarker] = Kind::Marker;
  return t;
}

constexpr std::array<Kind, 256> kKinds = make_kinds();

// A heading from s: printed, and the spaces before an empty line counted
// afresh.
uint16_t heading(App& app, Headscan& hs, Counters& k, const uint8_t* b, uint16_t length, uint16_t s) {
  const uint16_t end = print_heading(app, hs, b, length, s);
  k.spaces = kSpacesBeforeGap;
  return end;
}

// The closing step on b[p]; moves p on.
void close_step(App& app, Headscan& hs, Counters& k, const uint8_t* b, uint16_t& p) {
  if (k.hold > 0) --k.hold;
  if (k.spaces > 0 && b[p] == ' ' && --k.spaces == 0) {
    ++hs.scan.print_pos.line;
    move_to_print_pos(app, hs);
  }
  ++p;
}

// A form feed at p: the first letter among it and the nine bytes after it
// begins a heading.
Cursor form_feed(App& app, Headscan& hs, Counters& k, const uint8_t* b, uint16_t length, uint16_t p) {
  if (length - p <= kFormFeedWindow) return {p, false};
  for (uint16_t q = p; q < p + kFormFeedWindow; ++q) {
    if (classify_and_count(hs.scan, b[q]) != TextClass::Letter) continue;
    const uint16_t end = heading(app, hs, k, b, length, q);
    k.hold = kMarkerHold;
    return {end, end == length};
  }
  return {static_cast<uint16_t>(p + kFormFeedWindow - 1), false};
}

// A marker at p: the run of printable bytes before it, behind any stop
// bytes, is a heading. The search never looks at offset 0.
void marker(App& app, Headscan& hs, Counters& k, const uint8_t* b, uint16_t length, uint16_t p) {
  if (k.hold > 0) {
    k.hold = 0;
    return;
  }
  k.caps = 0;
  uint16_t i = p;
  while (i > 1 && !printable(b[i - 1])) --i;
  if (i <= 1) return;
  --i;  // b[i] is the run's last byte
  while (i > 0 && printable(b[i])) --i;
  if (i == 0) return;
  heading(app, hs, k, b, length, static_cast<uint16_t>(i + 1));
}

// A capital at p: the fourth of a run makes the run a heading.
Cursor capital(App& app, Headscan& hs, Counters& k, const uint8_t* b, uint16_t length, uint16_t p) {
  if (k.caps == 0) {
    k.caps = 1;
    k.caps_start = p;
    hs.scan.carried = 0;
    return {p, false};
  }
  if (++k.caps < kCapsForHeading) return {p, false};
  k.hold = kMarkerHold;
  k.caps = 0;
  uint16_t end;
  if (hs.scan.carried > 0) {
    end = print_carried_heading(app, hs, b, length, p);
    k.spaces = kSpacesBeforeGap;
  } else {
    end = heading(app, hs, k, b, length, k.caps_start);
  }
  return {end, end == length};
}

// A capital at p that opens a run (no run open): decided here at once when
// its first bytes decide it, as they would one by one; p is then the byte
// whose closing step is still due. False when it is left to the bytes one
// by one.
bool open_run(App& app, Headscan& hs, Counters& k, const uint8_t* b, uint16_t length, Cursor& at) {
  const uint16_t p = at.p;
  if (length - p < kRunAhead) return false;
  const RunDecision d = decide_run(b + p, k.spaces);
  if (d.what == RunDecision::What::Open) return false;
  // The closing steps of the bytes before d.at.
  k.spaces = d.spaces;
  k.hold = static_cast<uint8_t>(std::max(0, k.hold - d.at));
  hs.scan.carried = 0;
  k.caps_start = p;
  k.caps = 0;
  if (d.what == RunDecision::What::Over) {
    at.p = static_cast<uint16_t>(p + d.at);
    return true;
  }
  k.hold = kMarkerHold;
  const uint16_t q = heading(app, hs, k, b, length, p);
  at = {q, q == length};
  return true;
}

// While no run of capitals is open, the bytes up to the next notable one
// are passed in bulk: each only counts down the marker hold and, when
// spaces are being counted, the spaces.
void pass_quiet_bytes(const NotableBytes& ix, Counters& k, uint16_t& p, uint16_t length) {
  const uint16_t q = next_notable(ix, p, length, k.spaces);
  k.hold = static_cast<uint8_t>(std::max(0, k.hold - (q - p)));
  p = q;
}

void main_scan(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  NotableBytes ix;
  find_notable_bytes(b, length, ix);
  Counters k = counters_of(hs.scan);
  while (p < length) {
    if (k.caps == 0) {
      pass_quiet_bytes(ix, k, p, length);
      if (p == length) break;
    }
    Cursor at{p, false};
    switch (kKinds[b[p]]) {
      case Kind::FormFeed:
        at = form_feed(app, hs, k, b, length, p);
        break;
      case Kind::Marker:
        marker(app, hs, k, b, length, p);
        break;
      case Kind::Capital:
        if (k.caps > 0 || !open_run(app, hs, k, b, length, at)) at = capital(app, hs, k, b, length, p);
        break;
      case Kind::Other:
        k.caps = 0;
        break;
      case Kind::Keeps:
        break;
    }
    if (at.finished) break;
    p = at.p;
    close_step(app, hs, k, b, p);
  }
  keep_counters(hs.scan, k);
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
      Counters k = counters_of(s);
      close_step(app, hs, k, b, p);
      keep_counters(s, k);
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
