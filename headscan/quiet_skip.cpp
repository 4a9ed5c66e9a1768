// While no run of capitals is open and no marker is held, most bytes change
// nothing: a lower-case letter, a digit, a line end. So does a capital that
// a byte other than a capital, a space, a full stop or a form feed follows
// (its run ends at once). The scan passes over such bytes 32 at a time,
// counting the spaces it passes when spaces are being counted; with AVX2
// where the processor has it, SSE2 otherwise.
#include "headscan/quiet_skip.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "headscan/heading_bytes.h"

namespace {

inline bool capital(uint8_t b) { return b >= 'A' && b <= 'Z'; }
// A form feed leaves an open run open, as a space or a full stop does.
inline bool keeps_run(uint8_t b) { return capital(b) || b == ' ' || b == '.' || b == kFormFeed; }

// b[i] for i < length; a capital at the very end may go on in the next
// block, so it counts.
inline bool notable_at(const uint8_t* b, uint16_t i, uint16_t length) {
  const uint8_t c = b[i];
  if (c == kFormFeed || c == kMarker) return true;
  return capital(c) && (i + 1 == length || keeps_run(b[i + 1]));
}

// The offset of the n-th (from 1) set bit of m; m has at least n.
inline int nth_bit(uint32_t m, int n) {
  while (--n > 0) m &= m - 1;
  return __builtin_ctz(m);
}

// The notable bytes and the spaces among 32 bytes, bit i for byte i.
struct Masks {
  uint32_t notable;
  uint32_t spaces;
};

// Spaces still to pass silently, and whether the scan stopped at the space
// that brings the count to 0.
struct SpaceCount {
  int left;
  bool at_last = false;
};

// From 32-byte masks to the answer: where the scan stops in this stretch,
// or -1 to go on.
inline int stop_in(Masks m, SpaceCount& count) {
  int& left = count.left;
  if (left > 0) {
    const uint32_t before = m.notable ? (uint32_t{1} << __builtin_ctz(m.notable)) - 1 : ~uint32_t{0};
    const uint32_t passed = m.spaces & before;
    const int here = __builtin_popcount(passed);
    if (here >= left) {
      count.at_last = true;
      return nth_bit(passed, left);
    }
    left -= here;
  }
  return m.notable ? __builtin_ctz(m.notable) : -1;
}

#if defined(__x86_64__)
inline __m128i equal16(__m128i v, uint8_t c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); }
inline __m128i capitals16(__m128i v) {
  // 'A'..'Z' moved to the bottom of the signed range: one compare finds them.
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 26)));
}

// The 16 bytes at p; reads p + 16 as well.
inline Masks masks16(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  const __m128i keeps = _mm_or_si128(_mm_or_si128(capitals16(next), equal16(next, kFormFeed)),
                                     _mm_or_si128(equal16(next, ' '), equal16(next, '.')));
  const __m128i notable =
      _mm_or_si128(_mm_and_si128(capitals16(v), keeps), _mm_or_si128(equal16(v, kFormFeed), equal16(v, kMarker)));
  return {static_cast<uint32_t>(_mm_movemask_epi8(notable)), static_cast<uint32_t>(_mm_movemask_epi8(equal16(v, ' ')))};
}

inline Masks masks32_sse2(const uint8_t* p) {
  const Masks lo = masks16(p);
  const Masks hi = masks16(p + 16);
  return {lo.notable | hi.notable << 16, lo.spaces | hi.spaces << 16};
}

__attribute__((target("avx2"))) inline __m256i equal32(__m256i v, uint8_t c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}
__attribute__((target("avx2"))) inline __m256i capitals32(__m256i v) {
  const __m256i moved = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - 'A')));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)), moved);
}

// The 32 bytes at p; reads p + 32 as well.
__attribute__((target("avx2"))) inline Masks masks32_avx2(const uint8_t* p) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
  const __m256i keeps = _mm256_or_si256(_mm256_or_si256(capitals32(next), equal32(next, kFormFeed)),
                                        _mm256_or_si256(equal32(next, ' '), equal32(next, '.')));
  const __m256i notable = _mm256_or_si256(_mm256_and_si256(capitals32(v), keeps),
                                          _mm256_or_si256(equal32(v, kFormFeed), equal32(v, kMarker)));
  return {static_cast<uint32_t>(_mm256_movemask_epi8(notable)),
          static_cast<uint32_t>(_mm256_movemask_epi8(equal32(v, ' ')))};
}

// The whole stretches of 32 bytes from p on: true with p at the stop, or
// false with p at the first byte not yet looked at. Written out once per
// instruction set, so that the masks are made inline.
#define SKIP_STRETCHES(masks32)                          \
  while (p + 33 <= length) {                             \
    const int at = stop_in(masks32(b + p), count);       \
    if (at >= 0) {                                       \
      p = static_cast<uint16_t>(p + at);                 \
      return true;                                       \
    }                                                    \
    p = static_cast<uint16_t>(p + 32);                   \
  }                                                      \
  return false

__attribute__((target("avx2"))) bool skip_stretches_avx2(const uint8_t* b, uint16_t& p, uint16_t length,
                                                         SpaceCount& count) {
  SKIP_STRETCHES(masks32_avx2);
}

bool skip_stretches_sse2(const uint8_t* b, uint16_t& p, uint16_t length, SpaceCount& count) {
  SKIP_STRETCHES(masks32_sse2);
}
#undef SKIP_STRETCHES
#endif

}  // namespace

QuietSkip skip_quiet_bytes(const uint8_t* b, uint16_t p, uint16_t length, uint8_t spaces) {
  SpaceCount count{spaces};  // the last space is stopped at, not passed
#if defined(__x86_64__)
  const bool stopped = __builtin_cpu_supports("avx2") ? skip_stretches_avx2(b, p, length, count)
                                                      : skip_stretches_sse2(b, p, length, count);
  if (stopped) return {p, static_cast<uint8_t>(count.at_last ? spaces - 1 : spaces - count.left)};
#endif
  for (; p < length; ++p) {
    if (notable_at(b, p, length)) break;
    if (count.left > 0 && b[p] == ' ' && --count.left == 0) return {p, static_cast<uint8_t>(spaces - 1)};
  }
  return {p, static_cast<uint8_t>(spaces - count.left)};
}
