// What a PCL printer puts on paper: a stream as sheets (pages, underlines,
// column moves, long pages, pieces of any size) and as text, what the
// printer operations send, and sheets inside a paper's margins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "applib/app.h"
#include "platform/paper/paper_size.h"
#include "platform/paper/pcl_sheets.h"
#include "platform/paper/sheet_text.h"
#include "platform/scripted.h"

namespace {

// The sheets of a whole stream as pclview shows them; Letter by default.
std::string pcl_to_text(std::string_view in, int lines = 60, pc::SheetBreak style = pc::SheetBreak::PageLine) {
  std::string out;
  long number = 0;
  pc::PclSheets sheets(lines, [&](const pc::Sheet& s) { pc::append_sheet_text(out, s, ++number, style); });
  sheets.feed(reinterpret_cast<const uint8_t*>(in.data()), in.size());
  sheets.end();
  return out;
}

TEST(Paper, AHeadingPageAsThePrinterLaysItOut) {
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

TEST(Paper, PagesAreSeparatedAndAnEmptyTailIsNoPage) {
  EXPECT_EQ(pcl_to_text(""), "");
  EXPECT_EQ(pcl_to_text("ONE\fTWO\f"), "---- page 1 ----\nONE\n---- page 2 ----\nTWO\n");
  EXPECT_EQ(pcl_to_text("\f\f"), "---- page 1 ----\n---- page 2 ----\n");
  EXPECT_EQ(pcl_to_text("UNENDED"), "---- page 1 ----\nUNENDED\n");
}

TEST(Paper, UnderlineControlsOfEveryFamilyAreMarked) {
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

TEST(Paper, ColumnMovesAndOtherEscapes) {
  // Absolute, relative and combined moves; overprinting after CR; a reset,
  // a font selection and a raster transfer with its data are skipped.
  const std::string s =
      "\x1b" "E\x1b(8U\x1b&a10CX\x1b&a+2CY\x1b&a-6CZ\rA"
      "\x1b*b3WABC"
      "\x1b&a0c1RB\x1b&a99999CQ\f";
  const std::string text = pcl_to_text(s);
  const std::string line2 = "B" + std::string(static_cast<size_t>(pc::kMaxSheetColumn) - 1, ' ') + "Q\n";
  EXPECT_EQ(text, "---- page 1 ----\nA       Z X  Y\n" + line2);
}

TEST(Paper, APageLongerThanTheSheetGoesOnToTheNext) {
  // On a sheet of 3 lines: the line feed past the last line ejects the
  // sheet; a form feed right after that ejects no empty sheet, one after a
  // further line feed does.
  struct Case {
    const char* stream;
    const char* text;
  };
  const Case cases[] = {
      {"1\r\n2\r\n3\r\n4\r\n5\f", "---- page 1 ----\n1\n2\n3\n---- page 2 ----\n4\n5\n"},
      {"1\r\n2\r\n3\r\n\f", "---- page 1 ----\n1\n2\n3\n"},
      {"1\r\n2\r\n3\r\n\f\f", "---- page 1 ----\n1\n2\n3\n---- page 2 ----\n"},
      {"1\r\n2\r\n3\r\n\n\f", "---- page 1 ----\n1\n2\n3\n---- page 2 ----\n"},
      {"1\r\n2\r\n3\r\n", "---- page 1 ----\n1\n2\n3\n"},
      {"1\r\n2\r\n3\nx", "---- page 1 ----\n1\n2\n3\n---- page 2 ----\n x\n"},  // the column stays
      {"\n\n\n\n", "---- page 1 ----\n---- page 2 ----\n"},
      // Row moves stay on the sheet.
      {"\x1b&a500RB\x1b&a-9RT\f", "---- page 1 ----\n T\n\nB\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(pcl_to_text(c.stream, 3), c.text) << c.stream;
}

TEST(Paper, PiecesOfAnySizeGiveTheSameSheets) {
  // Escape sequences, a transfer's data and an underline cut anywhere.
  const std::string s =
      "\x1b" "E\x1b(8U\x1b&a10CX\x1b&a+2c1RY\x1b*b3WA\fC\x1b&d0DUnder\x1b&d@\x1b-1e\x1b-0\r\n"
      "\x1b&a2.5CZ\x1b*b2w1r2WxyQ\f\x80\xff\xb0";
  const std::string whole = pcl_to_text(s);
  for (size_t cut = 0; cut <= s.size(); ++cut) {
    std::string out;
    long number = 0;
    pc::PclSheets sheets(60, [&](const pc::Sheet& sh) { pc::append_sheet_text(out, sh, ++number, pc::SheetBreak::PageLine); });
    sheets.feed(reinterpret_cast<const uint8_t*>(s.data()), cut);
    sheets.feed(reinterpret_cast<const uint8_t*>(s.data()) + cut, s.size() - cut);
    sheets.end();
    EXPECT_EQ(out, whole) << "cut at " << cut;
  }
  EXPECT_EQ(whole,
            "---- page 1 ----\n"
            "          X\n"
            "             YUndere\n"
            "              ^^^^^^\n"
            "  ZQ\n"
            "---- page 2 ----\n"
            "Ç ░\n");
}

TEST(Paper, FormFeedsInsteadOfPageLines) {
  EXPECT_EQ(pcl_to_text("ONE\fTWO\x1b-1!\x1b-0\f\f", 60, pc::SheetBreak::FormFeed),
            "ONE\n\fTWO!\n   ^\n\f\f");
  EXPECT_EQ(pcl_to_text("", 60, pc::SheetBreak::FormFeed), "");
}

TEST(Paper, ShowsWhatThePrinterOperationsSend) {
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

// Where a sheet stands on its paper: PCL's 60 and 64 lines on the
// machine's Letter and A4, fewer where a printer's margins leave less room;
// never a column or a glyph's reach inside a margin, nor inside a quarter
// inch of the edge.
TEST(Paper, SheetsStayInsideThePrintersMargins) {
  struct Case {
    pc::Paper paper;
    int lines, columns;
    double left, first_baseline;
  } cases[] = {
      {{"letter", 612, 792}, 60, 80, 18, 45.5},
      {{"a4", 595.276, 841.89}, 64, 77, 18, 45.5},
      // The LaserJet driver's margins: a quarter inch across, half an inch down.
      {{"letter", 612, 792, 18, 18, 36, 36}, 59, 80, 18, 47.2},
      {{"a4", 595.276, 841.89, 18, 18, 36, 36}, 63, 77, 18, 47.2},
      {{"wide margins", 612, 792, 72, 36, 72, 72}, 53, 70, 72, 83.2},
  };
  for (const Case& c : cases) {
    const pc::SheetPlace place = pc::sheet_place(c.paper);
    EXPECT_EQ(place.lines, c.lines) << c.paper.name;
    EXPECT_EQ(place.columns, c.columns) << c.paper.name;
    EXPECT_DOUBLE_EQ(place.left, c.left) << c.paper.name;
    EXPECT_DOUBLE_EQ(place.first_baseline, c.first_baseline) << c.paper.name;
    const double top = std::max(c.paper.top, pc::kLeastMargin), bottom = std::max(c.paper.bottom, pc::kLeastMargin);
    const double right = std::max(c.paper.right, pc::kLeastMargin);
    EXPECT_GE(place.first_baseline - pc::kGlyphAscent, top) << c.paper.name;
    EXPECT_LE(place.first_baseline + (place.lines - 1) * pc::kLineHeight + pc::kGlyphDescent, c.paper.height - bottom)
        << c.paper.name;
    EXPECT_LE(place.left + place.columns * pc::kCharacterWidth, c.paper.width - right) << c.paper.name;
  }
}

// A print queue's paper is outside input: sizes and margins that make no
// sheet are not taken.
TEST(Paper, AQueuesPaperMustHoldASheet) {
  EXPECT_TRUE(pc::queue_paper("iso_a4_210x297mm", 595, 842, 18, 18, 36, 36));
  EXPECT_FALSE(pc::queue_paper("none", 0, 842, 0, 0, 0, 0));
  EXPECT_FALSE(pc::queue_paper("huge", 1e9, 842, 0, 0, 0, 0));
  EXPECT_FALSE(pc::queue_paper("negative margin", 595, 842, -1, 0, 0, 0));
  EXPECT_FALSE(pc::queue_paper("all margin", 595, 842, 590, 0, 0, 0));
  EXPECT_FALSE(pc::queue_paper("no line", 595, 40, 0, 0, 0, 0));
  EXPECT_FALSE(pc::queue_paper("nan", 595, 842, std::nan(""), 0, 0, 0));
  const pc::Result<std::optional<pc::Paper>> letter = pc::named_paper("Letter");
  ASSERT_TRUE(letter && *letter);
  EXPECT_EQ((*letter)->width, 612);
  const pc::Result<std::optional<pc::Paper>> none = pc::named_paper("no such paper");
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

}  // namespace
