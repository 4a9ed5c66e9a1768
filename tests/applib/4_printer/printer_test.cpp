// The printer's end of the output and the printer level: moves on paper in
// PCL columns, the stream path by the route, the busy line before each
// byte, each family's underline.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

std::string printed(const pc::ScriptedMachine& m) { return {m.printed().begin(), m.printed().end()}; }

struct Printer : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
};

TEST_F(Printer, MovesOnPaper) {
  struct Case {
    uint8_t from_line;
    ScreenPos to;
    std::string sent;
    uint8_t line_after;
  };
  const Case cases[] = {
      {1, screen_pos(2, 20), "\r\n\x1b&a20C", 2},
      {3, screen_pos(1, 5), "", 3},  // higher up: nothing at all
      {4, screen_pos(4, 0), "\x1b&a0C", 4},
      {1, screen_pos(5, 5), "\r\n\r\n\r\n\r\n\x1b&a5C", 5},
      {0, screen_pos(1, 255), "\r\n\x1b&a255C", 1},
      {7, screen_pos(7, 100), "\x1b&a100C", 7},
  };
  for (const Case& c : cases) {
    pc::ScriptedMachine fresh;
    App a(fresh);
    a.output.route = OutputRoute::Printer;
    a.output.printer_line = c.from_line;
    set_position(a, c.to);
    EXPECT_EQ(printed(fresh), c.sent) << int(c.from_line) << " -> " << std::hex << c.to;
    EXPECT_EQ(a.output.printer_line, c.line_after);
    EXPECT_EQ(fresh.cursor_row(), 0);  // the screen cursor stays put
    EXPECT_EQ(fresh.cursor_col(), 0);
  }
}

TEST_F(Printer, TheMoveUsesPclColumnsWhateverTheFamily) {
  app.output.route = OutputRoute::Printer;
  app.printer.printer_family = kFamilyEscP;
  app.output.printer_line = 1;
  printer_move(app, screen_pos(1, 12));
  EXPECT_EQ(printed(m), "\x1b&a12C");
}

TEST_F(Printer, TheStreamPathFollowsTheRoute) {
  app.output.printer_line = 1;
  app.output.route = OutputRoute::Printer;
  set_position(app, screen_pos(2, 20));
  print_text(app, "REPORT.TXT");
  print_number(app, -42);
  put_char(app, 'x');
  app.output.route = OutputRoute::Screen;
  put_char(app, 'S');
  EXPECT_EQ(printed(m), "\r\n\x1b&a20CREPORT.TXT-42x");
  EXPECT_EQ(m.row_text(0, 0, 2), "S ");
}

TEST_F(Printer, DirectOutputIgnoresTheRouteAndWaitsWhileBusy) {
  m.set_printer_busy_polls(3);
  ASSERT_EQ(app.output.route, OutputRoute::Screen);
  printer_print_text(app, "No Headings");
  printer_put_char(app, 0x0C);
  EXPECT_EQ(printed(m), "No Headings\f");
  EXPECT_EQ(m.row_text(0), std::string(80, ' '));
  // All three busy answers were sat out before the first byte.
  EXPECT_EQ(m.printer_status() & pc::kPrinterNotBusy, pc::kPrinterNotBusy);
}

TEST_F(Printer, EachByteOfARunWaitsForTheBusyLine) {
  // Texts and moves go to the machine as runs; a printer with a busy line
  // still has its status read before every byte, as one byte at a time.
  m.set_printer_busy_polls(3);
  app.output.printer_line = 1;
  app.output.route = OutputRoute::Printer;
  set_position(app, screen_pos(2, 20));
  print_text(app, "REPORT.TXT");
  printer_print_text(app, "No Headings");
  EXPECT_EQ(printed(m), "\r\n\x1b&a20CREPORT.TXTNo Headings");
  EXPECT_EQ(m.printer_polls(), 3 + static_cast<int>(m.printed().size()));
}

TEST_F(Printer, UnderlineBytesOfEachFamily) {
  struct Case {
    uint8_t family;
    std::string on, off;
  };
  const Case cases[] = {
      {0, "\x1b\x43", "\x1b\x44"},
      {1, "\x1b\x43", "\x1b\x44"},
      {kFamilyPcl, "\r\n\r\n\x1b&a30C\x1b&d0D", "\x1b&d@"},
      {kFamilyEscP, std::string("\x1b\x2d\x01", 3), std::string("\x1b\x2d\x00", 3)},
      {200, "\x1b\x43", "\x1b\x44"},
  };
  for (const Case& c : cases) {
    pc::ScriptedMachine fresh;
    App a(fresh);
    a.printer.printer_family = c.family;
    a.output.printer_line = 1;
    a.output.route = OutputRoute::Printer;
    printer_underline_on(a, screen_pos(3, 30));
    EXPECT_EQ(printed(fresh), c.on) << int(c.family);
    const size_t before = fresh.printed().size();
    a.output.route = OutputRoute::Screen;  // the controls reach the printer all the same
    printer_underline_off(a);
    EXPECT_EQ(std::string(fresh.printed().begin() + static_cast<long>(before), fresh.printed().end()), c.off)
        << int(c.family);
    EXPECT_EQ(a.output.printer_line, c.family == kFamilyPcl ? 3 : 1);
  }
}

TEST_F(Printer, PclUnderlineOnScreenRouteMovesTheCursorNotThePaper) {
  // Only the move follows the route; the control itself goes to the printer.
  app.printer.printer_family = kFamilyPcl;
  printer_underline_on(app, screen_pos(6, 14));
  EXPECT_EQ(printed(m), "\x1b&d0D");
  EXPECT_EQ(m.cursor_row(), 6);
  EXPECT_EQ(m.cursor_col(), 14);
}

}  // namespace
