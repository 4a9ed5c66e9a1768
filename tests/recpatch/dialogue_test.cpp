// The record patcher's dialogue: its prompts, its refusals, the input and
// the copy it opens.
#include <gtest/gtest.h>

#include "tests/recpatch/recpatch_fixture.h"

namespace {

using namespace recpatch_test;

TEST(RecpatchDialogue, AsksEachQuestionAtItsFieldInsideTheFrame) {
  Session s;
  s.put("XDAT3.TXT", pattern(384));
  s.answer({"3", "", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEnter);
  ASSERT_EQ(s.run(), 0);
  ASSERT_GE(s.waits.size(), 6u);
  const Wait& first = s.waits[0];
  EXPECT_EQ(first.ch(4, 13), 0xC9);
  EXPECT_EQ(first.ch(4, 65), 0xBB);
  EXPECT_EQ(first.ch(11, 13), 0xC8);
  EXPECT_EQ(first.ch(11, 65), 0xBC);
  EXPECT_EQ(first.ch(7, 13), 0xBA);
  EXPECT_EQ(first.ch(7, 65), 0xBA);
  struct Field {
    int row, caption_col;
    const char* caption;
    int field_col;
  };
  const Field fields[] = {{5, 16, "File XDAT", 25}, {6, 16, "Start:", 23}, {7, 16, "Record Size:", 29},
                          {8, 16, "View:", 22},      {9, 16, "Change Byte:", 29}, {10, 16, "Write Y/N?", 27}};
  // The first typed key ("3") waits at the first field, its ENTER waits there
  // too; every later prompt gets one key.
  const size_t wait_of_field[] = {0, 2, 3, 4, 5, 6};
  for (size_t i = 0; i < std::size(fields); ++i) {
    const Wait& w = s.waits[wait_of_field[i]];
    SCOPED_TRACE(fields[i].caption);
    EXPECT_EQ(w.text(fields[i].row, fields[i].caption_col, static_cast<int>(strlen(fields[i].caption))),
              fields[i].caption);
    EXPECT_EQ(w.cursor_row, fields[i].row);
    EXPECT_EQ(w.cursor_col, fields[i].field_col);
  }
  EXPECT_FALSE(exists(s.c("XDAT7.TXT")));
}

TEST(RecpatchDialogue, AnEmptyFileNumberAsksForANameOverTheFirstCaption) {
  Session s;
  s.put("notes.dat", pattern(640, 640));
  s.m.push_text("\rnotes.dat\r");
  s.answer({"", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEnter);
  ASSERT_EQ(s.run(), 0);
  const Wait& name_wait = s.waits[1];
  EXPECT_EQ(name_wait.text(5, 16, 9), "Filename:");
  EXPECT_EQ(name_wait.cursor_row, 5);
  EXPECT_EQ(name_wait.cursor_col, 26);
  ASSERT_EQ(s.status_waits().size(), 1u);
  // 640-byte records, unnumbered.
  const Wait rec = s.status_waits()[0];
  EXPECT_EQ(rec.text(24, 63, 8), std::string(8, ' '));
  EXPECT_NE(rec.ch(23, 79), ' ');
}

// Block sizes: a view offset where the second block begins shows that
// block's first record, and ESC on it leaves exactly the first block in the
// copy.
TEST(RecpatchDialogue, TheBlockIsAWholeNumberOfRecords) {
  struct Case {
    const char* name;
    std::vector<std::string> file_answer;  // the answers to the file prompt (and to the name prompt)
    const char* file_name;
    const char* size;
    uint32_t block;
    std::string label;  // the status line from column 52
  };
  const Case cases[] = {
      {"numbered 3", {"3"}, "XDAT3.TXT", "", 63744, "ESC=Abort  Record: 167"},
      {"numbered 6", {"6"}, "XDAT6.TXT", "", 63744, "ESC=Abort  Record: 167"},
      {"numbered 4", {"4"}, "XDAT4.TXT", "", 64000, "ESC=Abort   "},
      {"259 opens 3 with 640", {"259"}, "XDAT3.TXT", "", 64000, "ESC=Abort   "},
      {"007 opens 7", {"007"}, "XDAT7.TXT", "", 64000, "ESC=Abort   "},
      {"by name", {"", "data.bin"}, "data.bin", "", 64000, "ESC=Abort   "},
      {"by name, size 100", {"", "data.bin"}, "data.bin", "100", 64000, "ESC=Abort  Record: 641"},
      {"size 7", {"4"}, "XDAT4.TXT", "7", 63994, "ESC=Abort  Record: 9143"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(130000);
    s.put(c.file_name, file);
    std::vector<std::string> answers = c.file_answer;
    const std::string view = std::to_string(c.block);
    for (const std::string& a : {std::string(), std::string(c.size), view, std::string()}) answers.push_back(a);
    // No copy of XDAT7.TXT over itself.
    const bool copy = std::string(c.file_name) != "XDAT7.TXT";
    s.answer(answers, copy ? kKeyY : kKeyN);
    s.m.push_key(keys::kEsc);
    ASSERT_EQ(s.run(), 0);
    const auto shown = s.status_waits();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text(24, 52, static_cast<int>(c.label.size())), c.label);
    if (copy) {
      EXPECT_EQ(s.copy(), slice(file, 0, c.block));
    }
    EXPECT_EQ(read_file(s.c(c.file_name)), file);
  }
}

TEST(RecpatchDialogue, DriveAIsForTheInputOnlyAndTheCopyLiesOnDriveC) {
  const TempDir drive_a("recpatch-drive-a-");
  const std::string& tmpl = drive_a.path();
  const Bytes file12 = pattern(1000, 640);
  const Bytes file0 = pattern(300, 640);
  put_file(tmpl + "/XDAT12.TXT", file12);
  put_file(tmpl + "/XDAT0.TXT", file0);
  for (const auto& [typed, expected] : {std::pair{"A12", file12}, std::pair{"A", file0}}) {
    SCOPED_TRACE(typed);
    Session s({{'A', tmpl}});
    s.answer({typed, "", "", "", ""}, kKeyY);
    s.m.push_key(keys::kF10);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), expected);
    EXPECT_FALSE(exists(tmpl + "/XDAT7.TXT"));
  }
}

// A failed open of a numbered file (other than not found) and a copy that
// cannot be created end in the disk-error box.
TEST(RecpatchDialogue, DiskFailuresEndInTheDiskErrorBox) {
  const TempDir drive_a("recpatch-drive-a-");
  const std::string& dir = drive_a.path();
  std::filesystem::create_directory(dir + "/XDAT12.TXT");
  for (const bool copy_case : {false, true}) {
    SCOPED_TRACE(copy_case ? "copy cannot be created" : "drive A open fails");
    Session s({{'A', dir}});
    const Bytes file = pattern(384);
    s.put("XDAT3.TXT", file);
    if (copy_case) {
      std::filesystem::create_directory(s.c("XDAT7.TXT"));
      s.answer({"3", "", "", "", ""}, kKeyY);
    } else {
      s.m.push_text("A12\r");
    }
    s.m.push_key(keys::kEnter);  // "Press RET and Abort"
    EXPECT_EQ(s.run(), 0);
    ASSERT_FALSE(s.waits.empty());
    const Wait& box = s.waits.back();
    EXPECT_EQ(box.text(11, 24, 18), "Disk Routine Error");
    EXPECT_EQ(box.text(12, 24, 19), "Press RET and Abort");
    EXPECT_EQ(box.ch(10, 22), 0xC9);
    EXPECT_EQ(box.ch(13, 43), 0xBC);
    EXPECT_EQ(s.m.keys_left(), 0u);
    EXPECT_EQ(s.m.sessions_ended(), 1);
    EXPECT_TRUE(s.status_waits().empty());
    EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
  }
}

TEST(RecpatchDialogue, WithoutMemoryForBothBuffersTheDialogueNeverStarts) {
  Session s;
  s.put("XDAT3.TXT", pattern(384));
  // The program's own block after the shrink, one buffer block, a little more.
  s.m.memory().set_pool_paragraphs(0x1001 + kBlockParagraphs + 100);
  s.m.push_key(keys::kEnter);
  EXPECT_EQ(s.run(), 0);
  ASSERT_EQ(s.waits.size(), 1u);
  EXPECT_EQ(s.waits[0].text(24, 0, 8), "ERROR-2 ");
  EXPECT_EQ(s.waits[0].text(5, 16, 9), "         ");
  EXPECT_EQ(s.m.keys_left(), 0u);
}

// Every way the dialogue stops: no pass, nothing written, exit code 0.
TEST(RecpatchDialogue, GiveUpAndAbortEndWithTheBellAndTheInputUnchanged) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    int bells;  // 0: abandoned
  };
  auto text = [](const std::string& t) {
    std::vector<uint16_t> k;
    for (unsigned char ch : t) k.push_back(pc::key_for_char(ch));
    return k;
  };
  auto cat = [](std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"esc at the file number", {keys::kEsc}, 0},
      {"tab at the file number", text("3\t"), 0},
      {"esc at the name", cat(text("\r"), {keys::kEsc}), 0},
      {"empty name", text("\r\r"), 1},
      {"name not there", text("\rnone.dat\r"), 1},
      {"name in a missing directory", text("\rno/such.dat\r"), 1},
      {"file number not a number", text("x\r"), 1},
      {"lower-case a", text("a3\r"), 1},
      {"numbered file missing", text("9\r"), 1},
      {"esc at start", cat(text("3\r"), {keys::kEsc}), 1},
      {"start not a number", text("3\r1x\r"), 1},
      {"start beyond the end", text("3\r1153\r"), 1},
      {"esc at record size", cat(text("3\r\r"), {keys::kEsc}), 1},
      {"record size not a number", text("3\r\r3.8.4\r"), 1},
      {"record size 0", text("3\r\r0\r"), 1},
      {"record size -1", text("3\r\r-1\r"), 1},
      {"record size -999 (64,537)", text("3\r\r-999\r"), 1},
      {"esc at view", cat(text("3\r\r\r"), {keys::kEsc}), 1},
      {"view not a number", text("3\r\r\r12 \r"), 1},
      {"esc at change byte", cat(text("3\r\r\r\r"), {keys::kEsc}), 1},
      {"change byte not a number", text("3\r\r\r\rz\r"), 1},
      {"change byte before start", text("3\r100\r\r\r99\r"), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(1152);
    s.put("XDAT3.TXT", file);
    for (uint16_t k : c.keys) s.m.push_key(k);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.m.keys_left(), 0u);
    EXPECT_EQ(s.m.bells(), c.bells);
    EXPECT_TRUE(s.status_waits().empty());
    EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
    EXPECT_FALSE(exists(s.c("XDAT7.TXT")));
    // The input was closed: the next open gets the first handle again.
    const pc::DosResult again = s.m.files().open("C:XDAT3.TXT", pc::kAccessReadWrite);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.value, 5u);
  }
}

