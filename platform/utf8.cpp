/*
 * Validates one whole UTF-8 sequence inside a text and encodes single code points, building on the
 * header's lead and continuation helpers.
 */
#include "platform/utf8.h"

namespace pc {

size_t utf8_letter_length(std::string_view text, size_t i) {
  const Utf8Lead lead = utf8_lead(static_cast<uint8_t>(text[i]));
  const auto n = static_cast<size_t>(lead.length);
  // ASCII yields 0 here as well, so callers test for it first.
  if (n == 0 || i + n > text.size()) return 0;
  char32_t u = lead.bits;
  for (size_t k = 1; k < n; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if (!utf8_continuation(b)) return 0;
    u = utf8_add(u, b);
  }
  // Indexed by sequence length, this refuses overlong forms: E0 80 AF folds to 2Fh, below 0x800.
  static constexpr char32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};  // C1 controls are below 0xA0
  if (u < kLeast[n] || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) return 0;
  return n;
}

void append_utf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // U+2500 becomes E2 94 80.
    out += static_cast<char>(0xE0 | ((u >> 12) & 0x0F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

}  // namespace pc
