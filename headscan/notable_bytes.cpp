// Two passes over the block. First each window of 64 bytes is classed,
// at once with AVX-512 where the processor has it, thirty-two bytes at a
// time with AVX2, sixteen with SSE2 otherwise, the last bytes one by one; then the notable bytes
// come from the classes of each window and of the next one, shifted, a
// word at a time.
#include "headscan/notable_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The classes of the windows, bit i % 64 of word i / 64 for byte i; one word
// more, beyond the block.
struct Classes {
  uint64_t caps[kIndexWords + 1];
  uint64_t keeps[kIndexWords + 1];     // capitals, spaces and full stops: they leave a run open
  uint64_t specials[kIndexWords + 1];  // form feeds and markers
  uint64_t open[kIndexWords + 1];      // keeps, specials, and bytes beyond the block, which may go on a run
};

inline bool capital(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// The n bytes at b (at most 64) one by one, into window w.
void class_bytes(const uint8_t* b, size_t n, Classes& cl, uint64_t& spaces, size_t w) {
  uint64_t caps = 0, keeps = 0, specials = 0, blanks = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = b[i];
    const uint64_t bit = uint64_t{1} << i;
    if (capital(c)) caps |= bit;
    if (capital(c) || c == ' ' || c == '.') keeps |= bit;
    if (c == kFormFeed || c == kMarker) specials |= bit;
    if (c == ' ') blanks |= bit;
  }
  cl.caps[w] = caps;
  cl.keeps[w] = keeps;
  cl.specials[w] = specials;
  cl.open[w] = keeps | specials | (n < 64 ? ~uint64_t{0} << n : 0);
  spaces = blanks;
}

// Bytes k on from each byte of a word, the next word's coming in at the top.
inline uint64_t ahead(uint64_t word, uint64_t next, int k) { return word >> k | next << (64 - k); }

// The notable bytes of the windows below `words`, from their classes.
inline void mark_notable(const Classes& cl, size_t words, NotableBytes& ix) {
  for (size_t w = 0; w < words; ++w) {
    const uint64_t open = cl.open[w], open_next = cl.open[w + 1];
    const uint64_t keeps = cl.keeps[w], keeps_next = cl.keeps[w + 1];
    // A run that ends at an ordinary byte (no form feed or marker) within
    // its first three bytes.
    const uint64_t short_run =
        ahead(keeps, keeps_next, 1) & ~(ahead(open, open_next, 2) & ~(ahead(keeps, keeps_next, 2) & ~ahead(open, open_next, 3)));
    ix.notable[w] = cl.specials[w] | (cl.caps[w] & ahead(open, open_next, 1) & ~short_run);
  }
}

#if defined(__x86_64__)
inline __m128i equal16(__m128i v, uint8_t c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); }

// Sixteen bytes at b into bits from `shift` on of window w.
inline void class16(const uint8_t* b, Classes& cl, uint64_t& spaces, size_t w, int shift) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // 'A'..'Z' moved to the bottom of the signed range: one compare finds them.
  const __m128i caps = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A'))),
                                      _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i blanks = equal16(v, ' ');
  const __m128i keeps = _mm_or_si128(_mm_or_si128(caps, blanks), equal16(v, '.'));
  const __m128i specials = _mm_or_si128(equal16(v, kFormFeed), equal16(v, kMarker));
  const auto bits = [shift](__m128i m) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(m))} << shift; };
  cl.caps[w] |= bits(caps);
  cl.keeps[w] |= bits(keeps);
  cl.specials[w] |= bits(specials);
  cl.open[w] |= bits(_mm_or_si128(keeps, specials));
  spaces |= bits(blanks);
}

void class_windows_sse2(const uint8_t* b, size_t windows, Classes& cl, NotableBytes& ix) {
  for (size_t w = 0; w < windows; ++w) {
    cl.caps[w] = cl.keeps[w] = cl.specials[w] = cl.open[w] = ix.spaces[w] = 0;
    for (int i = 0; i < 64; i += 16) class16(b + 64 * w + i, cl, ix.spaces[w], w, i);
  }
}