// Creating the copy would empty the input when the input is C:XDAT7.TXT,
// however it was named: the program ends before creating anything. The
// name field takes 15 characters, so the absolute names lie in a short
// directory of /tmp.
TEST(RecpatchDialogue, TheCopyIsRefusedWhenItWouldBeTheInput) {
  const TempDir outside_dir("rp", "/tmp");
  const std::string& outside = outside_dir.path();
  struct Case {
    const char* name;
    std::vector<std::string> file_answer;
  };
  const Case cases[] = {
      {"number 7", {"7"}},
      {"number 007", {"007"}},
      {"number 263", {"263"}},
      {"lower-case name", {"", "xdat7.txt"}},
      {"dotted path", {"", "./XDAT7.TXT"}},
      {"absolute symlink", {"", outside + "/l"}},
      {"absolute hard link", {"", outside + "/h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(2000, 640);
    s.put("XDAT7.TXT", file);
    std::filesystem::remove(outside + "/l");
    std::filesystem::remove(outside + "/h");
    std::filesystem::create_symlink(s.c("XDAT7.TXT"), outside + "/l");
    std::error_code ec;
    std::filesystem::create_hard_link(s.c("XDAT7.TXT"), outside + "/h", ec);
    // A hard link needs drive C on the same file system as /tmp.
    if (ec && c.file_answer.back() == outside + "/h") continue;
    std::vector<std::string> answers = c.file_answer;
    for (const char* a : {"", "", "", ""}) answers.push_back(a);
    s.answer(answers, kKeyY);
    EXPECT_EQ(s.run(), 0);
    EXPECT_EQ(s.m.keys_left(), 0u);
    EXPECT_EQ(s.m.bells(), 1);
    EXPECT_TRUE(s.status_waits().empty());
    EXPECT_EQ(read_file(s.c("XDAT7.TXT")), file);
    EXPECT_EQ(s.m.files().open("C:XDAT7.TXT", pc::kAccessReadWrite).value, 5u);
  }
}

TEST(RecpatchDialogue, OnlyTheYKeyAsksForACopy) {
  for (uint16_t key : {kKeyN, keys::kEnter, keys::kEsc, pc::key_for_char('y')}) {
    SCOPED_TRACE(key);
    Session s;
    const Bytes file = pattern(384);
    s.put("XDAT3.TXT", file);
    s.answer({"3", "", "", "", ""}, key);
    s.m.push_key(keys::kEnter);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(exists(s.c("XDAT7.TXT")), key == pc::key_for_char('y'));
  }
}

}  // namespace
