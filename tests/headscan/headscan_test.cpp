// The heading printer whole: start-up, the home and scan menus, a typed
// document name, and directory scans, through keys, the screen and the
// printer bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "headscan/directory_scan.h"
#include "headscan/messages.h"
#include "tests/headscan/headscan_fixture.h"

namespace {

using namespace headscan_test;

std::string page(const std::string& name, const std::string& headings) { return kNameTop + name + headings; }
std::string heading(const std::string& text) { return "\r\n" + kColumn5 + text + "\f"; }

TEST(HeadscanStart, AMissingBasicFileStopsTheProgram) {
  for (const char* missing : {"XDAT115.TXT", "XDAT116.TXT"}) {
    Program p;
    std::remove(p.m.path_on_c(missing).c_str());
    p.keys({keys::kEnter});
    EXPECT_EQ(p.run(), 0);
    const std::string number = std::string(missing).substr(4, 3);
    EXPECT_EQ(p.last().at(0, 0, 22), "Basic File Missing " + number) << missing;
    EXPECT_EQ(p.last().at(2, 0, 24), "Check with Kestrelon Rep");
    EXPECT_EQ(p.m.keys_left(), 0u);
    EXPECT_EQ(p.m.sessions_ended(), 1);
  }
}

// The load comes before the text screen is looked for; its disk-error box
// is framed all the same, as later in the run.
TEST(HeadscanStart, ADiskErrorWhileTheBasicFilesLoadIsFramed) {
  for (const char* unreadable : {"XDAT115.TXT", "XDAT116.TXT"}) {
    Program p;
    chmod(p.m.path_on_c(unreadable).c_str(), 0444);  // read-only: the open fails
    p.keys({keys::kEnter});
    EXPECT_EQ(p.run(), 0);
    ASSERT_EQ(p.waits.size(), 1u) << unreadable;
    const Wait& w = p.last();
    EXPECT_EQ(w.at(11, 24, 18), "Disk Routine Error") << unreadable;
    EXPECT_EQ(w.at(10, 22, 22), "\xC9" + std::string(20, '\xCD') + "\xBB") << unreadable;
    EXPECT_EQ(w.at(12, 22, 1), "\xBA") << unreadable;
    EXPECT_EQ(w.at(12, 43, 1), "\xBA") << unreadable;
    EXPECT_EQ(w.at(13, 22, 22), "\xC8" + std::string(20, '\xCD') + "\xBC") << unreadable;
  }
}

TEST(HeadscanStart, HomeScreenHasTheTitleWithTheDateTheMessageAndTheMenuAndEscEnds) {
  Program p;
  p.keys({keys::kEsc});
  EXPECT_EQ(p.run(), 0);
  ASSERT_EQ(p.waits.size(), 1u);
  const Wait& w = p.waits[0];
  EXPECT_EQ(w.at(0, 0, 10), " Home Base");
  EXPECT_EQ(w.at(0, 35, 10), "TUE JAN 5 ");
  EXPECT_EQ(w.at(0, 66, 14), "Tollbrook E.5 ");
  EXPECT_EQ(w.at(20, 39, 22), "Press ENTER When Ready");
  EXPECT_EQ(w.at(5, 16, 14), "Scan Directory");
  EXPECT_EQ(w.at(6, 16, 15), "Print Document:");
  EXPECT_EQ(w.at(4, 13, 1), "\xC9");  // the menu box's corner
  EXPECT_EQ(p.m.bells(), 0);
  EXPECT_TRUE(p.printed().empty());
}

TEST(HeadscanNamed, ATypedNameIsPrintedWithItsHeadingsAndEndsTheMenu) {
  Program p;
  p.doc("REPORT.TXT", "Annual Report\r\nthe year\r\n\fSECOND PAGE\r\nWORLD\xA9WIDE sales\r\n");
  p.keys({keys::kDown});
  p.type("report.txt");
  p.keys({keys::kEnter});
  EXPECT_EQ(p.run(), 0);  // the home menu ended on field 2: the program ends
  EXPECT_EQ(p.waits[1].at(20, 39, 14), "Enter Filename");
  EXPECT_EQ(p.printed(), kNameTop + "report.txt" + "\r\n" + kColumn5 + "Annual Report" + "\r\n" + kColumn5 +
                             "SECOND PAGE" + "\r\n" + kColumn5 + "WORLD-WIDE sales" + "\f");
  EXPECT_EQ(p.m.keys_left(), 0u);
}

TEST(HeadscanNamed, ANameThatDoesNotOpenShowsTheMessageAndTheMenuGoesOn) {
  Program p;
  p.doc("LOCKED.TXT", "text");
  chmod(p.m.path_on_c("LOCKED.TXT").c_str(), 0444);
  mkfifo(p.m.path_on_c("PIPE").c_str(), 0644);
  mkdir(p.m.path_on_c("FOLDER").c_str(), 0755);
  p.keys({keys::kDown});
  for (const char* name : {"NOPE.TXT", "LOCKED.TXT", "PIPE", "FOLDER", "/dev/zero"}) {
    p.type(name);
    p.keys({keys::kEnter, keys::kEnter});  // the name, then the key after the message
  }
  p.keys({keys::kEsc});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), kNameTop + "NOPE.TXT" + kNameTop + "LOCKED.TXT" + kNameTop + "PIPE" + kNameTop +
                             "FOLDER" + kNameTop + "/dev/zero");
  EXPECT_EQ(p.m.bells(), 5);
  const Wait& after_message = p.waits[p.waits.size() - 2];
  EXPECT_EQ(after_message.at(22, 39, 19), "Unable to Open File");
  EXPECT_EQ(after_message.at(23, 39, 23), "Press ENTER To Continue");
  EXPECT_EQ(p.m.keys_left(), 0u);
}

