// The main scan's lane: what it meets most (a capital that opens a run,
// the space that ends the count before an empty line, a form feed, a
// marker) is dealt with here with the scan's counters and where paper
// stands in registers; what is left goes to the byte steps. Compiled twice:
// for the processors with AVX2 and for the others.
#include "headscan/main_scan.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "applib/app.h"
#include "headscan/byte_steps.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_print.h"
#include "headscan/notable_bytes.h"
#include "headscan/printable_run.h"
#include "headscan/run_ahead.h"

namespace {

// Where the printed bytes and paper stand, held apart from the program's
// state while the lane runs: printed_size, the printer line and
// print_pos.line.
struct Paper {
  uint32_t used;
  uint16_t line;  // never above 257: a move past line 255 brings it back
  uint8_t head;
};

// The lane's whole state, in two words: it passes in registers to what is
// out of line and comes back the same way.
struct Lane {
  Scan k;
  Paper at;
};

Paper paper_of(const App& app, const Headscan& hs) {
  return {static_cast<uint32_t>(hs.printed_size), static_cast<uint16_t>(hs.scan.print_pos.line),
          app.output.printer_line};
}

void keep_paper(App& app, Headscan& hs, const Paper& at) {
  hs.printed_size = at.used;
  hs.scan.print_pos.line = at.line;
  app.output.printer_line = at.head;
}

// The byte at k.p one byte at a time.
[[gnu::noinline]] Lane by_bytes(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Lane l) {
  keep_paper(app, hs, l.at);
  l.k = byte_step(app, hs, b, length, l.k);
  l.at = paper_of(app, hs);
  return l;
}

// The bytes of the move to print_pos, into the room at `out`, as put_move
// makes them; the head moves only when the move is made (commit_move).
inline size_t paper_move(Paper& at, uint8_t* out) {
  if (at.line > UINT8_MAX) [[unlikely]] {
    // As wrap_print_pos does: the distance down is what counts.
    const uint32_t down = at.line - std::min<uint32_t>(at.head, at.line);
    at.head = 1;
    at.line = static_cast<uint16_t>(1 + std::min<uint32_t>(down, UINT8_MAX - 1));
  }
  return move_bytes(at.head, static_cast<uint8_t>(at.line), kHeadingMove, out);
}

inline void commit_move(Paper& at) { at.head = std::max<uint8_t>(at.head, static_cast<uint8_t>(at.line)); }

inline void add_used(Paper& at, size_t n) { at.used = static_cast<uint32_t>(at.used + n); }

// The closing step on the byte at k.p, with its extra line; the room holds
// a move.
inline void close_on_paper(Headscan& hs, Lane& l, const uint8_t* b) {
  Scan& k = l.k;
  if (k.hold > 0) --k.hold;
  if (k.spaces > 0 && b[k.p] == ' ' && --k.spaces == 0) {
    ++l.at.line;
    add_used(l.at, paper_move(l.at, hs.printed + l.at.used));
    commit_move(l.at);
  }
  ++k.p;
}

// The run of printable bytes from k.p on, printed at at.used after what
// is there; k.p becomes where it ended.
template <bool kAvx2>
inline Lane rest_of_run(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Lane l) {
  const uint16_t q = l.k.p;
  const size_t room = hs.printed_room - l.at.used;
  const uint16_t end = copy_printable_run<kAvx2>(hs.printed + l.at.used, room, b, q, length);
  add_used(l.at, end - q);
  l.k.p = end;
  // Only a copy that filled the room may have stopped short of the run's end.
  if (static_cast<size_t>(end - q) == room && end < length) [[unlikely]] {
    keep_paper(app, hs, l.at);
    l.k.p = put_run_rest(app, hs, b, length, end);
    l.at = paper_of(app, hs);
  }
  return l;
}

// A heading from s, as print_heading prints it; the room holds its move.
// k.p becomes where it ended.
template <bool kAvx2>
inline Lane heading(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Lane l, uint16_t s) {
  hs.scan.found = true;
  add_used(l.at, paper_move(l.at, hs.printed + l.at.used));
  commit_move(l.at);
  l.k.p = s;
  l = rest_of_run<kAvx2>(app, hs, b, length, l);
  ++l.at.line;
  l.k.spaces = kSpacesBeforeGap;
  return l;
}

// After a heading found by capitals or by a form feed ended at k.p: the
// marker hold, and the closing step of the stop byte that ended it.
inline void after_held_heading(Scan& k, uint16_t length) {
  k.hold = kMarkerHold;
  k.finished = k.p == length;
  if (k.finished) return;
  --k.hold;
  ++k.p;
}

#if defined(__x86_64__)
// Bit i: b[i] is a letter, for the sixteen bytes at b. A capital or a small
// letter with the small letters' bit set, moved to the bottom of the
// signed range, is found with one compare.
inline unsigned letters16(const uint8_t* b) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i small = _mm_or_si128(v, _mm_set1_epi8(0x20));
  const __m128i alpha = _mm_cmplt_epi8(_mm_add_epi8(small, _mm_set1_epi8(static_cast<char>(0x80 - 'a'))),
                                       _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i high = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOGrave))));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(alpha, high)));
}
#endif

