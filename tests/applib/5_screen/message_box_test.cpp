// The message box (show_message) on headscan's message table: which lines
// it writes, frames and blanks, and when a line counts as shown.
#include "headscan/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

const std::string kBlankInside(41, ' ');  // columns 38-78

constexpr uint8_t kMarkAttr = 0x1E;

// Fills the screen with a marker, so that a test sees which cells a call
// wrote or blanked.
void paint_screen(pc::ScriptedMachine& m, uint8_t c) {
  m.set_cursor(0, 0);
  m.write_char_attr(c, kMarkAttr, pc::kRows * pc::kCols);
}

struct MessageBox : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
  void SetUp() override {
    detect_video(app);
    install_messages(app);
  }
  std::string inside(int row) const { return m.row_text(row, 38, 41); }
  bool frame_drawn() const {
    return m.char_at(19, 37) == 0xC9 && m.char_at(19, 79) == 0xBB && m.char_at(24, 37) == 0xC8 &&
           m.char_at(24, 79) == 0xBC && m.char_at(21, 37) == 0xBA && m.char_at(21, 79) == 0xBA;
  }
  std::string padded(const std::string& text) const { return " " + text + std::string(40 - text.size(), ' '); }
};

TEST_F(MessageBox, TheHomeMenuSequence) {
  show_message(app, 1, 0x01);
  EXPECT_TRUE(frame_drawn());
  EXPECT_EQ(inside(20), padded("Press ENTER When Ready"));
  for (int r : {21, 22, 23}) EXPECT_EQ(inside(r), kBlankInside);
  EXPECT_EQ(m.attr_at(20, 39), kAttrNormal);
  EXPECT_EQ(m.cursor_row(), 20);
  EXPECT_EQ(m.cursor_col(), 39 + 22);  // after the last character

  // The same group again: the frame is left alone. A mark on it shows that.
  m.set_cursor(19, 50);
  m.write_char_attr('#', kAttrNormal, 1);
  show_message(app, 1, 0x0C);
  EXPECT_EQ(m.char_at(19, 50), '#');
  EXPECT_EQ(inside(20), kBlankInside);
  EXPECT_EQ(inside(21), kBlankInside);
  EXPECT_EQ(inside(22), padded("Unable to Open File"));
  EXPECT_EQ(inside(23), padded("Press ENTER To Continue"));
  EXPECT_EQ(app.messages.shown_lines, 0x0C);

  // Nothing selected: every shown line goes, the frame stays.
  show_message(app, 1, 0x00);
  for (int r : {20, 21, 22, 23}) EXPECT_EQ(inside(r), kBlankInside);
  EXPECT_EQ(m.char_at(19, 50), '#');
  EXPECT_EQ(m.char_at(24, 79), 0xBC);
}

TEST_F(MessageBox, TheSameCallTwiceChangesNothing) {
  show_message(app, 1, 0x02);
  paint_screen(m, '.');
  m.set_cursor(0, 0);
  show_message(app, 1, 0x02);
  std::string all_dots;
  for (int r = 0; r < pc::kRows; ++r) all_dots += std::string(80, '.') + "\n";
  EXPECT_EQ(m.screen_text(), all_dots);
  EXPECT_EQ(m.attr_at(21, 39), kMarkAttr);
  EXPECT_EQ(m.cursor_row(), 0);
  EXPECT_EQ(m.cursor_col(), 0);
}

TEST_F(MessageBox, SwitchingGroupsRedrawsTheBoxAndBlanksItsInside) {
  show_message(app, 1, 0x0F);
  EXPECT_EQ(inside(21), padded("Enter Number of Files To Scan"));
  paint_screen(m, '.');
  show_message(app, 2, 0x01);
  EXPECT_TRUE(frame_drawn());
  EXPECT_EQ(inside(20), padded("Enter Filename"));
  for (int r : {21, 22, 23}) EXPECT_EQ(inside(r), kBlankInside);
  // The blanked rectangle is rows 19-24 from column 38; column 37 holds the
  // frame and nothing left of it is touched.
  EXPECT_EQ(m.char_at(20, 36), '.');
  EXPECT_EQ(m.char_at(18, 50), '.');
  EXPECT_EQ(m.attr_at(22, 50), kAttrNormal);
  EXPECT_EQ(m.attr_at(20, 36), kMarkAttr);
}

