// While no run of capitals is open, no marker is held and no spaces are
// being counted, only capitals, form feeds and markers change anything:
// the scan passes over the rest sixteen bytes at a time.
#include "headscan/quiet_skip.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "headscan/heading_bytes.h"

namespace {

inline bool notable(uint8_t b) { return (b >= 'A' && b <= 'Z') || b == kFormFeed || b == kMarker; }

#if defined(__SSE2__)
// A bit per byte of the 16 at p: set for a capital, form feed or marker.
inline unsigned notable_mask(const uint8_t* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // 'A'..'Z' moved to the bottom of the signed range, so one compare finds them.
  const __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  const __m128i caps = _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i ff = _mm_cmpeq_epi8(v, _mm_set1_epi8(kFormFeed));
  const __m128i marker = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kMarker)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(caps, _mm_or_si128(ff, marker))));
}
#endif

}  // namespace

uint16_t skip_quiet_bytes(const uint8_t* b, uint16_t p, uint16_t length) {
#if defined(__SSE2__)
  while (p + 32 <= length) {
    const unsigned lo = notable_mask(b + p);
    const unsigned hi = notable_mask(b + p + 16);
    if (lo | hi) return static_cast<uint16_t>(p + __builtin_ctz(lo | hi << 16));
    p = static_cast<uint16_t>(p + 32);
  }
#endif
  while (p < length && !notable(b[p])) ++p;
  return p;
}
