// A run of capitals opened at a capital, decided from the thirty-two bytes
// that begin it: most runs end, or reach their fourth capital, within them.
// What the bytes one by one would do is then done at once. The same look
// copies the bytes as printed, for the heading the run may be.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "headscan/heading_bytes.h"
#include "headscan/notable_bytes.h"

constexpr int kRunAhead = 32;

// The classes of the bytes looked at, bit i for b[i].
struct RunBytes {
  uint32_t capitals;
  uint32_t spaces;
  uint32_t keeps;      // capitals, spaces and full stops: they leave a run open
  uint32_t specials;   // form feeds and markers
  uint32_t printable;
};

#if defined(__x86_64__)
// Sixteen bytes: their classes into bits from `shift` on, and their copy as
// printed at `to`.
inline void look16(const uint8_t* b, uint8_t* to, RunBytes& r, int shift) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // A range moved to the bottom of the signed range: one compare finds it.
  const __m128i caps = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A'))),
                                      _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i text = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 0x20))),
                                      _mm_set1_epi8(static_cast<char>(-128 + (0x7A - 0x20 + 1))));
  const __m128i blanks = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  const __m128i stops = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  const __m128i specials = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kFormFeed))),
                                        _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kMarker))));
  const __m128i hyphen = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kHyphenByte)));
  const __m128i high = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOUmlaut))),
                                    _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kSmallOGrave))));
  const __m128i printed = _mm_or_si128(_mm_andnot_si128(hyphen, v), _mm_and_si128(hyphen, _mm_set1_epi8('-')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), printed);
  r.capitals |= static_cast<uint32_t>(_mm_movemask_epi8(caps)) << shift;
  r.spaces |= static_cast<uint32_t>(_mm_movemask_epi8(blanks)) << shift;
  r.keeps |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(caps, blanks), stops))) << shift;
  r.specials |= static_cast<uint32_t>(_mm_movemask_epi8(specials)) << shift;
  r.printable |= static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(text, high), hyphen))) << shift;
}

// The bytes look32 compares with, thirty-two copies of each, in memory.
// Read there as operands, they cost nothing at each look; the compiler
// would otherwise build every one afresh from its value at each heading.
enum LookByte { kCapsShift, kCapsTop, kTextShift, kTextTop, kBlank, kStop, kFeed, kMark, kHyphen, kDash,
                kOUmlaut, kOGrave, kLookBytes };

struct alignas(32) LookConstants {
  uint8_t b[kLookBytes][32];
};

constexpr LookConstants make_look_constants() {
  const uint8_t values[kLookBytes] = {0x80 - 'A', 0x80 + 26, 0x80 - 0x20, 0x80 + (0x7A - 0x20 + 1), ' ', '.',
                                      kFormFeed, kMarker, kHyphenByte, '-', kSmallOUmlaut, kSmallOGrave};
  LookConstants k{};
  for (int i = 0; i < kLookBytes; ++i)
    for (uint8_t& x : k.b[i]) x = values[i];
  return k;
}

inline constexpr LookConstants kLookConstants = make_look_constants();

// The constants, their values hidden from the compiler (see above).
inline const __m256i* look_constants() {
  const __m256i* k = reinterpret_cast<const __m256i*>(kLookConstants.b);
  asm("" : "+r"(k));
  return k;
}