// A form feed at k.p: its window looked at whole when it lies well inside
// the block, otherwise one byte at a time.
template <bool kAvx2>
inline Lane form_feed(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Lane l) {
#if defined(__x86_64__)
  const uint16_t p = l.k.p;
  if (length - p >= 16) {
    const unsigned letters = letters16(b + p) & ((1u << kFormFeedWindow) - 1);
    if (letters == 0) {
      // The window is passed over: the closing step of its tenth byte only.
      l.k.p = static_cast<uint16_t>(p + kFormFeedWindow - 1);
      close_on_paper(hs, l, b);
      return l;
    }
    l = heading<kAvx2>(app, hs, b, length, l, static_cast<uint16_t>(p + __builtin_ctz(letters)));
    after_held_heading(l.k, length);
    return l;
  }
#endif
  return by_bytes(app, hs, b, length, l);
}

// A marker at k.p: held, or the run of printable bytes before it (behind
// any stop bytes) a heading, looked for among the 32 bytes before it; one
// byte at a time when they do not hold it or could reach offset 0.
template <bool kAvx2>
inline Lane marker(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Lane l) {
  const uint16_t p = l.k.p;
  if (l.k.hold > 0) {
    l.k.hold = 0;
    ++l.k.p;  // its closing step: the hold is 0, and a marker is no space
    return l;
  }
#if defined(__x86_64__)
  if (p > 32) {
    // Bit i: b[p - 32 + i] is printable. The copy goes to the room, unused.
    uint8_t* scratch = hs.printed + l.at.used;
    uint32_t text;
    if constexpr (kAvx2) {
      text = printable32(scratch, b + p - 32);
    } else {
      text = printable16(scratch, b + p - 32) | printable16(scratch, b + p - 16) << 16;
    }
    const int last = 31 - __builtin_clz(text | 1);  // the run's last byte, if any
    const uint32_t stops = ~text & ((uint32_t{1} << last) - 1);
    if (text != 0 && stops != 0) {
      const uint16_t s = static_cast<uint16_t>(p - 32 + (31 - __builtin_clz(stops)) + 1);
      l = heading<kAvx2>(app, hs, b, length, l, s);
      l.k.p = static_cast<uint16_t>(p + 1);  // the marker's closing step: the hold is 0
      return l;
    }
  }
#endif
  return by_bytes(app, hs, b, length, l);
}

