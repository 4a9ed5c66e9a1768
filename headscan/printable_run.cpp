// Thirty-two bytes at a time with AVX2 where the processor has it, sixteen
// with SSE2: a heading line is mostly one long run, found and copied as
// printed in the same pass.
#include "headscan/printable_run.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "headscan/heading_bytes.h"

namespace {

// Each copies from q on to `to`, byte q to to[q]: the run's bytes up to its
// stop byte or `limit`, and returns where it stopped. Reads nothing at or
// beyond limit.

uint16_t copy_bytes(uint8_t* to, const uint8_t* b, uint16_t q, uint16_t limit) {
  for (; q < limit && printable(b[q]); ++q) to[q] = b[q] == kHyphenByte ? '-' : b[q];
  return q;
}

#if defined(__x86_64__)
// 20h-7Ah moved to the bottom of the signed range: one compare finds them;
// the three printable bytes above are matched one by one. Sixteen bytes are
// stored as printed; returns how many of them belong to the run, 16 when it
// goes on past them.
unsigned copy16(uint8_t* to, const uint8_t* b) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i text = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 0x20))),
                                      _mm_set1_epi8(static_cast<char>(-128 + (0x7A - 0x20 + 1))));
  const __m128i hyphen = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kHyphenByte)));
  const __m128i high = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOGrave)))),
                                    hyphen);
  const __m128i printed = _mm_or_si128(_mm_andnot_si128(hyphen, v), _mm_and_si128(hyphen, _mm_set1_epi8('-')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), printed);
  // The bit above the sixteen stands for "no stop among them".
  const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(text, high))) & 0x1FFFFu;
  return static_cast<unsigned>(__builtin_ctz(stops));
}

uint16_t copy_sse2(uint8_t* to, const uint8_t* b, uint16_t q, uint16_t limit) {
  while (q + 16 <= limit) {
    const unsigned n = copy16(to + q, b + q);
    q = static_cast<uint16_t>(q + n);
    if (n < 16) return q;
  }
  return copy_bytes(to, b, q, limit);
}

// The same for thirty-two bytes.
__attribute__((target("avx2"))) unsigned copy32(uint8_t* to, const uint8_t* b) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  const __m256i text = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + (0x7A - 0x20 + 1))),
                                         _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - 0x20))));
  const __m256i hyphen = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kHyphenByte)));
  const __m256i high =
      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                                      _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(kSmallOGrave)))),
                      hyphen);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(v, _mm256_set1_epi8('-'), hyphen));
  const uint64_t stops =
      (~uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(text, high)))}) & 0x1FFFFFFFFu;
  return static_cast<unsigned>(__builtin_ctzll(stops));
}

__attribute__((target("avx2"))) uint16_t copy_avx2(uint8_t* to, const uint8_t* b, uint16_t q, uint16_t limit) {
  while (q + 32 <= limit) {
    const unsigned n = copy32(to + q, b + q);
    q = static_cast<uint16_t>(q + n);
    if (n < 32) return q;
  }
  return copy_sse2(to, b, q, limit);
}
#endif

}  // namespace

uint16_t copy_printable_run(uint8_t* to, size_t room, const uint8_t* b, uint16_t q, uint16_t length) {
  const uint16_t limit = static_cast<uint16_t>(size_t{length} - q > room ? q + room : length);
  uint8_t* const at = to - q;  // byte q goes to to[0]
#if defined(__x86_64__)
  return __builtin_cpu_supports("avx2") ? copy_avx2(at, b, q, limit) : copy_sse2(at, b, q, limit);
#else
  return copy_bytes(at, b, q, limit);
#endif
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
