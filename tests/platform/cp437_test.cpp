// The PC's character set: each byte's glyph (never a control code on the
// terminal), typed characters back to their byte, names as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace {

TEST(Cp437, NoCellByteReachesTheTerminalAsAControlCode) {
  for (int b = 0; b < 256; ++b) {
    const char32_t u = pc::kCp437ToUnicode[b];
    EXPECT_GE(u, 0x20u) << "byte " << b;
    EXPECT_NE(u, 0x7Fu) << "byte " << b;
    EXPECT_FALSE(u >= 0x80 && u < 0xA0) << "byte " << b;  // C1 controls
  }
}

TEST(Cp437, ShowsTheBoxAndControlGlyphs) {
  const struct {
    uint8_t byte;
    char32_t glyph;
  } kGlyphs[] = {
      {0xC9, U'╔'}, {0xBB, U'╗'}, {0xC8, U'╚'}, {0xBC, U'╝'}, {0xCD, U'═'}, {0xBA, U'║'},
      {0xB3, U'│'}, {0xDB, U'█'}, {0x01, U'☺'}, {0x1B, U'←'}, {0x7F, U'⌂'}, {0x82, U'é'},
      {0xE1, U'ß'}, {0x41, U'A'},
  };
  for (const auto& g : kGlyphs) EXPECT_EQ(pc::kCp437ToUnicode[g.byte], g.glyph) << int(g.byte);
}

TEST(Cp437, TypedCharactersFindTheirByteAgain) {
  for (int b = 0x80; b < 0xFF; ++b) EXPECT_EQ(pc::cp437_from_unicode(pc::kCp437ToUnicode[b]), b);
  EXPECT_EQ(pc::cp437_from_unicode(U'€'), -1);
  EXPECT_EQ(pc::cp437_from_unicode(U'A'), -1);  // ASCII is typed as itself
}

// A document's name as a job's name and a PDF's title: UTF-8 whatever its
// bytes, cut between characters.
TEST(Cp437, NamesBecomeUtf8) {
  EXPECT_EQ(pc::as_utf8("ANNUAL.TXT", 255), "ANNUAL.TXT");
  EXPECT_EQ(pc::as_utf8("caf\xc3\xa9 \xe2\x82\xac", 255), "café €");
  EXPECT_EQ(pc::as_utf8("\x82t\xe9.TXT", 255), "étΘ.TXT");  // the PC's é and Θ
  EXPECT_EQ(pc::as_utf8("a\x01\x7f\x1b", 255), "a???");
  EXPECT_EQ(pc::as_utf8("\xed\xa0\x80", 255), "φáÇ");        // a surrogate is no character
  EXPECT_EQ(pc::as_utf8("\xc2\x85", 255), "┬à");             // nor a C1 control
  EXPECT_EQ(pc::as_utf8("ab\xe2\x82\xac", 4), "ab");          // € does not fit in 4 bytes
}

}  // namespace