// The same for thirty-two bytes at once, with AVX2.
[[gnu::target("avx2")]] inline RunBytes look32(const uint8_t* b, uint8_t* to) {
  const __m256i* k = look_constants();
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  const __m256i caps = _mm256_cmpgt_epi8(k[kCapsTop], _mm256_add_epi8(v, k[kCapsShift]));
  const __m256i text = _mm256_cmpgt_epi8(k[kTextTop], _mm256_add_epi8(v, k[kTextShift]));
  const __m256i blanks = _mm256_cmpeq_epi8(v, k[kBlank]);
  const __m256i stops = _mm256_cmpeq_epi8(v, k[kStop]);
  const __m256i specials = _mm256_or_si256(_mm256_cmpeq_epi8(v, k[kFeed]), _mm256_cmpeq_epi8(v, k[kMark]));
  const __m256i hyphen = _mm256_cmpeq_epi8(v, k[kHyphen]);
  const __m256i high = _mm256_or_si256(_mm256_cmpeq_epi8(v, k[kOUmlaut]), _mm256_cmpeq_epi8(v, k[kOGrave]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_blendv_epi8(v, k[kDash], hyphen));
  RunBytes r;
  r.capitals = static_cast<uint32_t>(_mm256_movemask_epi8(caps));
  r.spaces = static_cast<uint32_t>(_mm256_movemask_epi8(blanks));
  r.keeps = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(caps, blanks), stops)));
  r.specials = static_cast<uint32_t>(_mm256_movemask_epi8(specials));
  r.printable = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(text, high), hyphen)));
  return r;
}
#endif

// The kRunAhead bytes at b: their classes, and their copy as printed at
// `to`, which has room for all of them. kAvx2: for the processors that
// have it.
template <bool kAvx2 = false>
inline RunBytes look_ahead(const uint8_t* b, uint8_t* to) {
#if defined(__x86_64__)
  if constexpr (kAvx2) return look32(b, to);
  RunBytes r{};
  look16(b, to, r, 0);
  look16(b + 16, to + 16, r, 16);
  return r;
#else
  RunBytes r{};
  for (int i = 0; i < kRunAhead; ++i) {
    const uint8_t c = b[i];
    const bool capital = c >= 'A' && c <= 'Z';
    r.capitals |= uint32_t{capital} << i;
    r.spaces |= uint32_t{c == ' '} << i;
    r.keeps |= uint32_t{capital || c == ' ' || c == '.'} << i;
    r.specials |= uint32_t{c == kFormFeed || c == kMarker} << i;
    r.printable |= uint32_t{printable(c)} << i;
    to[i] = c == kHyphenByte ? '-' : c;
  }
  return r;
#endif
}

struct RunDecision {
  enum class What : uint8_t {
    Open,     // left to the bytes one by one: a form feed or a marker first, a
              // counted space that runs the count out, or no end in sight
    Heading,  // the fourth capital is at `at`
    Over,     // the byte at `at` ends the run
  };
  What what;
  uint8_t at;
  uint8_t spaces;  // spaces still to count once the bytes before `at` are passed
};

// The run that begins with the capital b[0], from the classes of its first
// bytes. spaces: the spaces still to count before the extra line (0: none
// are counted).
template <bool kPopcnt = false>
inline RunDecision decide_run(const RunBytes& r, uint8_t spaces) {
  constexpr RunDecision kOpen{RunDecision::What::Open, 0, 0};
  // The first byte that is neither a capital, a space nor a full stop.
  const int end = __builtin_ctzll(~uint64_t{r.keeps});
  uint64_t fourth = r.capitals;
  for (int i = 1; i < kCapsForHeading; ++i) fourth &= fourth - 1;
  const int four = __builtin_ctzll(fourth | uint64_t{1} << kRunAhead);
  RunDecision d{RunDecision::What::Heading, static_cast<uint8_t>(four), spaces};
  if (four >= end) {
    // A form feed or a marker goes on the bytes one by one.
    if (end == kRunAhead || (r.specials >> end & 1)) return kOpen;
    d = {RunDecision::What::Over, static_cast<uint8_t>(end), spaces};
  }
  if (spaces > 0) {
    // The closing steps of the bytes before `at` count their spaces; the
    // one that brings the count to 0 makes a move of its own.
    const int n = count_bits<kPopcnt>(r.spaces & ((uint32_t{1} << d.at) - 1));
    if (n >= spaces) return kOpen;
    d.spaces = static_cast<uint8_t>(spaces - n);
  }
  return d;
}
