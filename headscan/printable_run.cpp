// Sixteen bytes at a time: a heading line is mostly one long run, found
// and then copied.
#include "headscan/printable_run.h"

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "headscan/heading_bytes.h"

uint16_t printable_run_end(const uint8_t* b, uint16_t q, uint16_t length) {
#if defined(__x86_64__)
  // 20h-7Ah moved to the bottom of the signed range: one compare finds them;
  // the three printable bytes above are matched one by one.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 0x20));
  const __m128i below = _mm_set1_epi8(static_cast<char>(-128 + (0x7A - 0x20 + 1)));
  while (q + 16 <= length) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + q));
    const __m128i text = _mm_cmplt_epi8(_mm_add_epi8(v, shift), below);
    const __m128i high = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                     _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOGrave)))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kHyphenByte))));
    const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(text, high))) & 0xFFFFu;
    if (stops) return static_cast<uint16_t>(q + __builtin_ctz(stops));
    q = static_cast<uint16_t>(q + 16);
  }
#endif
  while (q < length && printable(b[q])) ++q;
  return q;
}

void copy_as_printed(uint8_t* to, const uint8_t* from, size_t n) {
  size_t i = 0;
#if defined(__x86_64__)
  const __m128i hyphen_byte = _mm_set1_epi8(static_cast<char>(kHyphenByte));
  const __m128i hyphen = _mm_set1_epi8('-');
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    const __m128i is = _mm_cmpeq_epi8(v, hyphen_byte);
    const __m128i printed = _mm_or_si128(_mm_andnot_si128(is, v), _mm_and_si128(is, hyphen));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), printed);
  }
#endif
  for (; i < n; ++i) to[i] = from[i] == kHyphenByte ? static_cast<uint8_t>('-') : from[i];
}