// A capital that opens a run at k.p, decided from the bytes that begin it;
// false when it is left to the bytes one by one. The same look copies them
// as printed after the move, for the heading the run may be.
template <bool kAvx2>
[[gnu::always_inline]] inline bool decided_run(App& app, Headscan& hs, const uint8_t* b, uint16_t length, Lane& l) {
  Scan& k = l.k;
  const uint16_t p = k.p;
  if (length - p < kRunAhead) return false;
  uint8_t* out = hs.printed + l.at.used;
  const size_t moved = paper_move(l.at, out);
  const RunBytes r = look_ahead<kAvx2>(b + p, out + moved);
  const RunDecision d = decide_run<kAvx2>(r, k.spaces);
  if (d.what == RunDecision::What::Open) return false;
  hs.scan.carried = 0;
  k.caps_start = p;
  if (d.what == RunDecision::What::Over) {
    // The closing steps of the bytes up to the one that ended the run,
    // which is no space.
    k.spaces = d.spaces;
    k.hold = static_cast<uint8_t>(std::max(0, k.hold - d.at - 1));
    k.p = static_cast<uint16_t>(p + d.at + 1);
    return true;
  }
  // A heading: its move and first bytes are in place.
  hs.scan.found = true;
  commit_move(l.at);
  const unsigned n = static_cast<unsigned>(__builtin_ctzll(~uint64_t{r.printable}));
  add_used(l.at, moved + n);
  k.p = static_cast<uint16_t>(p + n);
  if (n == kRunAhead && k.p < length) l = rest_of_run<kAvx2>(app, hs, b, length, l);
  ++l.at.line;
  k.spaces = kSpacesBeforeGap;
  after_held_heading(k, length);
  return true;
}

// While no run of capitals is open, the bytes up to the next notable one
// are passed in bulk: each only counts down the marker hold and, when
// spaces are being counted, the spaces.
template <bool kAvx2>
inline void pass_quiet_bytes(const NotableBytes& ix, Scan& k, uint16_t length) {
  const uint16_t q = next_notable<kAvx2>(ix, k.p, length, k.spaces);
  k.hold = static_cast<uint8_t>(std::max(0, k.hold - (q - k.p)));
  k.p = q;
}

// kAvx2: compiled for the processors with AVX2 (and POPCNT and BMI1,
// which all of them have).
template <bool kAvx2>
[[gnu::always_inline]] inline void scan_main(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  NotableBytes ix;
  find_notable_bytes(b, length, ix);
  Lane l{scan_of(hs.scan, p), paper_of(app, hs)};
  while (l.k.p < length) {
    if (l.k.caps == 0) {
      pass_quiet_bytes<kAvx2>(ix, l.k, length);
      if (l.k.p == length) break;
      if (hs.printed_room - l.at.used < kHeadingRoom) {
        keep_paper(app, hs, l.at);
        hand_printed(app, hs);
        l.at.used = 0;
      }
      // The bytes the quiet pass stops at.
      const uint8_t c = b[l.k.p];
      if (c == ' ') {
        close_on_paper(hs, l, b);  // the space that ends the count
        continue;
      }
      if (c == kFormFeed) {
        l = form_feed<kAvx2>(app, hs, b, length, l);
      } else if (c == kMarker) {
        l = marker<kAvx2>(app, hs, b, length, l);
      } else if (!decided_run<kAvx2>(app, hs, b, length, l)) {
        l = by_bytes(app, hs, b, length, l);
      }
    } else {
      l = by_bytes(app, hs, b, length, l);
    }
    if (l.k.finished) break;
  }
  keep_paper(app, hs, l.at);
  keep_counters(hs.scan, l.k);
}

#if defined(__x86_64__)
[[gnu::flatten, gnu::target("avx2,popcnt,bmi")]] void scan_main_avx2(App& app, Headscan& hs, const uint8_t* b, uint16_t length,
                                                    uint16_t p) {
  scan_main<true>(app, hs, b, length, p);
}
#endif

[[gnu::flatten]] void scan_main_plain(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
  scan_main<false>(app, hs, b, length, p);
}

}  // namespace

void main_scan(App& app, Headscan& hs, const uint8_t* b, uint16_t length, uint16_t p) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi")) {
    scan_main_avx2(app, hs, b, length, p);
    return;
  }
#endif
  scan_main_plain(app, hs, b, length, p);
}
