#include "platform/visible_text.h"

#include <cstdint>

#include "platform/utf8.h"

namespace pc {
namespace {

void escape(std::string& out, uint8_t b) {
  out += "\\x";
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

// The length of the well-formed UTF-8 sequence of a code point from U+00A0
// up at text[i], or 0.
size_t letter_length(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  const Utf8Lead lead = utf8_lead(byte(i));
  const auto n = static_cast<size_t>(lead.length);
  if (n == 0 || i + n > text.size()) return 0;
  char32_t u = lead.bits;
  for (size_t k = 1; k < n; ++k) {
    if (!utf8_continuation(byte(i + k))) return 0;
    u = utf8_add(u, byte(i + k));
  }
  constexpr char32_t kShortest[] = {0, 0, 0xA0, 0x800, 0x10000};  // C1 controls below 0xA0
  if (u < kShortest[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string visible_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == '\\') {
      out += "\\\\";
      ++i;
    } else if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
      ++i;
    } else if (const size_t n = letter_length(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      escape(out, b);
      ++i;
    }
  }
  return out;
}

std::string visible_lines(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    out += visible_text(text.substr(at, end - at));
    if (end < text.size()) out += '\n';
    at = end + 1;
  }
  return out;
}

}  // namespace pc
