// The screen: the video adapter or the multitasker's buffer, the stream
// path at the cursor and to the printer, the cell path, boxes, numbers.
#include <gtest/gtest.h>

#include <string>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

// Drives the library's screen calls on a scripted machine and reads back the characters,
// attributes, cursor and printed bytes they leave. Each test builds its own machine and App, so no
// state passes between tests. Where it matters that cells stay untouched, a test first paints them
// with a marker or a second attribute. The video mode override lets detection be tried on a
// monochrome adapter, where the buffer segment is 0xB000 instead of 0xB800.
struct MonoMachine : pc::ScriptedMachine {
  uint8_t video_mode() override { return 7; }
};

// Paints a rectangle with a marker so that untouched cells can be told apart.
void paint(pc::Machine& m, int top, int left, int bottom, int right, uint8_t c, uint8_t attr) {
  // Both ends of the rectangle are inclusive, hence the + 1 in the run length. The cursor is moved
  // for each row and not put back, so a test that checks the cursor must set it after painting.
  for (int r = top; r <= bottom; ++r) {
    m.set_cursor(static_cast<uint8_t>(r), static_cast<uint8_t>(left));
    m.write_char_attr(c, attr, static_cast<uint16_t>(right - left + 1));
  }
}

TEST(DetectVideo, WithoutMultitaskerTakesTheAdapterAndSaysNothing) {
  pc::ScriptedMachine colour;
  App a(colour);
  detect_video(a);
  EXPECT_EQ(a.screen.video_segment, 0xB800);
  EXPECT_EQ(colour.key_waits(), 0);
  EXPECT_EQ(colour.row_text(9), std::string(80, ' '));

  MonoMachine mono;
  App b(mono);
  detect_video(b);
  EXPECT_EQ(b.screen.video_segment, 0xB000);
  EXPECT_EQ(mono.key_waits(), 0);
}

TEST(DetectVideo, MultitaskerBufferIsReportedAndWaitsForAKey) {
  pc::ScriptedMachine m;
  m.set_multitasker_segment(0x2E00);
  // Detection stops for a key once it has reported the multitasker's buffer, so the key has to be
  // queued before the call.
  m.push_key(pc::keys::kEsc);
  App app(m);
  detect_video(app);
  EXPECT_EQ(app.screen.video_segment, 0x2E00);
  // The segment is printed in decimal: 0x2E00 is 11776. The message starts at column 10 of row 9,
  // and the ten columns before it stay blank.
  EXPECT_EQ(m.row_text(9, 10, 14), "Video at 11776");
  EXPECT_EQ(m.row_text(9, 0, 10), std::string(10, ' '));
  EXPECT_EQ(m.key_waits(), 1);
  EXPECT_EQ(m.keys_left(), 0u);
  // Boxes then go to the shadow buffer.
  draw_box(app, screen_pos(0, 1), screen_pos(2, 5));
  // The left column passed to draw_box is the first one inside the frame, so a box given column 1
  // has its corner at column 0.
  EXPECT_EQ(m.char_at(0, 0), 0xC9);
}

TEST(StreamPath, WritesAtTheCursorKeepingEachCellsAttribute) {
  pc::ScriptedMachine m;
  App app(m);
  // The row is highlighted beforehand because blank cells otherwise have the normal attribute, and
  // a call that wrote its own attribute would go unnoticed.
  paint(m, 3, 0, 3, 79, ' ', kAttrHighlight);
  set_position(app, screen_pos(3, 70));
  print_text(app, "Bar");
  EXPECT_EQ(m.row_text(3, 70, 3), "Bar");
  for (int c = 70; c < 73; ++c) EXPECT_EQ(m.attr_at(3, c), kAttrHighlight);
  EXPECT_EQ(m.cursor_row(), 3);
  EXPECT_EQ(m.cursor_col(), 73);

  // Any route but 1 is the screen.
  app.output.route = static_cast<OutputRoute>(2);
  put_char(app, 'x');
  EXPECT_EQ(m.char_at(3, 73), 'x');
  EXPECT_EQ(m.attr_at(5, 5), kAttrNormal);
}

