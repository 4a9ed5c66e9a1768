// The scan's rules one byte at a time: a form feed's window, a marker's
// look back, a run of capitals counted to four, and the closing step that
// counts the marker hold and the spaces before an empty line.
#include "headscan/byte_steps.h"

#include <array>

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_print.h"

namespace {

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
uint16_t heading(App& app, Headscan& hs, Scan& k, const uint8_t* b, uint16_t length, uint16_t s) {
  const uint16_t end = print_heading(app, hs, b, length, s);
  k.spaces = kSpacesBeforeGap;
  return end;
}

// A form feed at p: the first letter among it and the nine bytes after it
// begins a heading.
void form_feed(App& app, Headscan& hs, Scan& k, const uint8_t* b, uint16_t length) {
  const uint16_t p = k.p;
  if (length - p <= kFormFeedWindow) return;
  for (uint16_t q = p; q < p + kFormFeedWindow; ++q) {
    if (kTextClasses[b[q]] != TextClass::Letter) continue;
    k.p = heading(app, hs, k, b, length, q);
    k.hold = kMarkerHold;
    k.finished = k.p == length;
    return;
  }
  k.p = static_cast<uint16_t>(p + kFormFeedWindow - 1);
}

// A marker at p: the run of printable bytes before it, behind any stop
// bytes, is a heading. The search never looks at offset 0.
void marker(App& app, Headscan& hs, Scan& k, const uint8_t* b, uint16_t length) {
  if (k.hold > 0) {
    k.hold = 0;
    return;
  }
  k.caps = 0;
  uint16_t i = k.p;
  while (i > 1 && !printable(b[i - 1])) --i;
  if (i <= 1) return;
  --i;  // b[i] is the run's last byte
  while (i > 0 && printable(b[i])) --i;
  if (i == 0) return;
  heading(app, hs, k, b, length, static_cast<uint16_t>(i + 1));
}

// A capital at p: the fourth of a run makes the run a heading.
void capital(App& app, Headscan& hs, Scan& k, const uint8_t* b, uint16_t length) {
  if (k.caps == 0) {
    k.caps = 1;
    k.caps_start = k.p;
    hs.scan.carried = 0;
    return;
  }
  if (++k.caps < kCapsForHeading) return;
  k.hold = kMarkerHold;
  k.caps = 0;
  if (hs.scan.carried > 0) {
    k.p = print_carried_heading(app, hs, b, length, k.p);
    k.spaces = kSpacesBeforeGap;
  } else {
    k.p = heading(app, hs, k, b, length, k.caps_start);
  }
  k.finished = k.p == length;
}

}  // namespace

void close_step(App& app, Headscan& hs, Scan& k, const uint8_t* b) {
  if (k.hold > 0) --k.hold;
  if (k.spaces > 0 && b[k.p] == ' ' && --k.spaces == 0) {
    ++hs.scan.print_pos.line;
    move_to_print_pos(app, hs);
  }
  ++k.p;
}

Scan byte_step(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Scan k) {
  switch (kKinds[b[k.p]]) {
    case Kind::FormFeed:
      form_feed(app, hs, k, b, length);
      break;
    case Kind::Marker:
      marker(app, hs, k, b, length);
      break;
    case Kind::Capital:
      capital(app, hs, k, b, length);
      break;
    case Kind::Other:
      k.caps = 0;
      break;
    case Kind::Keeps:
      break;
  }
  if (!k.finished) close_step(app, hs, k, b);
  return k;
}
