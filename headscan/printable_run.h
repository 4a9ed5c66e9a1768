// A heading's run of printable bytes copied as it is printed, found and
// copied in one pass, thirty-two bytes a step: a heading line is mostly one
// run, and most fit in one step. Inline, so that the scan's loop holds it.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "headscan/heading_bytes.h"

#if defined(__x86_64__)
// Sixteen bytes stored at `to` as printed (A9h as a hyphen); bit i of the
// answer: byte i is printable. 20h-7Ah moved to the bottom of the signed
// range are found with one compare, the three printable bytes above one by
// one.
inline unsigned printable16(uint8_t* to, const uint8_t* b) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i text = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 0x20))),
                                      _mm_set1_epi8(static_cast<char>(-128 + (0x7A - 0x20 + 1))));
  const __m128i hyphen = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kHyphenByte)));
  const __m128i high = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOGrave))));
  const __m128i printed = _mm_or_si128(_mm_andnot_si128(hyphen, v), _mm_and_si128(hyphen, _mm_set1_epi8('-')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), printed);
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(text, high), hyphen)));
}

// The same for thirty-two bytes, with AVX2.
[[gnu::target("avx2")]] inline unsigned printable32(uint8_t* to, const uint8_t* b) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  const __m256i text = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + (0x7A - 0x20 + 1))),
                                         _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - 0x20))));
  const __m256i hyphen = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kHyphenByte)));
  const __m256i high = _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                                       _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kSmallOGrave))));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(v, _mm256_set1_epi8('-'), hyphen));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(text, high), hyphen)));
}
#endif

// Copies the printable run from q on into `to` as it is printed, at most
// `room` bytes; the bytes of `to` up to room may be written beyond the run.
// Returns where the copy stopped: at the run's stop byte, at length, or at
// the first byte that did not fit. Reads nothing at or beyond length.
// kAvx2: for the processors that have it (and only called there).
template <bool kAvx2 = false>
inline uint16_t copy_printable_run(uint8_t* to, size_t room, const uint8_t* b, uint16_t q, uint16_t length) {
  const size_t limit = size_t{length} - q > room ? q + room : length;
  size_t i = q;
  to -= q;  // byte i goes to to[i]
#if defined(__x86_64__)
  while (i + 32 <= limit) {
    uint64_t printable;
    if constexpr (kAvx2) {
      printable = printable32(to + i, b + i);
    } else {
      printable = printable16(to + i, b + i) | printable16(to + i + 16, b + i + 16) << 16;
    }
    const unsigned n = static_cast<unsigned>(__builtin_ctzll(~printable));  // 32: no stop among them
    i += n;
    if (n < 32) return static_cast<uint16_t>(i);
  }
#endif
  for (; i < limit && printable(b[i]); ++i) to[i] = b[i] == kHyphenByte ? '-' : b[i];
  return static_cast<uint16_t>(i);
}

// Copies n heading bytes as they are printed: A9h as a hyphen.
void copy_as_printed(uint8_t* to, const uint8_t* from, size_t n);
