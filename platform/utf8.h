// UTF-8, the one place the house reads and writes it: a sequence's bytes
// read one at a time (terminal input, key files), a letter found whole in
// outside text (what is shown or titled as it is), and a code point put out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// What a lead byte says of its sequence: its length, 2 to 4 bytes, and the
// code point's bits it carries. Length 0: the byte begins no sequence (ASCII,
// a continuation byte, C0, C1, F5h and above).
struct Utf8Lead {
  int length;
  char32_t bits;
};

constexpr Utf8Lead utf8_lead(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, static_cast<char32_t>(b & 0x1F)};
  if (b >= 0xE0 && b <= 0xEF) return {3, static_cast<char32_t>(b & 0x0F)};
  if (b >= 0xF0 && b <= 0xF4) return {4, static_cast<char32_t>(b & 0x07)};
  return {0, 0};
}

constexpr bool utf8_continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// The code point so far, with the bits of one more continuation byte.
constexpr char32_t utf8_add(char32_t u, uint8_t b) { return u << 6 | static_cast<char32_t>(b & 0x3F); }

// The length of the well-formed UTF-8 sequence at text[i] of a code point
// from U+00A0 up (a letter, never a C1 control), or 0.
size_t utf8_letter_length(std::string_view text, size_t i);

// Appends code point u (below U+10000, as the PC's are) to out in UTF-8.
void append_utf8(std::string& out, char32_t u);

}  // namespace pc