TEST(HeadscanNamed, MoreThanFourFullStopsAreRefusedAfterTheNameIsPrinted) {
  Program p;
  p.doc("A.B.C.D.E", "Four Stops\r\n");
  p.doc("A.B.C.D.E.F", "Five Stops\r\n");
  p.keys({keys::kDown});
  p.type("A.B.C.D.E.F");
  p.keys({keys::kEnter, keys::kEnter});
  p.type("A.B.C.D.E");
  p.keys({keys::kEnter});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), kNameTop + "A.B.C.D.E.F" + page("A.B.C.D.E", heading("Four Stops")));
  EXPECT_EQ(p.m.bells(), 1);
}

// A name that goes on past a file's name (a separator, or "." after one)
// names a directory: the file does not open, as neither DOS nor the host
// opens it.
TEST(HeadscanNamed, ANameGoingOnPastTheFileDoesNotOpenIt) {
  Program p;
  p.doc("DOC.TXT", "Document\r\n");
  p.keys({keys::kDown});
  for (const char* name : {"DOC.TXT\\", "DOC.TXT/.", "DOC.TXT/", "C:\\DOC.TXT\\."}) {
    p.type(name);
    p.keys({keys::kEnter, keys::kEnter});
  }
  p.type("DOC.TXT");
  p.keys({keys::kEnter});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), kNameTop + "DOC.TXT\\" + kNameTop + "DOC.TXT/." + kNameTop + "DOC.TXT/" + kNameTop +
                             "C:\\DOC.TXT\\." + page("DOC.TXT", heading("Document")));
  EXPECT_EQ(p.m.bells(), 4);
  EXPECT_EQ(p.m.keys_left(), 0u);
}