TEST(StreamPath, RouteOneSendsTextNumbersAndMovesToThePrinter) {
  pc::ScriptedMachine m;
  App app(m);
  m.set_cursor(4, 4);
  // Taken after the cursor is placed and before the route changes, to show that nothing sent to
  // the printer also reaches the screen.
  const std::string screen = m.screen_text();
  app.output.route = OutputRoute::Printer;
  set_position(app, screen_pos(1, 20));
  print_text(app, "Doc");
  print_number(app, -42);
  const std::string sent(m.printed().begin(), m.printed().end());
  // Moving from the fresh App's printer line to row 1 takes one CR LF; the column then follows as
  // an escape sequence, and the text and number come after it with nothing between.
  EXPECT_EQ(sent, "\r\n\x1b&a20CDoc-42");
  EXPECT_EQ(m.screen_text(), screen);
  EXPECT_EQ(m.cursor_row(), 4);
  EXPECT_EQ(m.cursor_col(), 4);
}

TEST(StreamPath, PrintStringWalksABlockOfConsecutiveStrings) {
  pc::ScriptedMachine m;
  App app(m);
  // Three strings lie back to back: "One" at offset 0, an empty one at 4 and "Three" at 5. The
  // returned pointer is just past the terminator, so passing it on walks the block, and the empty
  // string still advances by one.
  static const char block[] = "One\0\0Three";
  const char* p = print_string(app, block);
  EXPECT_EQ(p, block + 4);
  p = print_string(app, p);
  EXPECT_EQ(p, block + 5);
  print_string(app, p);
  EXPECT_EQ(m.row_text(0, 0, 9), "OneThree ");
}

TEST(CellPath, ScrollWindowBlanksWithNormalAttributeAndLeavesTheCursor) {
  pc::ScriptedMachine m;
  App app(m);
  paint(m, 0, 0, 24, 79, '#', kAttrHighlight);
  m.set_cursor(7, 7);
  // One row, one line: the stretch of the row that a field occupies.
  scroll_window(app, screen_pos(4, 10), screen_pos(4, 14), 1);
  // Columns 8 to 16 are read: two markers, the five blanked cells 10 to 14, then two markers
  // again. Both window corners are therefore inclusive.
  EXPECT_EQ(m.row_text(4, 8, 9), "##     ##");
  EXPECT_EQ(m.attr_at(4, 10), kAttrNormal);
  EXPECT_EQ(m.attr_at(4, 15), kAttrHighlight);
  EXPECT_EQ(m.row_text(3, 10, 5), "#####");
  EXPECT_EQ(m.row_text(5, 10, 5), "#####");

  // A line count of 0 blanks the whole window, here columns 0 to 3 of three rows.
  scroll_window(app, screen_pos(10, 0), screen_pos(12, 3), 0);
  for (int r = 10; r <= 12; ++r) EXPECT_EQ(m.row_text(r, 0, 5), "    #");
  EXPECT_EQ(m.row_text(13, 0, 1), "#");

  clear_screen(app);
  std::string blank;
  for (int r = 0; r < 25; ++r) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(m.screen_text(), blank);
  EXPECT_EQ(m.attr_at(24, 79), kAttrNormal);
  EXPECT_EQ(m.cursor_row(), 7);
  EXPECT_EQ(m.cursor_col(), 7);
}

TEST(CellPath, HighlightedTextAdvancesThePositionWithoutWrap) {
  pc::ScriptedMachine m;
  App app(m);
  static const char text[] = "Go";
  // Column 78 leaves room for exactly two characters, so the position after "Go" falls just past
  // the row's end.
  set_position(app, screen_pos(2, 78));
  const HighlightedEnd end = print_highlighted(app, text, screen_pos(2, 78));
  // The position becomes column 80 of the same row, not column 0 of the next, and the cursor ends
  // there too. A caller going on from here has to set a new position itself.
  EXPECT_EQ(end.pos, screen_pos(2, 80));
  EXPECT_EQ(end.next, text + 3);
  EXPECT_EQ(m.row_text(2, 78, 2), "Go");
  EXPECT_EQ(m.attr_at(2, 78), kAttrHighlight);
  EXPECT_EQ(m.attr_at(2, 79), kAttrHighlight);
  EXPECT_EQ(m.char_at(3, 0), ' ');
  EXPECT_EQ(m.cursor_col(), 80);

  static const char empty[] = "";
  set_position(app, screen_pos(5, 5));
  const HighlightedEnd none = print_highlighted(app, empty, screen_pos(5, 5));
  EXPECT_EQ(none.pos, screen_pos(5, 5));
  // With an empty string the position stays and no cell is written, but the pointer still steps
  // over the terminator.
  EXPECT_EQ(none.next, empty + 1);
  EXPECT_EQ(m.attr_at(5, 5), kAttrNormal);
}

