// One pass over the block: each window of 64 bytes is classed, at once
// with AVX-512 where the processor has it, thirty-two bytes at a time with
// AVX2, sixteen with SSE2 otherwise, the last bytes one by one; the notable
// bytes of each window come from its classes and the next one's, shifted,
// as soon as the next is classed: nothing is stored but the index.
#include "headscan/notable_bytes.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The classes of one window, bit i for its byte i.
struct Window {
  uint64_t caps;
  uint64_t keeps;     // capitals, spaces and full stops: they leave a run open
  uint64_t specials;  // form feeds and markers
  uint64_t open;      // keeps, specials, and bytes beyond the block, which may go on a run
  uint64_t blanks;
};

inline bool capital(uint8_t c) { return c >= 'A' && c <= 'Z'; }

// The n bytes at b (at most 64) one by one.
Window class_bytes(const uint8_t* b, size_t n) {
  Window cl{};
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = b[i];
    const uint64_t bit = uint64_t{1} << i;
    if (capital(c)) cl.caps |= bit;
    if (capital(c) || c == ' ' || c == '.') cl.keeps |= bit;
    if (c == kFormFeed || c == kMarker) cl.specials |= bit;
    if (c == ' ') cl.blanks |= bit;
  }
  cl.open = cl.keeps | cl.specials | (n < 64 ? ~uint64_t{0} << n : 0);
  return cl;
}

// Bytes k on from each byte of a word, the next word's coming in at the top.
inline uint64_t ahead(uint64_t word, uint64_t next, int k) { return word >> k | next << (64 - k); }

// The notable bytes of a window, from its classes and the next one's.
inline uint64_t notable_of(const Window& cl, const Window& next) {
  // A run that ends at an ordinary byte (no form feed or marker) within
  // its first three bytes.
  const uint64_t short_run = ahead(cl.keeps, next.keeps, 1) &
                             ~(ahead(cl.open, next.open, 2) &
                               ~(ahead(cl.keeps, next.keeps, 2) & ~ahead(cl.open, next.open, 3)));
  return cl.specials | (cl.caps & ahead(cl.open, next.open, 1) & ~short_run);
}

#if defined(__x86_64__)
inline __m128i equal16(__m128i v, uint8_t c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))); }

// Sixteen bytes at b into bits from `shift` on.
inline void class16(const uint8_t* b, Window& cl, int shift) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // 'A'..'Z' moved to the bottom of the signed range: one compare finds them.
  const __m128i caps = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A'))),
                                      _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i blanks = equal16(v, ' ');
  const __m128i keeps = _mm_or_si128(_mm_or_si128(caps, blanks), equal16(v, '.'));
  const __m128i specials = _mm_or_si128(equal16(v, kFormFeed), equal16(v, kMarker));
  const auto bits = [shift](__m128i m) { return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(m))} << shift; };
  cl.caps |= bits(caps);
  cl.keeps |= bits(keeps);
  cl.specials |= bits(specials);
  cl.open |= bits(_mm_or_si128(keeps, specials));
  cl.blanks |= bits(blanks);
}

Window class_window_sse2(const uint8_t* b) {
  Window cl{};
  for (int i = 0; i < 64; i += 16) class16(b + i, cl, i);
  return cl;
}

[[gnu::target("avx2")]] inline __m256i equal32(__m256i v, uint8_t c) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(c)));
}

[[gnu::target("avx2")]] inline uint64_t bits32(__m256i m, int shift) {
  return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(m))} << shift;
}

[[gnu::target("avx2")]] inline Window class_window_avx2(const uint8_t* b) {
  Window cl{};
  for (int half = 0; half < 64; half += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + half));
    const __m256i c = _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(-128 + 26)),
                                        _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - 'A'))));
    const __m256i s = equal32(v, ' ');
    const __m256i k = _mm256_or_si256(_mm256_or_si256(c, s), equal32(v, '.'));
    const __m256i x = _mm256_or_si256(equal32(v, kFormFeed), equal32(v, kMarker));
    cl.caps |= bits32(c, half);
    cl.keeps |= bits32(k, half);
    cl.specials |= bits32(x, half);
    cl.open |= bits32(_mm256_or_si256(k, x), half);
    cl.blanks |= bits32(s, half);
  }
  return cl;
}

// With AVX-512, whose compares give the bits at once.
[[gnu::target("avx512bw")]] inline Window class_window_avx512(const uint8_t* b) {
  const __m512i v = _mm512_loadu_si512(b);
  const uint64_t caps = _mm512_cmplt_epu8_mask(_mm512_sub_epi8(v, _mm512_set1_epi8('A')), _mm512_set1_epi8(26));
  const uint64_t blanks = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(' '));
  const uint64_t keeps = caps | blanks | _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('.'));
  const uint64_t specials = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kFormFeed))) |
                            _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(kMarker)));
  return {caps, keeps, specials, keeps | specials, blanks};
}
#endif

// One pass: each window classed (the whole ones by `class_window`, the last
// bytes one by one, nothing beyond the block), and the notable bytes of the
// one before it marked from the two, while both are at hand.
template <typename ClassWindow>
[[gnu::always_inline]] inline void index_block(const uint8_t* b, uint16_t length, NotableBytes& ix,
                                               ClassWindow class_window) {
  const size_t whole = length / 64, words = (length + 63) / 64;
  const auto window = [&](size_t w) {
    if (w < whole) return class_window(b + 64 * w);
    return class_bytes(b + 64 * w, w < words ? length % 64 : 0);
  };
  Window here = window(0);
  for (size_t w = 0; w < words; ++w) {
    const Window next = window(w + 1);
    ix.notable[w] = notable_of(here, next);
    ix.spaces[w] = here.blanks;
    here = next;
  }
  ix.spaces[words] = here.blanks;
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] void index_avx2(const uint8_t* b, uint16_t length, NotableBytes& ix) {
  index_block(b, length, ix, class_window_avx2);
}

[[gnu::target("avx512bw"), gnu::flatten]] void index_avx512(const uint8_t* b, uint16_t length, NotableBytes& ix) {
  index_block(b, length, ix, class_window_avx512);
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
  index_block(b, length, ix, class_window_sse2);
#else
  index_block(b, length, ix, [](const uint8_t* at) { return class_bytes(at, 64); });
#endif
}