// Files of the host's pseudo file systems claim a size of 0, and the seek
// to their end may fail: what they hold is what is read. (Drives reach
// them: a typed name has 13 characters at most.)
TEST(HeadscanNamed, AFileWhoseSizeIsNotItsContentIsScannedAsItReads) {
  const std::vector<std::pair<char, std::string>> drives = {{'P', "/proc/self"}, {'K', "/proc/sys/kernel"}};
  struct Case {
    const char* name;
    const char* path;
  };
  for (const Case c : {Case{"P:COMM", "/proc/self/comm"}, Case{"K:HOSTNAME", "/proc/sys/kernel/hostname"}}) {
    SCOPED_TRACE(c.name);
    // Open for reading and writing, as documents are: the host name is
    // root's to write, a process's own name its own.
    if (access(c.path, W_OK) != 0) continue;
    std::string content = file_text(c.path);
    ASSERT_FALSE(content.empty());
    ASSERT_EQ(content.back(), '\n');
    content.pop_back();
    Program p(true, drives);
    p.keys({keys::kDown});
    p.type(c.name);
    p.keys({keys::kEnter});
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(p.printed(), page(c.name, heading(content)));
    EXPECT_EQ(p.m.bells(), 0);
    EXPECT_EQ(p.m.keys_left(), 0u);
  }
  // A file that cannot even be read from its start does not open.
  Program p(true, drives);
  p.keys({keys::kDown});
  p.type("P:MEM");
  p.keys({keys::kEnter, keys::kEnter, keys::kEsc});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), kNameTop + "P:MEM");
  EXPECT_EQ(p.m.bells(), 1);
  EXPECT_EQ(p.waits[p.waits.size() - 2].at(22, 39, 19), "Unable to Open File");
}

// Scan menu from the home menu, a count, and Esc at the home menu after.
void scan(Program& p, const std::string& count, std::initializer_list<uint16_t> after = {}) {
  p.keys({keys::kEnter});
  p.type(count);
  p.keys({keys::kEnter});
  p.keys(after);
  p.keys({keys::kEsc});
}

TEST(HeadscanScan, CountOnePrintsTheFirstFileListsItAndGoesBackHome) {
  Program p;
  p.doc("A1.TXT", "Alpha\r\nbody\r\n");
  p.doc("B2.TXT", "Beta\r\n");
  scan(p, "1");
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), page("A1.TXT", heading("Alpha")));
  const Wait& scan_menu = p.waits[1];
  EXPECT_EQ(scan_menu.at(21, 39, 29), "Enter Number of Files To Scan");
  const Wait& home_again = p.last();
  EXPECT_EQ(home_again.at(0, 0, 10), " Home Base");
  EXPECT_EQ(home_again.at(20, 39, 22), "Press ENTER When Ready");
  EXPECT_EQ(p.m.bells(), 0);
  EXPECT_EQ(p.m.keys_left(), 0u);
}

TEST(HeadscanScan, CountNStopsAfterNWithoutAMessage) {
  Program p;
  p.doc("A1.TXT", "Alpha\r\n");
  p.doc("B2.TXT", "");
  p.doc("C3.TXT", "Gamma\r\n");
  scan(p, "2");
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), page("A1.TXT", heading("Alpha")) + page("B2.TXT", kNoHeadings));
  EXPECT_EQ(p.m.bells(), 0);
  // Straight back home: the key after the count is the home menu's.
  EXPECT_EQ(p.waits.size(), 4u);
  EXPECT_EQ(p.last().at(20, 39, 22), "Press ENTER When Ready");
}

