/*
 * Turns outside text into a printable form, consuming one byte or one whole letter per step; the
 * line variant applies the same conversion between line feeds.
 */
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
    } else if (const size_t n = utf8_letter_length(text, i); n > 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      // Only one byte is consumed, so the next is judged afresh: C3 41 becomes \xC3 followed by A.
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
    // Skips the line feed; after an unterminated last line this passes the size and ends the loop.
    at = end + 1;
  }
  return out;
}

}  // namespace pc
