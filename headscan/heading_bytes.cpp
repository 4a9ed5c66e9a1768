// The classes of document bytes: letters and text bytes print, everything
// else stops a heading.
#include "headscan/heading_bytes.h"

#include <array>

namespace {

constexpr std::array<TextClass, 256> make_classes() {
  std::array<TextClass, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = TextClass::Stop;
  // Takes in the capitals too, so the letter loops must come after it; 7Bh to 7Eh, the braces, bar
  // and tilde, stay Stop.
  for (int b = 0x20; b <= 0x60; ++b) t[b] = TextClass::Text;
  for (int b = 'A'; b <= 'Z'; ++b) t[b] = TextClass::Letter;
  for (int b = 'a'; b <= 'z'; ++b) t[b] = TextClass::Letter;
  t[kSmallOUmlaut] = TextClass::Letter;
  t[kSmallOGrave] = TextClass::Letter;
  t[kHyphenByte] = TextClass::Text;
  return t;
}

}  // namespace

const std::array<TextClass, 256> kTextClasses = make_classes();

void count_line_feed(HeadingScan& scan, uint8_t b) {
  // Holding at 255 rather than wrapping to 0 keeps the title phase's test for a line feed already
  // seen true.
  if (b == kLineFeed && scan.line_feeds < UINT8_MAX) ++scan.line_feeds;
}

TextClass classify_and_count(HeadingScan& scan, uint8_t b) {
  count_line_feed(scan, b);
  return kTextClasses[b];
}