TEST(DrawBox, FrameStandsOneColumnLeftOfTheInteriorWhichStaysUntouched) {
  pc::ScriptedMachine m;
  App app(m);
  detect_video(app);
  paint(m, 18, 30, 24, 79, '.', kAttrHighlight);
  m.set_cursor(1, 2);
  // The two corners are not treated alike: the left edge is drawn at column 37, one before the
  // column given, while the right edge is drawn at column 79 as given. The interior is thus
  // columns 38 to 78, 41 cells wide.
  draw_box(app, screen_pos(19, 38), screen_pos(24, 79));
  EXPECT_EQ(m.char_at(19, 37), 0xC9);
  EXPECT_EQ(m.char_at(19, 79), 0xBB);
  EXPECT_EQ(m.char_at(24, 37), 0xC8);
  EXPECT_EQ(m.char_at(24, 79), 0xBC);
  for (int c = 38; c <= 78; ++c) {
    EXPECT_EQ(m.char_at(19, c), 0xCD);
    EXPECT_EQ(m.char_at(24, c), 0xCD);
  }
  for (int r = 20; r <= 23; ++r) {
    EXPECT_EQ(m.char_at(r, 37), 0xBA);
    EXPECT_EQ(m.char_at(r, 79), 0xBA);
    EXPECT_EQ(m.attr_at(r, 37), kAttrNormal);
    EXPECT_EQ(m.row_text(r, 38, 41), std::string(41, '.'));
    // The interior keeps the painted attribute as well as the dots, so the box can go round
    // existing text without disturbing it.
    EXPECT_EQ(m.attr_at(r, 38), kAttrHighlight);
    EXPECT_EQ(m.char_at(r, 36), '.');
  }
  EXPECT_EQ(m.row_text(18, 37, 43), std::string(43, '.'));
  EXPECT_EQ(m.attr_at(24, 79), kAttrNormal);
  EXPECT_EQ(m.cursor_row(), 1);
  EXPECT_EQ(m.cursor_col(), 2);
}

// A stop before the screen has been looked for (while the basic files
// load) still shows its frame: the adapter's buffer is the screen.
TEST(DrawBox, BeforeTheBufferIsFoundDrawsOnTheAdaptersScreen) {
  pc::ScriptedMachine m;
  App app(m);
  // Makes sure the case really starts with no buffer found; a segment of 0 is what draw_box has to
  // cope with here.
  ASSERT_EQ(app.screen.video_segment, 0);
  draw_box(app, screen_pos(0, 1), screen_pos(5, 10));
  EXPECT_EQ(m.char_at(0, 0), 0xC9);
  EXPECT_EQ(m.char_at(5, 10), 0xBC);
  EXPECT_EQ(app.screen.video_segment, 0);  // the search itself is still to come
}

TEST(PrintNumber, SignedDecimalWithoutFill) {
  // The argument is signed 32-bit: 0xFFFF stays 65535, while all 32 bits set prints as -1. The
  // lowest value is the awkward one, since its magnitude 2147483648 has no positive int32_t.
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {0xB800, "47104"},
      {0xFFFF, "65535"},
      {2147483647, "2147483647"},
      {static_cast<int32_t>(0xFFFFFFFFu), "-1"},
      {static_cast<int32_t>(0x80000000u), "-2147483648"},
      {-305, "-305"},
      {1000000000, "1000000000"},
  };
  for (const auto& c : cases) {
    pc::ScriptedMachine m;
    App app(m);
    set_position(app, screen_pos(4, 2));
    print_number(app, c.value);
    const std::string text = c.text;
    // One column more than the text is read, so a trailing digit or fill character would fail the
    // comparison.
    EXPECT_EQ(m.row_text(4, 2, static_cast<int>(text.size()) + 1), text + " ") << c.value;
    EXPECT_EQ(m.cursor_col(), 2 + text.size()) << c.value;
  }
}

}  // namespace