TEST(HeadscanScan, ExactlyAllFilesOrCountZeroPrintAllThenTheMessage) {
  for (const char* count : {"4", "0", "65536"}) {
    Program p;  // two documents and the two basic files
    p.doc("A1.TXT", "Alpha\r\n");
    p.doc("B2.TXT", "Beta\r\n");
    p.keys({keys::kEnter});
    p.type(count);
    p.keys({keys::kEnter, keys::kEnter});  // the count, then the key after the message
    // Back home with slot 1 as it was: text typed into Leave ends the menu.
    p.keys({keys::kDown, keys::kDown});
    p.type("x");
    p.keys({keys::kEnter});
    EXPECT_EQ(p.run(), 0) << count;
    const std::string printed = p.printed();
    EXPECT_EQ(printed.find(page("A1.TXT", heading("Alpha")) + page("B2.TXT", heading("Beta")) + kNameTop +
                           "XDAT115.TXT"),
              0u)
        << count;
    EXPECT_NE(printed.find(kNameTop + "XDAT116.TXT"), std::string::npos);
    const Wait& message = p.waits[p.waits.size() - 5];
    EXPECT_EQ(message.at(3, 9, 6), "A1.TXT");
    EXPECT_EQ(message.at(6, 9, 11), "XDAT116.TXT");
    EXPECT_EQ(message.at(22, 39, 19), "Unable to Open File") << count;
    EXPECT_EQ(p.m.bells(), 1);
    EXPECT_EQ(p.waits[p.waits.size() - 4].at(20, 39, 22), "Press ENTER When Ready");
    EXPECT_EQ(p.m.keys_left(), 0u);
  }
}

TEST(HeadscanScan, ACountThatIsNoNumberLetsTheMenuGoOnSilently) {
  Program p;
  p.doc("A1.TXT", "Alpha\r\n");
  p.keys({keys::kEnter});
  for (const char* typed : {"abc", "1 2"}) {
    p.type(typed);
    p.keys({keys::kEnter});
  }
  p.keys({keys::kEsc});  // Esc on the scan menu ends the program
  EXPECT_EQ(p.run(), 0);
  EXPECT_TRUE(p.printed().empty());
  EXPECT_EQ(p.m.bells(), 0);
  EXPECT_EQ(p.last().at(21, 39, 29), "Enter Number of Files To Scan");
}

TEST(HeadscanScan, ReadOnlyFilesAreListedAndPrintedByNameEachWithTheMessage) {
  Program p;
  p.doc("A1.TXT", "Alpha\r\n");
  p.doc("B2.TXT", "Beta\r\n");
  // Once the basic files are loaded, every file of the directory is read-only.
  p.m.on_key_wait = [&p](pc::ScriptedMachine& m) {
    for (const char* f : {"A1.TXT", "B2.TXT", "XDAT115.TXT", "XDAT116.TXT"}) chmod(m.path_on_c(f).c_str(), 0444);
    p.waits.emplace_back(m);
  };
  p.keys({keys::kEnter});
  p.type("0");
  p.keys({keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEnter, keys::kEsc});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), kNameTop + "A1.TXT" + kNameTop + "B2.TXT" + kNameTop + "XDAT115.TXT" + kNameTop +
                             "XDAT116.TXT");
  EXPECT_EQ(p.m.bells(), 5);  // four files, then the exhausted directory
  EXPECT_EQ(p.m.keys_left(), 0u);
}

TEST(HeadscanScan, TheTwentySecondNameStartsAFreshListing) {
  Program p;
  for (int i = 0; i < 21; ++i) p.doc("D" + std::to_string(10 + i) + ".TXT", "");
  scan(p, "0", {keys::kEnter});
  EXPECT_EQ(p.run(), 0);
  const Wait& message = p.waits[p.waits.size() - 2];
  EXPECT_EQ(message.at(3, 9, 11), "XDAT115.TXT");
  EXPECT_EQ(message.at(4, 9, 11), "XDAT116.TXT");
  EXPECT_EQ(message.row(5), std::string(80, ' '));
  EXPECT_EQ(message.at(24, 0, 7), "Pass 1 ");
}

