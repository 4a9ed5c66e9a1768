// Outside text made safe to show: control bytes and malformed sequences
// escaped, line feeds kept.
#include "platform/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VisibleText, ControlBytesAndMalformedSequencesAreShownEscaped) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"\x1b]0;X\a\x1b[2J", "\\x1B]0;X\\x07\\x1B[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"tab\there\r\n\x7f", "tab\\x09here\\x0D\\x0A\\x7F"},
      {"C:\\DOCS", "C:\\\\DOCS"},
      {"caf\xc3\xa9 \xe2\x95\x94 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe2\x95\x94 \xf0\x9f\x98\x80"},
      // C1 controls in UTF-8 and as raw bytes: CSI, OSC.
      {"\xc2\x9b" "2J", "\\xC2\\x9B2J"},
      {"\x9b" "2J\x9d", "\\x9B2J\\x9D"},
      // Overlong, surrogate, beyond U+10FFFF, cut short.
      {"\xc0\xaf", "\\xC0\\xAF"},
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"\xe2\x95", "\\xE2\\x95"},
  };
  for (const auto& c : cases) EXPECT_EQ(pc::visible_text(c.in), c.out) << c.in;
}

TEST(VisibleText, LinesKeepTheirLineFeeds) {
  EXPECT_EQ(pc::visible_lines("LPT1: one\n\x1b[2Jtwo\n"), "LPT1: one\n\\x1B[2Jtwo\n");
  EXPECT_EQ(pc::visible_lines("no end"), "no end");
  EXPECT_EQ(pc::visible_lines("\n\n"), "\n\n");
}

}  // namespace
