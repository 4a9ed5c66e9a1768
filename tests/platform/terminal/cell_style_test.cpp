#include <gtest/gtest.h>

#include "platform/terminal/cell_style.h"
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

TEST(CellStyle, MapsAttributesOnColourAndMonochromeTerminals) {
  const struct {
    uint8_t attr;
    int colours;
    pc::CellStyle want;
  } kCases[] = {
      // 07h and 70h look the same everywhere: normal and reverse video.
      {0x07, 256, {}},
      {0x07, 0, {}},
      {0x70, 256, {.reverse = true}},
      {0x70, 0, {.reverse = true}},
      {0x0F, 8, {.bold = true}},
      {0x87, 256, {.blink = true}},
      // Colours: PC blue is curses 4, PC brown (6) is curses yellow (3).
      {0x1E, 256, {.fg = 11, .bg = 4}},
      {0x1E, 8, {.bold = true, .fg = 3, .bg = 4}},
      {0x4F, 16, {.fg = 15, .bg = 1}},
      {0x02, 8, {.fg = 2, .bg = 0}},
      // Monochrome: a light background is reverse, 01h underlined.
      {0x1E, 0, {.reverse = true, .bold = true}},
      {0x01, 0, {.underline = true}},
      {0x09, 0, {.bold = true, .underline = true}},
  };
  for (const auto& c : kCases) {
    const pc::CellStyle s = pc::cell_style(c.attr, c.colours);
    SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr) << " colours " << std::dec
                                    << c.colours);
    EXPECT_EQ(s.reverse, c.want.reverse);
    EXPECT_EQ(s.bold, c.want.bold);
    EXPECT_EQ(s.blink, c.want.blink);
    EXPECT_EQ(s.underline, c.want.underline);
    EXPECT_EQ(s.fg, c.want.fg);
    EXPECT_EQ(s.bg, c.want.bg);
  }
}

TEST(CellStyle, StandsInWithAsciiWithoutUnicode) {
  EXPECT_EQ(pc::ascii_stand_in(U'═'), '-');
  EXPECT_EQ(pc::ascii_stand_in(U'║'), '|');
  EXPECT_EQ(pc::ascii_stand_in(U'╔'), '+');
  EXPECT_EQ(pc::ascii_stand_in(U'▒'), '#');
  EXPECT_EQ(pc::ascii_stand_in(U'é'), '?');
  EXPECT_EQ(pc::ascii_stand_in(U'x'), 'x');
}

}  // namespace