// The scan starts on a cleared screen and keeps the box's group: its
// messages stand without the frame. A line cleared away or listed over is
// written again; one not asked for is left as it stands (the count prompt's
// row keeps the name listed there). Only the home menu draws the box.
TEST(HeadscanScan, TheScanScreensMessageStandsWithoutTheFrame) {
  Program p;
  for (int i = 0; i < 17; ++i) p.doc("D" + std::to_string(10 + i) + ".TXT", "");  // rows 3-19
  std::vector<std::string> long_names;  // rows 20-23, over the box's rows; the last does not open
  for (int row = 20; row <= 23; ++row) long_names.push_back("L" + std::to_string(row) + std::string(70, 'n'));
  for (const std::string& n : long_names) p.doc(n, "");
  p.doc("M.TXT", "");  // the 22nd name, at row 3 of a fresh listing: does not open
  for (const std::string& n : {long_names.back(), std::string("M.TXT")}) chmod(p.m.path_on_c(n).c_str(), 0444);
  scan(p, "0", {keys::kEnter, keys::kEnter, keys::kEnter});
  EXPECT_EQ(p.run(), 0);
  ASSERT_GE(p.waits.size(), 5u);

  // Columns 38-78 of a long name listed at row r (from column 9).
  const auto listed = [&](int r) { return long_names[static_cast<size_t>(r - 20)].substr(29, 41); };
  const auto over = [&](int r, const std::string& text) {
    return listed(r).substr(0, 1) + text + std::string(40 - text.size(), ' ');
  };
  const std::string blank(41, ' ');
  const auto line = [](const std::string& text) { return " " + text + std::string(40 - text.size(), ' '); };
  const struct {
    const char* what;
    size_t from_end;  // the wait, counted from the last
    bool frame;
    std::string inside[4];  // rows 20-23, columns 38-78
  } cases[] = {
      {"the scan's first failure, over the listed names", 4, false,
       {listed(20), listed(21), over(22, "Unable to Open File"), over(23, "Press ENTER To Continue")}},
      {"a failure after the listing starts again at row 3", 3, false,
       {blank, blank, line("Unable to Open File"), line("Press ENTER To Continue")}},
      {"the end of the directory", 2, false,
       {blank, blank, line("Unable to Open File"), line("Press ENTER To Continue")}},
      {"the home menu again", 1, true, {line("Press ENTER When Ready"), blank, blank, blank}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Wait& w = p.waits[p.waits.size() - c.from_end];
    for (int r = 20; r <= 23; ++r) EXPECT_EQ(w.at(r, 38, 41), c.inside[r - 20]) << "row " << r;
    const bool frame = w.ch(19, 37) == 0xC9 && w.ch(19, 79) == 0xBB && w.ch(24, 37) == 0xC8 && w.ch(24, 79) == 0xBC;
    EXPECT_EQ(frame, c.frame);
  }
  const Wait& first = p.waits[p.waits.size() - 4];
  EXPECT_EQ(first.at(21, 9, 71), long_names[1].substr(0, 71));
  EXPECT_EQ(p.waits[p.waits.size() - 3].at(3, 9, 5), "M.TXT");
  EXPECT_EQ(p.m.bells(), 3);
  EXPECT_EQ(p.m.keys_left(), 0u);
}

TEST(HeadscanScan, NamesAreShownWholeAndSafe) {
  Program p;
  const std::string long_name = std::string(100, 'l') + ".txt";
  p.doc(long_name, "Long One\r\n");
  // ESC E resets a PCL printer; LF and BEL would move the cursor and ring.
  p.doc("bad\x1B" "E\nname\x07.txt", "Bad One\r\n");
  mkfifo(p.m.path_on_c("a-pipe").c_str(), 0644);  // not a file: never matched
  scan(p, "0", {keys::kEnter});
  EXPECT_EQ(p.run(), 0);
  const std::string printed = p.printed();
  const std::string tail = page("bad?E?name?.txt", heading("Bad One")) + page(long_name, heading("Long One"));
  ASSERT_GE(printed.size(), tail.size());
  EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail);
  EXPECT_EQ(printed.find("a-pipe"), std::string::npos);
  EXPECT_EQ(p.m.bells(), 1);  // the exhausted directory's, none from a name
  const Wait& message = p.waits[p.waits.size() - 2];
  EXPECT_EQ(message.at(5, 0, 24), std::string(9, ' ') + "bad?E?name?.txt");
  EXPECT_EQ(message.at(6, 9, 71), long_name.substr(0, 71));  // cut at the last column
  EXPECT_EQ(message.row(7), std::string(80, ' '));
}

