// The title line: its caption with the date, the product beside it, and
// the day names of the program's own calendar.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "applib/app.h"
#include "headscan/messages.h"
#include "platform/scripted.h"

namespace {

// Checks the title bar that draw_title_line puts on a row and the date text that format_date_text
// builds for it. The date comes from the scripted machine's clock, which a test sets before the
// call. Its text is left in the line editor's buffer, where line_text reads it as a
// zero-terminated string, so drawing a dated title overwrites what that buffer held.
std::string line_text(const App& app) { return reinterpret_cast<const char*>(app.keyboard.line_buffer.text); }

struct TitleLine : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
  void SetUp() override { install_messages(app); }
  void expect_highlighted_row(int row) {
    for (int c = 0; c < pc::kCols; ++c) EXPECT_EQ(m.attr_at(row, c), kAttrHighlight) << row << "," << c;
  }
};

TEST_F(TitleLine, HomeCaptionCarriesTheDate) {
  m.set_date({1993, 1, 5, 2});
  draw_title_line(app, kHomeCaption, 0);
  // The row adds up to 80 columns: a space and the caption take 10, 25 blanks bring the date to
  // column 35, and the product text fills the last 14.
  EXPECT_EQ(m.row_text(0), " Home Base" + std::string(25, ' ') + "TUE JAN 5" + std::string(22, ' ') +
                               "Tollbrook E.5 ");
  expect_highlighted_row(0);
  EXPECT_EQ(line_text(app), "TUE JAN 5");  // built in the line editor's buffer
}

TEST_F(TitleLine, TheDateGoesToTheTopRowWhateverTheBarsRow) {
  m.set_date({2024, 12, 31, 2});
  draw_title_line(app, kHomeCaption, 7);
  EXPECT_EQ(m.row_text(7), " Home Base" + std::string(56, ' ') + "Tollbrook E.5 ");
  // The bar is on row 7, yet the date still lands at column 35 of row 0.
  EXPECT_EQ(m.row_text(0, 35, 11), "TUE DEC 31 ");
  expect_highlighted_row(7);
}

TEST_F(TitleLine, ALookAlikeCaptionGetsNoDate) {
  // A separate array with the same characters: the date depends on the caption's address, not its
  // text, so callers must pass kHomeCaption itself.
  const char look_alike[] = "Home Base";
  ASSERT_STREQ(look_alike, kHomeCaption);
  draw_title_line(app, look_alike, 0);
  EXPECT_EQ(m.row_text(0), " Home Base" + std::string(56, ' ') + "Tollbrook E.5 ");
  EXPECT_EQ(line_text(app), "");
}

TEST_F(TitleLine, ALongestCaptionLeavesOneSpaceBeforeTheProduct) {
  // 64 is the limit because a leading space, the caption, one space and the 14 product columns
  // make 80.
  const std::string caption(64, 'C');
  set_position(app, screen_pos(3, 0));
  draw_title_line(app, caption.c_str(), 3);
  EXPECT_EQ(m.row_text(3), " " + caption + " Tollbrook E.5 ");
  expect_highlighted_row(3);
  EXPECT_EQ(m.row_text(2), std::string(80, ' '));
  EXPECT_EQ(m.row_text(4), std::string(80, ' '));
}

TEST(DateText, DayNamesFromTheProgramsOwnCalendar) {
  struct Case {
    pc::DosDate date;
    const char* text;
    // February's length as the call leaves it in the month table. It follows the year, not the
    // month, so 1 March 2000 also expects 29.
    uint16_t february;
  };
  // DOS's own weekday (last field) is deliberately wrong: it is not used.
  const Case cases[] = {
      {{1987, 1, 1, 0}, "THU JAN 1", 28},
      {{2000, 2, 29, 0}, "TUE FEB 29", 29},
      {{2000, 3, 1, 0}, "WED MAR 1", 29},
      {{2024, 12, 31, 0}, "TUE DEC 31", 29},
      {{1993, 1, 15, 0}, "FRI JAN 15", 28},
      {{1988, 3, 1, 0}, "TUE MAR 1", 29},
      {{2099, 12, 31, 0}, "THU DEC 31", 28},
      // Before 1987 the calendar counts back.
      {{1986, 12, 31, 0}, "WED DEC 31", 28},
      {{1984, 2, 29, 0}, "WED FEB 29", 29},
      {{1980, 1, 1, 0}, "TUE JAN 1", 29},
  };
  for (const Case& c : cases) {
    pc::ScriptedMachine m;
    m.set_date(c.date);
    App app(m);
    // Filling the buffer with a marker first shows that the call writes its own terminator;
    // without one, the text would run on into the x's.
    std::memset(app.keyboard.line_buffer.text, 'x', kLineTextBytes);
    format_date_text(app);
    EXPECT_EQ(line_text(app), c.text) << c.date.year << "-" << int(c.date.month) << "-" << int(c.date.day);
    EXPECT_EQ(app.title.month_lengths[1], c.february) << c.date.year;
  }
}

}  // namespace
