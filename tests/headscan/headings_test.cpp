// The heading scan over whole documents on drive C: the bytes that reach
// the printer after the document's name line, for each kind of heading,
// for block edges, and for long documents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "applib/app.h"
#include "headscan/document.h"
#include "headscan/heading_bytes.h"
#include "headscan/headscan.h"
#include "headscan/messages.h"
#include "platform/scripted.h"
#include "tests/test_files.h"

namespace {

const std::string kEsc = "\x1B";
const std::string kColumn5 = kEsc + "&a5C";
const std::string kFormFeed = "\f";
// A first line too long for the title phase: its line feed lies past the
// first 100 bytes, so the main scan starts at offset 0.
const std::string kNoTitle = std::string(100, 'x') + "\r\n";

// The printer bytes of a page whose headings are these, each on the next
// line ("" for an empty line in between).
std::string page_of(const std::vector<std::string>& lines) {
  std::string out;
  std::string pending = "\r\n";
  for (const std::string& l : lines) {
    if (l.empty()) {
      out += pending + "\r\n" + kColumn5;  // down past the empty line
      pending = "";
      continue;
    }
    out += pending + kColumn5 + l;
    pending = "\r\n";
  }
  return out + kFormFeed;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const std::string kNoHeadings = "\r\n" + kColumn5 + "No Headings" + kFormFeed;

struct Scan {
  pc::ScriptedMachine m;
  App app{m};
  Headscan hs;
  Scan() {
    install_messages(app);
    reserve_buffers(app, 5);
    take_buffers(app, hs);
  }
  // The bytes printed for the document after its name line, read in blocks
  // of block_size bytes.
  std::string page(const std::string& doc, uint16_t block_size = kScanBlockSize) {
    put_file(m.path_on_c("DOC.TXT"), doc);
    const size_t before = m.printed().size();
    hs.block_size = block_size;
    app.output.printer_line = 2;  // the name is on line 2
    EXPECT_TRUE(print_document_headings(app, hs, "DOC.TXT"));
    EXPECT_EQ(app.output.route, OutputRoute::Screen);
    return std::string(m.printed().begin() + static_cast<long>(before), m.printed().end());
  }
};

struct Case {
  const char* what;
  std::string doc;
  std::string printed;
};

TEST(Headings, EachKindOfHeadingPrintsItsRunOfText) {
  const std::vector<Case> cases = {
      {"empty document", "", kNoHeadings},
      {"title line with CR LF", "Annual Report\r\nthe year in brief\r\n", page_of({"Annual Report"})},
      {"title runs of one line", "Draft: 3\t(old)\r\nbody\r\n", page_of({"Draft: 3", "(old)"})},
      {"bare line feeds: line after line until a tab",
       "Minutes\nof the board\n\tbody text\nnot this\n", page_of({"Minutes", "of the board"})},
      {"line feed at offset 99 starts the title phase", std::string(99, 'a') + "\n\tb",
       page_of({std::string(99, 'a')})},
      {"line feed at offset 100 does not", std::string(100, 'a') + "\n\tb", kNoHeadings},
      {"four capitals", kNoTitle + "the NEWS of the day\r\nmore\r\n", page_of({"NEWS of the day"})},
      {"full stops and spaces inside the run", kNoTitle + "the U.S. AIR force\r\n",
       page_of({"U.S. AIR force"})},
      {"a lower-case letter breaks the run", kNoTitle + "ABc DE\r\n", kNoHeadings},
      {"form feed: the first letter in ten bytes", kNoTitle + "\f  12 Results\r\n", page_of({"Results"})},
      {"form feed without a letter: a marker among its nine is passed, the tenth byte is scanned",
       kNoTitle + "end\f12\x83" "456789\x83" "abc\r\n", page_of({"456789"})},
      {"form feed with nine bytes to the end is passed over", kNoTitle + "\f   Late 1", kNoHeadings},
      {"marker: the run before it, behind its stop bytes", kNoTitle + "Summary\r\n\x83 text\r\n",
       page_of({"Summary"})},
      {"marker held after a heading, honoured again after",
       kNoTitle + "THE END\r\n\x83 tail\x83\r\n", page_of({"THE END", " tail"})},
      {"A9h prints as a hyphen", kNoTitle + "WORLD\xA9WIDE\r\n", page_of({"WORLD-WIDE"})},
      {"A9h prints as a hyphen all along a long heading",
       kNoTitle + "NINETEEN\xA9" "EIGHTY\xA9" "FOUR TO TWENTY\xA9TWENTY\xA9" "FIVE\xA9\r\n",
       page_of({"NINETEEN-EIGHTY-FOUR TO TWENTY-TWENTY-FIVE-"})},
      {"94h and 95h are letters, 7Bh and above stop", kNoTitle + "GOOD\x94\x95x{rest\r\n",
       page_of({"GOOD\x94\x95x"})},
      {"a heading at the end of the block", kNoTitle + "text ABCDEF", page_of({"ABCDEF"})},
      {"a heading longer than what goes to the printer at once",
       kNoTitle + "LONG " + repeated("x\xA9", 15000) + "\r\n", page_of({"LONG " + repeated("x-", 15000)})},
  };
  for (const Case& c : cases) {
    Scan s;
    EXPECT_EQ(s.page(c.doc), c.printed) << c.what;
  }
}

TEST(Headings, FifteenSpacesAfterAHeadingLeaveAnEmptyLine) {
  Scan s;
  const std::string body15 = " a b c d e f g h i j k l m n o ";  // 16 spaces
  EXPECT_EQ(s.page(kNoTitle + "FIRST\r\n" + body15 + "\r\nNEXT ONE\r\n"),
            page_of({"FIRST", "", "NEXT ONE"}));
  const std::string body14 = " a b c d e f g h i j k l m n";  // 14 spaces
  EXPECT_EQ(s.page(kNoTitle + "FIRST\r\n" + body14 + "\r\nNEXT ONE\r\n"), page_of({"FIRST", "NEXT ONE"}));
}

TEST(Headings, TheCountsGoOnOverTheBytesPassedInBulk) {
  const std::string spaces14 = " a b c d e f g h i j k l m n";  // 14 spaces
  const std::vector<Case> cases = {
      // The fifteenth space after a heading inside the next run of capitals:
      // the empty line comes before that heading.
      {"the last counted space inside a run", "FIRST\r\n" + spaces14 + "\r\nA B C D end\r\n",
       page_of({"FIRST", "", "A B C D end"})},
      {"the last counted space right after a run's first capital", "FIRST\r\n" + spaces14 + "\r\nA BCD\r\n",
       page_of({"FIRST", "", "A BCD"})},
      {"the last counted space before a run", "FIRST\r\n" + spaces14 + " ABCD\r\n", page_of({"FIRST", "", "ABCD"})},
      // A heading's end byte and the nine after it hold a marker; the tenth
      // does not.
      {"a marker nine bytes after a heading's end", "THE END\rxxxxxxxx\x83tail\r\n", page_of({"THE END"})},
      {"a marker ten bytes after a heading's end", "THE END\rxxxxxxxxx\x83tail\r\n",
       page_of({"THE END", "xxxxxxxxx"})},
      // A held marker leaves a run of capitals open: its fourth capital
      // prints the run from its first, up to the marker.
      {"a run of capitals over a held marker", "ABCD\rZ\x83YXW\r\n", page_of({"ABCD", "Z"})},
      {"a run of capitals up to a form feed", "the AB\f  DEF\r\n" + std::string(12, 'x'), page_of({"DEF"})},
      {"runs of capitals that end short", "ABc DE, UK and EU, Mr. BBC, Q.E.D, FY 93\r\n", kNoHeadings},
  };
  // Each at every place around the edges of 64 bytes, and with text after
  // it, so that it is looked at in bulk and byte by byte alike.
  Scan s;
  for (const Case& c : cases) {
    for (size_t lead = 0; lead <= 72; ++lead) {
      const std::string doc = kNoTitle + std::string(lead, 'x') + c.doc + std::string(100, 'x');
      EXPECT_EQ(s.page(doc), c.printed) << c.what << ", " << lead << " bytes after the first line";
    }
  }
  // A run that the block's end leaves open goes on in the next block.
  for (size_t lead = 56; lead <= 72; ++lead) {
    const std::string cut = kNoTitle + std::string(lead, 'x') + "AB";
    EXPECT_EQ(s.page(cut + "CD\r\n", static_cast<uint16_t>(cut.size())), page_of({"ABCD"})) << lead;
  }
}

TEST(Headings, RunOfCapitalsAcrossABlockEdgePrintsWhole) {
  // Blocks of 16 bytes: "ZZ" at 126-127 ends the eighth, "ZY FIRM" goes on.
  const std::string lead = kNoTitle + std::string(24, 'x');
  const std::string doc = lead + "ZZ" + "ZY FIRM\r\nrest of it\r\n";
  Scan whole, split;
  const std::string expected = page_of({"ZZZY FIRM"});
  EXPECT_EQ(whole.page(doc), expected);
  EXPECT_EQ(split.page(doc, 16), expected);

  // A run that reaches its fourth capital two blocks later, over a block of
  // nothing but spaces and full stops.
  const std::string far = kNoTitle + std::string(23, 'x') + "A B" + std::string(16, ' ') + ". C D end\r\n";
  EXPECT_EQ(split.page(far, 16), page_of({"A B" + std::string(16, ' ') + ". C D end"}));

  // A run broken in the next block prints nothing, nor do its bytes come
  // back with a later run.
  const std::string broken = lead + "AB" + "c DEF\r\nxx GHIJ\r\n" + std::string(20, 'y');
  EXPECT_EQ(split.page(broken, 16), page_of({"GHIJ"}));
}

TEST(Headings, ScanStopsAtTheBlockEdge) {
  Scan s;
  // A marker at offset 0 or 1 of a block has nothing in front of it; in one
  // block the same documents print the A before it.
  for (const std::string& second : {std::string("\x83"), std::string("\r\x83")}) {
    const std::string doc = std::string(14, 'x') + "\rA" + second + "abc";
    EXPECT_EQ(s.page(doc, 16), kNoHeadings);
    EXPECT_EQ(s.page(doc), page_of({"A"}));
  }
  // A heading cut by the block's end ends there and the block is done, but
  // what the fourth capital set holds in the next: the run is over (EFG starts
  // afresh) and the marker is held.
  EXPECT_EQ(s.page(std::string(96, 'x') + "ABCD" + "EFG\rab\x83" + std::string(14, 'y'), 100),
            page_of({"ABCD"}));
}

TEST(Headings, MoreHeadingLinesThanAByteCountsEachOnItsLine) {
  Scan s;
  std::string doc = kNoTitle;
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    const std::string line = "PART " + std::to_string(i);
    doc += line + "\r\n";
    lines.push_back(line);
  }
  EXPECT_EQ(s.page(doc), page_of(lines));
}

TEST(Headings, ClassesOfBytesAtTheirEdges) {
  using enum TextClass;
  const std::vector<std::pair<uint8_t, TextClass>> edges = {
      {0x00, Stop},   {0x0A, Stop},   {0x1F, Stop},   {0x20, Text},   {0x40, Text},  {0x41, Letter},
      {0x5A, Letter}, {0x5B, Text},   {0x60, Text},   {0x61, Letter}, {0x7A, Letter}, {0x7B, Stop},
      {0x7F, Stop},   {0x93, Stop},   {0x94, Letter}, {0x95, Letter}, {0x96, Stop},   {0xA8, Stop},
      {0xA9, Text},   {0xAA, Stop},   {0xFF, Stop},
  };
  HeadingScan scan;
  for (const auto& [b, cls] : edges) EXPECT_EQ(classify_and_count(scan, b), cls) << int{b};
  EXPECT_EQ(scan.line_feeds, 1);
  for (int i = 0; i < 300; ++i) count_line_feed(scan, '\n');
  EXPECT_EQ(scan.line_feeds, 255);  // held, never back to 0
}

TEST(Headings, ADocumentThatDoesNotOpenPrintsNothing) {
  Scan s;
  s.m.push_keys({pc::keys::kEnter});
  EXPECT_FALSE(print_document_headings(s.app, s.hs, "MISSING.TXT"));
  EXPECT_TRUE(s.m.printed().empty());
  EXPECT_EQ(s.m.bells(), 1);
  EXPECT_EQ(s.m.row_text(22, 39, 19), "Unable to Open File");
  EXPECT_EQ(s.m.row_text(23, 39, 23), "Press ENTER To Continue");
  EXPECT_EQ(s.m.keys_left(), 0u);
}

}  // namespace
