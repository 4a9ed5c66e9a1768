// How a cell of the text buffer looks on the terminal: its attribute as
// colours or monochrome styles, and ASCII stand-ins without Unicode.
#include <gtest/gtest.h>

#include "platform/terminal/cell_style.h"
#include "platform/cp437.h"

namespace {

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
