#include "tools/pclview.h"

#include <gtest/gtest.h>

#include <string>

#include "applib/app.h"
#include "platform/scripted.h"

namespace {

using pclview::pcl_to_text;

TEST(PclView, AHeadingPageAsThePrinterLaysItOut) {
  // What the heading printer sends for one document: the name on line 2 at
  // column 20, headings from line 3 at column 5, an empty line between two
  // far-apart headings, a form feed.
  const std::string page =
      "\r\n\x1b&a20CREPORT.TXT"
      "\r\n\x1b&a5CAnnual Report"
      "\r\n\r\n\x1b&a5CRESULTS \xa9 1993\x94"
      "\f";
  EXPECT_EQ(pcl_to_text(page),
            "---- page 1 ----\n"
            "\n"
            "                    REPORT.TXT\n"
            "     Annual Report\n"
            "\n"
            "     RESULTS ⌐ 1993ö\n");
}

TEST(PclView, PagesAreSeparatedAndAnEmptyTailIsNoPage) {
  EXPECT_EQ(pcl_to_text(""), "");
  EXPECT_EQ(pcl_to_text("ONE\fTWO\f"), "---- page 1 ----\nONE\n---- page 2 ----\nTWO\n");
  EXPECT_EQ(pcl_to_text("\f\f"), "---- page 1 ----\n---- page 2 ----\n");
  EXPECT_EQ(pcl_to_text("UNENDED"), "---- page 1 ----\nUNENDED\n");
}

TEST(PclView, UnderlineControlsOfEveryFamilyAreMarked) {
  struct Case {
    std::string on, off;
  };
  const Case cases[] = {
      {"\x1b&d0D", "\x1b&d@"},
      {std::string("\x1b-\x01", 3), std::string("\x1b-\x00", 3)},
      {"\x1b-1", "\x1b-0"},
      {"\x1b" "C", "\x1b" "D"},
  };
  for (const Case& c : cases) {
    const std::string s = "Name: " + c.on + "Report" + c.off + " end\f";
    EXPECT_EQ(pcl_to_text(s), "---- page 1 ----\nName: Report end\n      ^^^^^^\n") << c.on;
  }
}

TEST(PclView, ColumnMovesAndOtherEscapes) {
  // Absolute, relative and combined moves; overprinting after CR; a reset,
  // a font selection and a raster transfer with its data are skipped.
  const std::string s =
      "\x1b" "E\x1b(8U\x1b&a10CX\x1b&a+2CY\x1b&a-6CZ\rA"
      "\x1b*b3WABC"
      "\x1b&a0c1RB\x1b&a99999CQ\f";
  const std::string text = pcl_to_text(s);
  const std::string line2 = "B" + std::string(static_cast<size_t>(pclview::kMaxColumn) - 1, ' ') + "Q\n";
  EXPECT_EQ(text, "---- page 1 ----\nA       Z X  Y\n" + line2);
}

TEST(PclView, ShowsWhatThePrinterOperationsSend) {
  pc::ScriptedMachine m;
  App app(m);
  app.printer.printer_family = kFamilyPcl;
  app.output.route = OutputRoute::Printer;
  app.output.printer_line = 1;
  set_position(app, screen_pos(2, 20));
  print_text(app, "MINUTES.DOC");
  printer_underline_on(app, screen_pos(3, 5));
  print_text(app, "Agenda");
  printer_underline_off(app);
  set_position(app, screen_pos(1, 0));  // higher up: stays on line 3
  print_text(app, " item");
  printer_put_char(app, 0x0C);
  app.output.printer_line = 1;
  set_position(app, screen_pos(3, 5));
  printer_print_text(app, "No Headings");
  printer_put_char(app, 0x0C);
  EXPECT_EQ(pcl_to_text(std::string(m.printed().begin(), m.printed().end())),
            "---- page 1 ----\n"
            "\n"
            "                    MINUTES.DOC\n"
            "     Agenda item\n"
            "     ^^^^^^\n"
            "---- page 2 ----\n"
            "\n"
            "\n"
            "     No Headings\n");
}

}  // namespace