// A host name may hold what a DOS name would read as a path: "\\", a drive's
// colon, "..". Each match is the entry the search found, in the directory
// it searched, never a file its name would lead to.
TEST(HeadscanScan, EachMatchIsTheEntryFoundWhateverItsNameHolds) {
  namespace fs = std::filesystem;
  TempDir outer;
  const std::string c = outer / "c";
  fs::create_directories(c + "/sub");
  pc::ScriptedMachine m({{'C', c}});
  const BasicFileBytes menus = sample_menus();
  put_file(c + "/XDAT115.TXT", menus.texts);
  put_file(c + "/XDAT116.TXT", menus.records);
  put_file(outer / "SECRET.TXT", "Secret Plans\r\n");
  put_file(c + "/sub/doc.txt", "Inner Document\r\n");
  put_file(c + "/X.TXT", "Plain X\r\n");
  const std::vector<std::pair<std::string, std::string>> docs = {
      {"..\\SECRET.TXT", "Decoy Upstairs"}, {"C:X.TXT", "Drive Colon"}, {"a\\b.txt", "Back Slash"},
      {"sub\\doc.txt", "Outer Document"}, {"x:y.txt", "Colon Inside"}};
  for (const auto& [name, title] : docs) put_file(c + "/" + name, title + "\r\n");
  m.push_keys({keys::kEnter});
  m.push_text("0");
  m.push_keys({keys::kEnter, keys::kEnter, keys::kEsc});
  EXPECT_EQ(run_program(m, headscan_main).exit_code, 0);
  const std::string printed(m.printed().begin(), m.printed().end());
  for (const auto& [name, title] : docs) {
    EXPECT_NE(printed.find(page(name, heading(title))), std::string::npos) << name;
  }
  EXPECT_NE(printed.find(page("X.TXT", heading("Plain X"))), std::string::npos);
  EXPECT_EQ(printed.find("Secret Plans"), std::string::npos);
  EXPECT_EQ(printed.find("Inner Document"), std::string::npos);
  EXPECT_EQ(m.bells(), 1);  // the exhausted directory's, none from a document
  EXPECT_EQ(m.keys_left(), 0u);
}

TEST(HeadscanScan, AHeadingRunAcrossTheBlockEdgePrintsWhole) {
  Program p;
  std::string doc = std::string(200, 'x') + "\r\n" + std::string(64000 - 204, 'y') + "ZZ" + "ZY FIRM\r\n";
  p.doc("A1.TXT", doc);
  scan(p, "1");
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.printed(), page("A1.TXT", heading("ZZZY FIRM")));
}

TEST(HeadscanScan, TheDiskTransferAreaIsGivenBackOnBothWaysOut) {
  for (const uint16_t count : {uint16_t{1}, uint16_t{0}}) {
    pc::ScriptedMachine m;
    put_file(m.path_on_c("A1.TXT"), "Alpha\r\n");
    put_file(m.path_on_c("B2.TXT"), "Beta\r\n");
    m.push_keys({keys::kEnter});
    App app(m);
    install_messages(app);
    reserve_buffers(app, 5);
    Headscan hs;
    take_buffers(app, hs);
    pc::FindData own{};
    m.files().set_dta(&own);
    EXPECT_EQ(scan_directory(app, hs, count), count == 1 ? 0 : kScanExhausted);
    EXPECT_EQ(m.files().get_dta(), &own);
    EXPECT_EQ(own.name[0], '\0');  // the scan's matches went to its own area
    EXPECT_EQ(m.keys_left(), count == 1 ? 1u : 0u);
  }
}

}  // namespace
