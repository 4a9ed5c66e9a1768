// The kept bytes of a run of capitals, copied as printed sixteen bytes at a
// time.
#include "headscan/printable_run.h"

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
