// Thirty-two bytes at a time with AVX2 where the processor has it, sixteen
// with SSE2 otherwise: each byte against the one after it, so a window is
// looked at whole as long as the byte after it is in the block; the last
// bytes one by one.
#include "headscan/notable_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

inline bool capital(uint8_t c) { return c >= 'A' && c <= 'Z'; }
// A form feed leaves an open run open, as a space or a full stop does, and
// so does a marker while one is held.
inline bool keeps_run(uint8_t c) { return capital(c) || c == ' ' || c == '.' || c == kFormFeed || c == kMarker; }

// Bytes from `from` (a multiple of 64) to the end of the block, one by one.
void find_in_rest(const uint8_t* b, uint16_t length, NotableBytes& ix, size_t from) {
  for (size_t w = from / 64; w * 64 < length; ++w) {
    ix.notable[w] = 0;
    ix.spaces[w] = 0;
  }
  for (size_t i = from; i < length; ++i) {
    const uint8_t c = b[i];
    const uint64_t bit = uint64_t{1} << (i % 64);
    // A capital at the very end may go on in the next block: it counts.
    if (c == kFormFeed || c == kMarker || (capital(c) && (i + 1 == length || keeps_run(b[i + 1]))))
      ix.notable[i / 64] |= bit;
    if (c == ' ') ix.spaces[i / 64] |= bit;
  }
}

#if defined(__x86_64__)
inline __m128i equal16(__m128i v, uint8_t c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); }
inline __m128i capitals16(__m128i v) {
  // 'A'..'Z' moved to the bottom of the signed range: one compare finds them.
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A')));
  return _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + 26)));
}

// The 16 bytes at b, into bits from `shift` on; reads b[16] as well.
inline void find16(const uint8_t* b, uint64_t& notable, uint64_t& spaces, int shift) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 1));
  const __m128i keeps = _mm_or_si128(
      _mm_or_si128(_mm_or_si128(capitals16(next), equal16(next, kFormFeed)), equal16(next, kMarker)),
      _mm_or_si128(equal16(next, ' '), equal16(next, '.')));
  const __m128i n =
      _mm_or_si128(_mm_and_si128(capitals16(v), keeps), _mm_or_si128(equal16(v, kFormFeed), equal16(v, kMarker)));
  notable |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(n))} << shift;
  spaces |= uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(equal16(v, ' ')))} << shift;
}

__attribute__((target("avx2"))) inline __m256i equal32(__m256i v, uint8_t c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}
__attribute__((target("avx2"))) inline __m256i capitals32(__m256i v) {
  const __m256i moved = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - 'A')));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)), moved);
}

// The 32 bytes at b, into bits from `shift` on; reads b[32] as well.
__attribute__((target("avx2"))) inline void find32(const uint8_t* b, uint64_t& notable, uint64_t& spaces, int shift) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 1));
  const __m256i keeps = _mm256_or_si256(
      _mm256_or_si256(_mm256_or_si256(capitals32(next), equal32(next, kFormFeed)), equal32(next, kMarker)),
      _mm256_or_si256(equal32(next, ' '), equal32(next, '.')));
  const __m256i n = _mm256_or_si256(_mm256_and_si256(capitals32(v), keeps),
                                    _mm256_or_si256(equal32(v, kFormFeed), equal32(v, kMarker)));
  notable |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(n))} << shift;
  spaces |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(equal32(v, ' ')))} << shift;
}

// The first `windows` windows of 64 bytes; the byte after the last is in
// the block.
__attribute__((target("avx2"))) void find_in_windows_avx2(const uint8_t* b, size_t windows, NotableBytes& ix) {
  for (size_t w = 0; w < windows; ++w) {
    uint64_t notable = 0, spaces = 0;
    find32(b + 64 * w, notable, spaces, 0);
    find32(b + 64 * w + 32, notable, spaces, 32);
    ix.notable[w] = notable;
    ix.spaces[w] = spaces;
  }
}

void find_in_windows_sse2(const uint8_t* b, size_t windows, NotableBytes& ix) {
  for (size_t w = 0; w < windows; ++w) {
    uint64_t notable = 0, spaces = 0;
    for (int i = 0; i < 64; i += 16) find16(b + 64 * w + i, notable, spaces, i);
    ix.notable[w] = notable;
    ix.spaces[w] = spaces;
  }
}
#endif

}  // namespace

void find_notable_bytes(const uint8_t* b, uint16_t length, NotableBytes& ix) {
  size_t windows = 0;
#if defined(__x86_64__)
  windows = length > 0 ? (length - 1) / 64 : 0;
  if (__builtin_cpu_supports("avx2")) {
    find_in_windows_avx2(b, windows, ix);
  } else {
    find_in_windows_sse2(b, windows, ix);
  }
#endif
  find_in_rest(b, length, ix, windows * 64);
}
