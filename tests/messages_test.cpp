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

// Output that lands on the box, frame included, makes it count as not
// shown: the next call draws it whole, though its group and lines are the
// ones it showed. Output beside the box leaves it counted as shown.
TEST_F(MessageBox, OutputOverTheBoxMakesTheNextCallDrawItWhole) {
  const struct {
    const char* what;
    std::function<void(App&)> write;
    bool over_box;
  } cases[] = {
      {"the screen cleared", [](App& a) { clear_screen(a); }, true},
      {"a window scrolled over a corner", [](App& a) { scroll_window(a, screen_pos(10, 0), screen_pos(19, 37), 1); },
       true},
      {"text run into its left edge",
       [](App& a) {
         set_position(a, screen_pos(22, 30));
         print_text(a, "0123456789");
       },
       true},
      {"a highlighted character inside", [](App& a) {
         set_position(a, screen_pos(21, 60));
         put_char_highlighted(a, 'H', screen_pos(21, 60));
       }, true},
      {"a box drawn across it", [](App& a) { draw_box(a, screen_pos(15, 20), screen_pos(20, 40)); }, true},
      {"a line feed on the last row scrolls the screen",
       [](App& a) {
         set_position(a, screen_pos(24, 0));
         put_char(a, '\n');
       },
       true},
      {"typing into a field inside", [](App& a) {
         static_cast<pc::ScriptedMachine&>(a.pc).push_text("e\r");
         read_line(a, 5, screen_pos(23, 70));
       }, true},
      {"text just left of the frame",
       [](App& a) {
         set_position(a, screen_pos(22, 20));
         print_text(a, "0123456789ABCDEF#");
       },
       false},
      {"a window above it", [](App& a) { scroll_window(a, screen_pos(0, 0), screen_pos(18, 79), 0); }, false},
      {"text sent to the printer", [](App& a) {
         a.output.route = OutputRoute::Printer;
         a.output.printer_line = 1;
         set_position(a, screen_pos(22, 40));
         print_text(a, "paper");
         a.output.route = OutputRoute::Screen;
       }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_screen(app);
    app.messages.shown_group = 0;
    show_message(app, 1, 0x0C);
    c.write(app);
    // A mark on the frame, straight into the text buffer: the library never
    // hears of it, so only a box drawn again covers it.
    m.set_cursor(19, 50);
    m.write_char_attr('#', kAttrNormal, 1);
    show_message(app, 1, 0x0C);
    EXPECT_EQ(m.char_at(19, 50), c.over_box ? 0xCD : '#');
    EXPECT_EQ(inside(22), padded("Unable to Open File"));
    EXPECT_EQ(inside(23), padded("Press ENTER To Continue"));
  }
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