TEST_F(MessageBox, BitsBeyondTheGroupsLastLineAreIgnored) {
  show_message(app, 2, 0xFE);
  EXPECT_EQ(inside(20), kBlankInside);
  EXPECT_EQ(inside(21), padded("Press ENTER To Continue"));
  EXPECT_EQ(inside(22), kBlankInside);
  EXPECT_EQ(inside(23), kBlankInside);
}

TEST_F(MessageBox, ACallerThatBlankedTheScreenGetsTheBoxBack) {
  show_message(app, 1, 0x01);
  clear_screen(app);
  app.messages.shown_group = 0;
  show_message(app, 1, 0x01);
  EXPECT_TRUE(frame_drawn());
  EXPECT_EQ(inside(20), padded("Press ENTER When Ready"));
}

// Output that lands on a shown line's text makes that line count as not
// shown: the next call for the same group writes it again, and draws no
// frame and blanks nothing else. Output anywhere else, the frame included,
// leaves the lines counted as shown.
TEST_F(MessageBox, OutputOverAShownLineHasItWrittenAgainWithoutTheFrame) {
  constexpr uint8_t kLine3 = 0x04, kLine4 = 0x08, kBoth = kLine3 | kLine4;
  const struct {
    const char* what;
    std::function<void(App&)> write;
    uint8_t written_again;
  } cases[] = {
      {"the screen cleared", [](App& a) { clear_screen(a); }, kBoth},
      {"the box blanked", [](App& a) { scroll_window(a, kMessageBoxTopLeft, kMessageBoxBottomRight, 0); }, kBoth},
      {"line 3's stretch blanked", [](App& a) { scroll_window(a, screen_pos(22, 39), screen_pos(22, 78), 1); },
       kLine3},
      {"a window scrolled up across the box",
       [](App& a) { scroll_window(a, screen_pos(18, 30), screen_pos(23, 60), 1); }, kBoth},
      {"a line feed on the last row scrolls the screen",
       [](App& a) {
         set_position(a, screen_pos(24, 0));
         put_char(a, '\n');
       },
       kBoth},
      {"text run onto line 3's first letter",
       [](App& a) {
         set_position(a, screen_pos(22, 30));
         print_text(a, "0123456789");
       },
       kLine3},
      {"a highlighted character on line 4's text",
       [](App& a) {
         set_position(a, screen_pos(23, 45));
         put_char_highlighted(a, 'H', screen_pos(23, 45));
       },
       kLine4},
      {"typing into a field over line 4's text",
       [](App& a) {
         static_cast<pc::ScriptedMachine&>(a.pc).push_text("e\r");
         set_position(a, screen_pos(23, 50));
         read_line(a, 5, screen_pos(23, 50));
       },
       kLine4},
      {"a box whose right edge crosses both texts",
       [](App& a) { draw_box(a, screen_pos(21, 30), screen_pos(24, 45)); }, kBoth},
      {"a box around the texts, its edges clear of them",
       [](App& a) { draw_box(a, screen_pos(20, 30), screen_pos(24, 70)); }, 0},
      {"typing into a field right of the texts",
       [](App& a) {
         static_cast<pc::ScriptedMachine&>(a.pc).push_text("e\r");
         set_position(a, screen_pos(23, 70));
         read_line(a, 5, screen_pos(23, 70));
       },
       0},
      {"a highlighted character on a blank row of the box",
       [](App& a) {
         set_position(a, screen_pos(21, 60));
         put_char_highlighted(a, 'H', screen_pos(21, 60));
       },
       0},
      {"a window scrolled over the frame's corner",
       [](App& a) { scroll_window(a, screen_pos(10, 0), screen_pos(19, 37), 1); }, 0},
      {"text just left of the frame",
       [](App& a) {
         set_position(a, screen_pos(22, 20));
         print_text(a, "0123456789ABCDEF#");
       },
       0},
      {"a window above it", [](App& a) { scroll_window(a, screen_pos(0, 0), screen_pos(18, 79), 0); }, 0},
      {"text sent to the printer",
       [](App& a) {
         a.output.route = OutputRoute::Printer;
         a.output.printer_line = 1;
         set_position(a, screen_pos(22, 40));
         print_text(a, "paper");
         a.output.route = OutputRoute::Screen;
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_screen(app);
    app.messages.shown_group = 0;
    show_message(app, 1, 0x0C);
    c.write(app);
    // Marks straight into the text buffer, which the library never hears
    // of: one on the frame, which only a box drawn again covers, and one at
    // the end of each line's row, which only writing that line again blanks.
    for (const auto& [row, col] : {std::pair{19, 50}, {22, 77}, {23, 77}}) {
      m.set_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(col));
      m.write_char_attr('#', kAttrNormal, 1);
    }
    show_message(app, 1, 0x0C);
    EXPECT_EQ(m.char_at(19, 50), '#');
    EXPECT_EQ(m.char_at(22, 77), c.written_again & kLine3 ? ' ' : '#');
    EXPECT_EQ(m.char_at(23, 77), c.written_again & kLine4 ? ' ' : '#');
    EXPECT_EQ(m.row_text(22, 39, 19), "Unable to Open File");
    EXPECT_EQ(m.row_text(23, 39, 23), "Press ENTER To Continue");
    // The lines are watched afresh: the same call again writes nothing.
    m.set_cursor(22, 77);
    m.write_char_attr('#', kAttrNormal, 1);
    show_message(app, 1, 0x0C);
    EXPECT_EQ(m.char_at(22, 77), '#');
  }
}

// A line that counts as not shown is left alone when it is not asked for,
// as the box does with any line it does not show: a message after the
// screen was cleared blanks nothing but the rows it writes.
TEST_F(MessageBox, AfterAClearALineNotAskedForIsNotBlanked) {
  show_message(app, 1, 0x0C);
  clear_screen(app);
  set_position(app, screen_pos(22, 40));
  print_text(app, "listed");
  show_message(app, 1, 0x01);
  EXPECT_FALSE(frame_drawn());
  EXPECT_EQ(inside(20), padded("Press ENTER When Ready"));
  EXPECT_EQ(m.row_text(22, 40, 6), "listed");
}

TEST_F(MessageBox, WhilePrintingTheMessageStillGoesToTheScreen) {
  app.output.route = OutputRoute::Printer;
  app.output.printer_line = 1;
  show_message(app, 1, 0x0C);
  EXPECT_EQ(inside(22), padded("Unable to Open File"));
  EXPECT_TRUE(m.printed().empty());
  EXPECT_EQ(app.output.route, OutputRoute::Printer);
}

TEST_F(MessageBox, AGroupBeyondTheTableShowsAnEmptyBox) {
  show_message(app, 1, 0x01);
  show_message(app, 3, 0xFF);
  EXPECT_TRUE(frame_drawn());
  for (int r : {20, 21, 22, 23}) EXPECT_EQ(inside(r), kBlankInside);
}

// A table with an eight-line group: lines k and k + 4 share a row.
const uint8_t kEightTable[] =
    "<One\0"
    "<L1\0Line two\0L3\0L4\0L5\0Six\0L7\0L8\0Nine is out of reach\0"
    "\x1A";
const uint8_t kEightPlaces[] = {
    20, 40, 0, 0,                                               // group 1
    20, 39, 0, 0, 21, 39, 0, 0, 22, 39, 0, 0, 23, 39, 0, 0,    // lines 1-4
    20, 39, 0, 0, 21, 39, 0, 0, 22, 39, 0, 0, 23, 39, 0, 0,    // lines 5-8
    22, 60, 0, 0,                                               // line 9
};

TEST_F(MessageBox, LinesSharingARowInAnEightLineGroup) {
  app.messages.table = kEightTable;
  app.messages.places = kEightPlaces;
  show_message(app, 2, 1u << 5);
  EXPECT_EQ(inside(21), padded("Six"));
  // Line 2 replaces line 6 on the shared row and stays.
  show_message(app, 2, 1u << 1);
  EXPECT_EQ(inside(21), padded("Line two"));
  // Line 6 replaces line 2: the row is blanked before the shorter text.
  show_message(app, 2, 1u << 5);
  EXPECT_EQ(inside(21), padded("Six"));
  // The ninth line has no bit and is never written.
  show_message(app, 2, 0xFF);
  EXPECT_EQ(m.row_text(22, 60, 4), "    ");
  EXPECT_EQ(inside(20), padded("L5"));  // written after line 1 on its row
  EXPECT_EQ(inside(21), padded("Line two"));  // line 6, shown already, is not written again
}

}  // namespace
