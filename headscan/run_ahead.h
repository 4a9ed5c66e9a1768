// A run of capitals opened at a capital, decided from the sixteen bytes
// that begin it: most runs end, or reach their fourth capital, within them.
// What the bytes one by one would do is then done at once.
#pragma once

#include <cstdint>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "headscan/heading_bytes.h"

constexpr int kRunAhead = 16;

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

// The run that begins with the capital b[0]; reads kRunAhead bytes. spaces:
// the spaces still to count before the extra line (0: none are counted).
inline RunDecision decide_run(const uint8_t* b, uint8_t spaces) {
  uint32_t capitals = 0, counted = 0, keeps = 0;  // bit i for b[i]
#if defined(__x86_64__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  // 'A'..'Z' moved to the bottom of the signed range: one compare finds them.
  const __m128i caps = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - 'A'))),
                                      _mm_set1_epi8(static_cast<char>(-128 + 26)));
  const __m128i blanks = _mm_cmpeq_epi8(v, _mm_set1_epi8(' '));
  capitals = static_cast<uint32_t>(_mm_movemask_epi8(caps));
  counted = static_cast<uint32_t>(_mm_movemask_epi8(blanks));
  keeps = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(caps, blanks), _mm_cmpeq_epi8(v, _mm_set1_epi8('.')))));
#else
  for (int i = 0; i < kRunAhead; ++i) {
    const bool capital = b[i] >= 'A' && b[i] <= 'Z';
    capitals |= uint32_t{capital} << i;
    counted |= uint32_t{b[i] == ' '} << i;
    keeps |= uint32_t{capital || b[i] == ' ' || b[i] == '.'} << i;
  }
#endif
  constexpr RunDecision kOpen{RunDecision::What::Open, 0, 0};
  // The first byte that is neither a capital, a space nor a full stop.
  const int end = __builtin_ctz(~keeps | uint32_t{1} << kRunAhead);
  uint32_t fourth = capitals;
  for (int i = 1; i < kCapsForHeading; ++i) fourth &= fourth - 1;
  const int at = fourth != 0 && __builtin_ctz(fourth) < end ? __builtin_ctz(fourth) : end;
  const RunDecision::What what = at < end                                   ? RunDecision::What::Heading
                                 : end == kRunAhead                         ? RunDecision::What::Open
                                 : b[end] == kFormFeed || b[end] == kMarker ? RunDecision::What::Open
                                                                            : RunDecision::What::Over;
  if (what == RunDecision::What::Open) return kOpen;
  if (spaces > 0) {
    // The closing steps of the bytes before `at` count their spaces; the
    // one that brings the count to 0 makes a move of its own.
    for (uint32_t c = counted & ((uint32_t{1} << at) - 1); c != 0; c &= c - 1)
      if (--spaces == 0) return kOpen;
  }
  return {what, static_cast<uint8_t>(at), spaces};
}