[[gnu::target("avx2")]] inline __m256i equal32(__m256i v, uint8_t c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}

[[gnu::target("avx2")]] inline uint64_t bits32(__m256i m, int shift) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(m))} << shift;
}

[[gnu::target("avx2")]] void class_windows_avx2(const uint8_t* b, size_t windows, Classes& cl, NotableBytes& ix) {
  for (size_t w = 0; w < windows; ++w) {
    uint64_t caps = 0, keeps = 0, specials = 0, open = 0, blanks = 0;
    for (int half = 0; half < 64; half += 32) {
      const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + 64 * w + half));
      const __m256i c = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)),
                                          _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - 'A'))));
      const __m256i s = equal32(v, ' ');
      const __m256i k = _mm256_or_si256(_mm256_or_si256(c, s), equal32(v, '.'));
      const __m256i x = _mm256_or_si256(equal32(v, kFormFeed), equal32(v, kMarker));
      caps |= bits32(c, half);
      keeps |= bits32(k, half);
      specials |= bits32(x, half);
      open |= bits32(_mm256_or_si256(k, x), half);
      blanks |= bits32(s, half);
    }
    cl.caps[w] = caps;
    cl.keeps[w] = keeps;
    cl.specials[w] = specials;
    cl.open[w] = open;
    ix.spaces[w] = blanks;
  }
}

// A window at a time, with AVX-512, whose compares give the bits at once.
[[gnu::target("avx512bw")]] void class_windows_avx512(const uint8_t* b, size_t windows, Classes& cl,
                                                      NotableBytes& ix) {
  for (size_t w = 0; w < windows; ++w) {
    const __m512i v = _mm512_loadu_si512(b + 64 * w);
    const uint64_t caps = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('A')), _mm512_set1_epi8(26));
    const uint64_t blanks = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' '));
    const uint64_t keeps = caps | blanks | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('.'));
    const uint64_t specials = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kFormFeed))) |
                              _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kMarker)));
    cl.caps[w] = caps;
    cl.keeps[w] = keeps;
    cl.specials[w] = specials;
    cl.open[w] = keeps | specials;
    ix.spaces[w] = blanks;
  }
}
#endif

// The whole windows by `class_windows`, the last bytes one by one, then the
// notable bytes.
template <typename ClassWindows>
[[gnu::always_inline]] inline void index_block(const uint8_t* b, uint16_t length, NotableBytes& ix,
                                               ClassWindows class_windows) {
  Classes cl;
  const size_t whole = length / 64, words = (length + 63) / 64;
  class_windows(b, whole, cl, ix);
  if (words > whole) class_bytes(b + 64 * whole, length % 64, cl, ix.spaces[whole], whole);
  class_bytes(b, 0, cl, ix.spaces[words], words);  // beyond the block
  mark_notable(cl, words, ix);
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] void index_avx2(const uint8_t* b, uint16_t length, NotableBytes& ix) {
  index_block(b, length, ix, class_windows_avx2);
}

[[gnu::target("avx512bw"), gnu::flatten]] void index_avx512(const uint8_t* b, uint16_t length, NotableBytes& ix) {
  index_block(b, length, ix, class_windows_avx512);
}
#endif

}  // namespace

void find_notable_bytes(const uint8_t* b, uint16_t length, NotableBytes& ix) {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx512bw")) {
    index_avx512(b, length, ix);
    return;
  }
  if (__builtin_cpu_supports("avx2")) {
    index_avx2(b, length, ix);
    return;
  }
  index_block(b, length, ix, class_windows_sse2);
#else
  index_block(b, length, ix, [](const uint8_t* at, size_t windows, Classes& cl, NotableBytes& to) {
    for (size_t w = 0; w < windows; ++w) class_bytes(at + 64 * w, 64, cl, to.spaces[w], w);
  });
#endif
}
