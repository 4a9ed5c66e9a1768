// The record patcher run whole on the scripted machine: the dialogue typed
// as keys, the screen caught at every key wait, the files on drive C read
// back afterwards.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"
#include "tests/test_files.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace keys = pc::keys;

constexpr uint16_t kKeyY = pc::key_for_char('Y');
constexpr uint16_t kKeyN = pc::key_for_char('N');

Bytes read_file(const std::string& path) {
  const std::string text = file_text(path);
  return Bytes(text.begin(), text.end());
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

// Records whose bytes differ from record to record and from byte to byte.
Bytes pattern(size_t length, size_t record_size = 384) {
  Bytes b(length);
  for (size_t i = 0; i < length; ++i) {
    b[i] = static_cast<uint8_t>((i / record_size) * 31 + (i % record_size) * 7 + 1);
  }
  return b;
}

Bytes slice(const Bytes& b, size_t from, size_t to) {
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(to));
}

Bytes join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The screen and cursor as the program left them at one key wait.
struct Wait {
  Bytes cells;
  int row;
  int col;
  int bells;
  uint8_t ch(int r, int c) const { return cells[static_cast<size_t>(pc::cell_offset(r, c))]; }
  std::string text(int r, int c = 0, int len = -1) const {
    if (len < 0) len = 80 - c;
    std::string s;
    for (int i = c; i < c + len; ++i) s.push_back(static_cast<char>(ch(r, i)));
    return s;
  }
  bool status_line() const { return text(24, 0, 6) == "ENTRY:"; }
  bool patch_dialogue() const { return text(24, 43, 10) == "CHANGE TO:"; }
};

struct Session {
  explicit Session(std::vector<std::pair<char, std::string>> drives = {}) : m(std::move(drives)) {
    m.on_key_wait = [this](pc::ScriptedMachine& mm) {
      waits.push_back({Bytes(mm.text_buffer(), mm.text_buffer() + pc::kTextBufferBytes),
                       mm.cursor_row(), mm.cursor_col(), mm.bells()});
    };
  }
  std::string c(const std::string& name) const { return m.path_on_c(name); }
  void put(const std::string& name, const Bytes& data) { put_file(c(name), data); }
  // Typed answers to the prompts, each closed by ENTER, then the Write key.
  void answer(const std::vector<std::string>& lines, uint16_t write_key) {
    for (const std::string& l : lines) m.push_text(l + "\r");
    m.push_key(write_key);
  }
  int run() { return run_program(m, recpatch_main); }
  std::vector<Wait> status_waits() const {
    std::vector<Wait> out;
    for (const Wait& w : waits) {
      if (w.status_line()) out.push_back(w);
    }
    return out;
  }
  Bytes copy() const { return read_file(c("XDAT7.TXT")); }
  // The first key wait that shows the patch dialogue; nullptr when none.
  const Wait* first_patch_wait() const {
    for (const Wait& w : waits)
      if (w.patch_dialogue()) return &w;
    return nullptr;
  }

  pc::ScriptedMachine m;
  std::vector<Wait> waits;
};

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
    EXPECT_EQ(w.row, fields[i].row);
    EXPECT_EQ(w.col, fields[i].field_col);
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
  EXPECT_EQ(name_wait.row, 5);
  EXPECT_EQ(name_wait.col, 26);
  ASSERT_EQ(s.status_waits().size(), 1u);
  // 640-byte records, unnumbered.
  const Wait rec = s.status_waits()[0];
  EXPECT_EQ(rec.text(24, 63, 8), std::string(8, ' '));
  EXPECT_NE(rec.ch(23, 79), ' ');
}

TEST(RecordView, A384ByteRecordEndsWith64BytesOnRows12To14AndTheStatusLineStandsAtItsColumns) {
  Session s;
  Bytes rec(384, 0x00);
  rec[5] = 0xA7;
  rec[6] = 0x41;
  rec[7] = 0x7B;
  rec[8] = 0x1F;
  rec[9] = 0x20;
  rec[10] = 0x7A;
  rec[383] = 0x5A;
  s.put("XDAT3.TXT", rec);
  s.answer({"3", "", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEnter);
  ASSERT_EQ(s.run(), 0);
  ASSERT_EQ(s.status_waits().size(), 1u);
  const Wait w = s.status_waits()[0];
  // A7h: A above 7, no character.
  EXPECT_EQ(w.ch(0, 5), ' ');
  EXPECT_EQ(w.ch(1, 5), 'A');
  EXPECT_EQ(w.ch(2, 5), '7');
  // 41h: the letter A above 4 and 1.
  EXPECT_EQ(w.ch(0, 6), 'A');
  EXPECT_EQ(w.ch(1, 6), '4');
  EXPECT_EQ(w.ch(2, 6), '1');
  // 7Bh and 1Fh show no character; 20h and 7Ah do.
  EXPECT_EQ(w.text(1, 7, 4), "7127");
  EXPECT_EQ(w.text(2, 7, 4), "BF0A");
  EXPECT_EQ(w.ch(0, 7), ' ');
  EXPECT_EQ(w.ch(0, 8), ' ');
  EXPECT_EQ(w.ch(0, 10), 'z');
  for (int line = 0; line < 4; ++line) {
    EXPECT_EQ(w.ch(line * 3 + 1, 79), '0') << line;
    EXPECT_EQ(w.ch(line * 3 + 2, 79), '0') << line;
  }
  // The fifth line: 64 bytes, the last one 5Ah in column 63.
  EXPECT_EQ(w.ch(12, 63), 'Z');
  EXPECT_EQ(w.ch(13, 63), '5');
  EXPECT_EQ(w.ch(14, 63), 'A');
  EXPECT_EQ(w.text(13, 64), std::string(16, ' '));
  EXPECT_EQ(w.text(14, 64), std::string(16, ' '));
  EXPECT_EQ(w.text(15), std::string(80, ' '));
  EXPECT_EQ(w.text(24),
            "ENTRY:    ENTER=Continue  F5=Delete  F10=Go to End  ESC=Abort  Record: 1        ");
  EXPECT_EQ(w.row, 24);
  EXPECT_EQ(w.col, 6);
}

TEST(RecordView, A640ByteRecordFillsRows0To23) {
  Session s;
  Bytes rec(640, 0x55);
  rec[639] = 0x3F;
  s.put("XDAT4.TXT", rec);
  s.answer({"4", "", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEnter);
  ASSERT_EQ(s.run(), 0);
  ASSERT_EQ(s.status_waits().size(), 1u);
  const Wait w = s.status_waits()[0];
  for (int line = 0; line < 8; ++line) {
    EXPECT_EQ(w.text(line * 3, 0, 79), std::string(79, 'U')) << line;
    EXPECT_EQ(w.text(line * 3 + 1, 0, 79), std::string(79, '5')) << line;
    EXPECT_EQ(w.text(line * 3 + 2, 0, 79), std::string(79, '5')) << line;
  }
  EXPECT_EQ(w.ch(21, 79), '?');
  EXPECT_EQ(w.ch(22, 79), '3');
  EXPECT_EQ(w.ch(23, 79), 'F');
  // Unnumbered: no record number on the status line.
  EXPECT_EQ(w.text(24, 52), "ESC=Abort" + std::string(19, ' '));
}

TEST(RecordView, AShortLastRecordIsShownAndCopiedWithItsRealLength) {
  Session s;
  const Bytes file = pattern(384 * 2 + 100);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", ""}, kKeyY);
  s.m.push_keys({keys::kEnter, keys::kEnter, keys::kEnter});
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 3u);
  const Wait& last = shown[2];
  // 100 bytes: a full first line and 20 bytes of the second.
  EXPECT_NE(last.ch(4, 19), ' ');
  EXPECT_NE(last.ch(5, 19), ' ');
  EXPECT_EQ(last.text(4, 20), std::string(60, ' '));
  EXPECT_EQ(last.text(7), std::string(80, ' '));
  EXPECT_EQ(last.text(24, 63, 9), "Record: 3");
  EXPECT_EQ(s.copy(), file);
  EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
}

TEST(RecordView, F5DeletesANumberedRecordFromTheCopyAndBeepsOtherwise) {
  struct Case {
    const char* file_number;
    size_t record_size;
    bool deletes;
  };
  for (const Case& c : {Case{"3", 384, true}, Case{"4", 640, false}}) {
    SCOPED_TRACE(c.file_number);
    Session s;
    const size_t r = c.record_size;
    const Bytes file = pattern(r * 3, r);
    s.put(std::string("XDAT") + c.file_number + ".TXT", file);
    s.answer({c.file_number, "", "", "", ""}, kKeyY);
    s.m.push_keys({keys::kEnter, keys::kF5, keys::kEnter});
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), c.deletes ? join({slice(file, 0, r), slice(file, 2 * r, 3 * r)}) : file);
    const auto shown = s.status_waits();
    ASSERT_EQ(shown.size(), 3u);
    if (c.deletes) {
      EXPECT_EQ(shown[2].text(24, 63, 9), "Record: 3");
    }
    EXPECT_EQ(s.m.bells(), c.deletes ? 0 : 1);
  }
}

TEST(RecordView, F10OnTheFirstRecordCopiesEveryBlockWithoutShowingMore) {
  Session s;
  // 166 records a block: two full blocks and a part of a third.
  const Bytes file = pattern(384 * (166 * 2 + 10));
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF10);
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.status_waits().size(), 1u);
  EXPECT_EQ(s.m.keys_left(), 0u);
  EXPECT_EQ(s.copy(), file);
  // The last block cleared the screen, its pass counter included.
  std::string blank;
  for (int r = 0; r < 25; ++r) blank += std::string(80, ' ') + "\n";
  EXPECT_EQ(s.m.screen_text(), blank);
}

// The keys of a typed text, each as a PC keyboard gives it.
std::vector<uint16_t> typed(const std::string& text) {
  std::vector<uint16_t> k;
  for (unsigned char ch : text) k.push_back(pc::key_for_char(ch));
  return k;
}

Bytes without(const Bytes& b, size_t from, size_t to) { return join({slice(b, 0, from), slice(b, to, b.size())}); }

// How the untouched rest of the input reaches the copy.
enum class RestPath { Kernel, ReadWrite, AcrossFileSystems };

// A scratch directory on another file system than the temporary directory
// that drive C lies in; null when there is none to be had.
std::unique_ptr<TempDir> other_file_system_dir() {
  struct stat shm {}, tmp {};
  if (stat("/dev/shm", &shm) != 0 || stat(std::filesystem::temp_directory_path().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev)
    return nullptr;
  return std::make_unique<TempDir>("recpatch-", "/dev/shm");
}

// The copy and the screen at the end are the same however the kept records
// reach the copy: gathered around a deleted record, straight from the input
// buffer, or as the untouched rest of the file, inside the kernel or
// through a read and a write.
TEST(CopyPass, TheCopyHoldsExactlyTheKeptRecordsHoweverTheyReachIt) {
  constexpr size_t kBlock = 384 * 166;
  const std::string block2 = std::to_string(kBlock);
  struct Case {
    const char* name;
    size_t length;
    std::vector<std::string> answers;  // start, record size, view, change
    std::vector<uint16_t> keys;        // after "Write Y/N?" Y
    size_t shown;                      // records that waited for a key
    std::function<Bytes(const Bytes&)> expected;
    bool ends_blank;  // a later record cleared the screen; else it is as at the last key
    size_t blocks;    // the pass counter at the end
  };
  const auto whole = [](const Bytes& b) { return b; };
  const Case cases[] = {
      {"F10 at the first record", 384 * (166 * 2 + 10), {"", "", "", ""}, {keys::kF10}, 1, whole, true, 3},
      {"F10 in a later block", 384 * (166 * 3 + 10), {"", "", std::to_string(kBlock + 384), ""}, {keys::kF10}, 1,
       whole, true, 4},
      {"F10 in the last block", 384 * (166 + 10), {"", "", block2, ""}, {keys::kF10}, 1, whole, true, 2},
      {"F10 on the last record", 384 * (166 + 10), {"", "", std::to_string(384 * (166 + 9)), ""}, {keys::kF10}, 1,
       whole, false, 2},
      {"a change in the middle of a block", 384 * (166 * 2 + 10), {"", "", "30720", "30737"}, typed("65\r"), 0,
       [](Bytes b) {
         b[30737] = 65;
         return b;
       },
       true, 3},
      {"a change in a later block", 384 * (166 * 3 + 10), {"", "", "64896", "64901"}, typed("0\r"), 0,
       [](Bytes b) {
         b[64901] = 0;
         return b;
       },
       true, 4},
      {"F5 then F10", 384 * (166 * 2 + 10), {"", "", "", ""}, {keys::kF5, keys::kF10}, 2,
       [](const Bytes& b) { return without(b, 0, 384); }, true, 3},
      {"ENTER, F5, ENTER, F10", 384 * (166 * 2 + 10), {"", "", "", ""},
       {keys::kEnter, keys::kF5, keys::kEnter, keys::kF10}, 4, [](const Bytes& b) { return without(b, 384, 768); },
       true, 3},
      {"F5 in a later block, then F10", 384 * (166 * 3 + 10), {"", "", block2, ""}, {keys::kF5, keys::kF10}, 2,
       [&](const Bytes& b) { return without(b, kBlock, kBlock + 384); }, true, 4},
      {"a short last record", 384 * 166 * 2 + 100, {"", "", "", ""}, {keys::kF10}, 1, whole, true, 3},
      {"a start offset", 384 * (166 * 2 + 10), {"1000", "", "", ""}, {keys::kF10}, 1,
       [](const Bytes& b) { return slice(b, 1000, b.size()); }, true, 3},
      {"a start offset, F5 then F10", 384 * (166 * 2 + 10), {"1000", "", "", ""}, {keys::kF5, keys::kF10}, 2,
       [](const Bytes& b) { return slice(b, 1384, b.size()); }, true, 3},
      {"a typed record size of 7", 64000 * 3 + 5, {"", "7", "", ""}, {keys::kF10}, 1, whole, true, 4},
      // The rest is copied ahead in runs of 4 MB.
      {"F10 before a rest of several runs", 384 * 166 * 70 + 100, {"", "", "", ""}, {keys::kF10}, 1, whole, true,
       71},
  };
  for (const RestPath path : {RestPath::Kernel, RestPath::ReadWrite, RestPath::AcrossFileSystems}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (path == RestPath::Kernel      ? ", kernel copy"
                                          : path == RestPath::ReadWrite ? ", read and write"
                                                                        : ", across file systems"));
      const Bytes file = pattern(c.length);
      std::unique_ptr<TempDir> drive_a;
      if (path == RestPath::AcrossFileSystems) {
        drive_a = other_file_system_dir();
        if (!drive_a) continue;
      }
      Session s(drive_a ? std::vector<std::pair<char, std::string>>{{'A', drive_a->path()}}
                        : std::vector<std::pair<char, std::string>>{});
      const std::string input = drive_a ? *drive_a / "XDAT3.TXT" : s.c("XDAT3.TXT");
      put_file(input, file);
      if (path == RestPath::ReadWrite) s.m.files().set_kernel_copy(false);
      std::vector<std::string> answers{drive_a ? "A3" : "3"};
      answers.insert(answers.end(), c.answers.begin(), c.answers.end());
      s.answer(answers, kKeyY);
      for (uint16_t k : c.keys) s.m.push_key(k);
      ASSERT_EQ(s.run(), 0);
      EXPECT_EQ(s.m.keys_left(), 0u);
      EXPECT_EQ(s.m.bells(), 0);
      const auto shown = s.status_waits();
      EXPECT_EQ(shown.size(), c.shown);
      const Bytes copy = s.copy();
      const Bytes expected = c.expected(file);
      EXPECT_EQ(copy.size(), expected.size());
      EXPECT_TRUE(copy == expected);
      EXPECT_TRUE(read_file(input) == file);
      const Bytes screen(s.m.text_buffer(), s.m.text_buffer() + pc::kTextBufferBytes);
      if (c.ends_blank) {
        std::string blank;
        for (int r = 0; r < 25; ++r) blank += std::string(80, ' ') + "\n";
        EXPECT_EQ(s.m.screen_text(), blank);
        // Behind the last block's counter, which the screen's clearing took.
        EXPECT_EQ(s.m.cursor_row(), 24);
        EXPECT_EQ(s.m.cursor_col(), ("Pass " + std::to_string(c.blocks)).size());
      } else {
        ASSERT_FALSE(s.waits.empty());
        EXPECT_TRUE(screen == s.waits.back().cells);
      }
    }
  }
}

// How the copy's disk fills while the rest of the input goes to it.
enum class Fill { FileSizeLimit, SmallFileSystem };

constexpr int kChildSkipped = 77;

// Run in a child, so that the limit or the mount stays there: F10 on the
// first record of a three-block input, the copy's disk filling in the
// second block. The child's exit code says what it saw.
int copy_until_the_disk_fills(Fill fill, bool kernel) {
  const Bytes file = pattern(384 * (166 * 2 + 10));
  bool stopped = false;
  {
    Session s;
    if (fill == Fill::SmallFileSystem) {
      // Drive C on a file system of 56 pages: the input and the first
      // block of the copy fit, the second block does not.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("recpatch-test", s.m.drive_c().c_str(), "tmpfs", 0, "size=224k") != 0)
        return kChildSkipped;
    }
    s.put("XDAT3.TXT", file);
    if (fill == Fill::FileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{100000, 100000};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    s.m.files().set_kernel_copy(kernel);
    s.answer({"3", "", "", "", ""}, kKeyY);
    s.m.push_key(keys::kF10);
    s.m.push_key(keys::kEnter);  // "Press RET and Abort"
    const int rc = s.run();
    const Bytes copy = s.copy();
    const bool cut_in_the_rest = fill == Fill::FileSizeLimit ? copy.size() == 100000
                                                             : copy.size() > 63744 && copy.size() < file.size();
    stopped = rc == 0 && s.m.keys_left() == 0 && s.m.sessions_ended() == 1 && s.status_waits().size() == 1 &&
              s.m.row_text(11, 24, 18) == "Disk Routine Error" && cut_in_the_rest &&
              copy == slice(file, 0, copy.size()) && read_file(s.c("XDAT3.TXT")) == file;
    if (fill == Fill::SmallFileSystem) umount2(s.m.drive_c().c_str(), MNT_DETACH);
  }
  return stopped ? 0 : 1;
}

TEST(CopyPass, ADiskThatFillsWhileTheRestIsCopiedEndsInTheDiskErrorBox) {
  for (const Fill fill : {Fill::FileSizeLimit, Fill::SmallFileSystem}) {
    for (const bool kernel : {true, false}) {
      SCOPED_TRACE(std::string(fill == Fill::FileSizeLimit ? "file size limit" : "small file system") +
                   (kernel ? ", kernel copy" : ", read and write"));
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) _exit(copy_until_the_disk_fills(fill, kernel));
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status));
      // A tmpfs of a set size needs a mount namespace of its own; where
      // none can be had, the file size limit stands for the full disk.
      if (WEXITSTATUS(status) == kChildSkipped) continue;
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
  }
}

TEST(RecordView, EscInTheSecondBlockLeavesExactlyTheFirstBlocksKeptRecords) {
  Session s;
  const Bytes file = pattern(384 * 200);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF5);  // record 1 deleted
  for (int i = 1; i < 166; ++i) s.m.push_key(keys::kEnter);
  s.m.push_key(keys::kEsc);  // the first record of the second block
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 167u);
  EXPECT_EQ(shown.back().text(24, 63, 11), "Record: 167");
  EXPECT_EQ(s.copy(), slice(file, 384, 384 * 166));
  EXPECT_EQ(s.m.bells(), 0);
}

TEST(RecordView, TheChangeByteIsOfferedRightAfterItIsShownAndReachesOnlyTheCopy) {
  Session s;
  const Bytes file = pattern(5000);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "1000", "", "", "1500"}, kKeyY);
  s.m.push_key(keys::kEnter);  // the pass's first record
  s.m.push_text("65\r");
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text(24, 63, 9), "Record: 3");
  const Wait* patch = s.first_patch_wait();
  ASSERT_NE(patch, nullptr);
  EXPECT_EQ(patch->text(24, 10, 16), "Change Byte 1500");
  const std::string value = std::to_string(file[1500]);
  EXPECT_EQ(patch->text(24, 30, 9 + static_cast<int>(value.size())), "Equal To " + value);
  EXPECT_EQ(patch->row, 24);
  EXPECT_EQ(patch->col, 54);
  // Byte 1500 is the 117th byte of the second record: line 1, column 36.
  EXPECT_NE(patch->ch(4, 36), ' ');
  EXPECT_EQ(patch->ch(4, 37), ' ');
  EXPECT_EQ(patch->ch(5, 37), ' ');
  Bytes expected = slice(file, 1000, file.size());
  expected[500] = 65;
  EXPECT_EQ(s.copy(), expected);
  EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
  // After the change the rest of the record was shown and nothing waited.
  EXPECT_EQ(s.m.keys_left(), 0u);
  EXPECT_EQ(s.m.bells(), 0);
}

TEST(RecordView, AnAcceptedChangeWithoutACopyLeavesNoTrace) {
  Session s;
  const Bytes file = pattern(2000);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "", "", "", "10"}, kKeyN);
  s.m.push_text("0\r");
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
  EXPECT_FALSE(exists(s.c("XDAT7.TXT")));
  EXPECT_TRUE(s.status_waits().empty());
}

TEST(RecordView, ARefusedChangeEndsThePassWithTheCompletedBlocksOnly) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
  };
  const Case cases[] = {
      {"esc", {keys::kEsc}},
      {"empty", {keys::kEnter}},
      {"not a number", {'x', keys::kEnter}},
      {"above 255", {'2', '5', '6', keys::kEnter}},
      {"negative", {'-', '1', keys::kEnter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(384 * 170);
    s.put("XDAT3.TXT", file);
    // The change byte lies in the second block's first record, the first
    // record shown.
    s.answer({"3", "", "", "63744", "64000"}, kKeyY);
    for (uint16_t k : c.keys) s.m.push_key(k < 0x100 ? pc::key_for_char(static_cast<uint8_t>(k)) : k);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), slice(file, 0, 63744));
    EXPECT_EQ(read_file(s.c("XDAT3.TXT")), file);
    EXPECT_EQ(s.m.bells(), 0);
    EXPECT_TRUE(s.status_waits().empty());
  }
}

TEST(RecordView, OffsetsPickTheRecordsShown) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // start, size, view, change
    std::string first_record;          // status line label of the first shown record
    std::string change_text;           // "" when no change is offered first
  };
  const Case cases[] = {
      // Pass-relative starts below 4,000 are hidden: the first shown is the
      // 12th record of the pass, numbered 3 + 11.
      {"view 5000 from start 1000", {"1000", "", "5000", ""}, "Record: 14", ""},
      {"view below start", {"1000", "", "10", ""}, "Record: 3", ""},
      // The view resets to the pass's start: its first record is shown, then
      // the change byte is offered in the third.
      {"change before view", {"1000", "", "6000", "2000"}, "Record: 3", "Change Byte 2000"},
      {"change at start", {"1000", "", "", "1000"}, "", "Change Byte 1000"},
      {"record number past 16 bits", {"70000", "1", "", ""}, "Record: 70001", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Session s;
    const Bytes file = pattern(80000);
    s.put("XDAT3.TXT", file);
    std::vector<std::string> answers{"3"};
    answers.insert(answers.end(), c.answers.begin(), c.answers.end());
    s.answer(answers, kKeyY);
    s.m.push_key(keys::kEnter);
    s.m.push_key(keys::kEnter);
    s.m.push_key(keys::kEnter);
    s.m.push_key(keys::kEsc);
    EXPECT_EQ(s.run(), 0);
    const std::vector<Wait> shown = s.status_waits();
    const Wait* first_status = shown.empty() ? nullptr : &shown[0];
    const Wait* first_patch = s.first_patch_wait();
    if (!c.first_record.empty()) {
      ASSERT_NE(first_status, nullptr);
      EXPECT_EQ(first_status->text(24, 63, static_cast<int>(c.first_record.size())), c.first_record);
    }
    if (!c.change_text.empty()) {
      ASSERT_NE(first_patch, nullptr);
      EXPECT_EQ(first_patch->text(24, 10, static_cast<int>(c.change_text.size())), c.change_text);
    }
  }
}

TEST(RecordView, TheChangeByteIsOfferedAtTheRightPlaceInTheRecord) {
  // Pass-relative byte 1,000 is byte 232 of the pass's third record: line 2,
  // column 72; nothing after it is shown before the dialogue.
  Session s;
  const Bytes file = pattern(4000);
  s.put("XDAT3.TXT", file);
  s.answer({"3", "1000", "", "6000", "2000"}, kKeyN);
  s.m.push_keys({keys::kEnter, keys::kEnter});
  s.m.push_key(keys::kEsc);
  ASSERT_EQ(s.run(), 0);
  const Wait* patch = s.first_patch_wait();
  ASSERT_NE(patch, nullptr);
  EXPECT_NE(patch->ch(7, 72), ' ');
  EXPECT_EQ(patch->ch(7, 73), ' ');
  EXPECT_EQ(patch->ch(8, 73), ' ');
  EXPECT_EQ(s.status_waits().size(), 2u);
}

TEST(RecordView, ARecordLongerThan640BytesShowsItsFirst640AndIsCopiedWhole) {
  Session s;
  const Bytes file = pattern(700 * 2, 700);
  s.put("XDAT4.TXT", file);
  // The change byte beyond the 640th is still offered, with its value.
  s.answer({"4", "", "700", "", "1390"}, kKeyY);
  s.m.push_key(keys::kEnter);
  s.m.push_text("1\r");
  ASSERT_EQ(s.run(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].ch(23, 79), ' ');
  EXPECT_EQ(shown[0].text(24, 63, 9), "Record: 1");
  Bytes expected = file;
  expected[1390] = 1;
  EXPECT_EQ(s.copy(), expected);
}

TEST(RecordView, AnEmptyPassShowsNothingAndWaitsForNothing) {
  for (const char* start : {"", "384"}) {
    SCOPED_TRACE(start);
    Session s;
    s.put("XDAT3.TXT", std::string(start).empty() ? Bytes{} : pattern(384));
    s.answer({"3", start, "", "", ""}, kKeyY);
    ASSERT_EQ(s.run(), 0);
    EXPECT_TRUE(s.status_waits().empty());
    EXPECT_TRUE(exists(s.c("XDAT7.TXT")));
    EXPECT_TRUE(s.copy().empty());
    EXPECT_EQ(s.m.bells(), 0);
  }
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
    ASSERT_FALSE(again.carry);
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


// Big and changing inputs: the file's true length and the bytes really read
// decide what is shown and copied. Files of 4 GB and more are sparse.
namespace big_and_changing {

// Runs then at the key wait that when picks out, after the session's own
// recording.
void at_wait(Session& s, std::function<bool(pc::ScriptedMachine&)> when,
             std::function<void()> then) {
  auto record = s.m.on_key_wait;
  s.m.on_key_wait = [record, when, then, done = false](pc::ScriptedMachine& mm) mutable {
    record(mm);
    if (!done && when(mm)) {
      done = true;
      then();
    }
  };
}

bool at_write_question(pc::ScriptedMachine& mm) { return mm.cursor_row() == 10 && mm.cursor_col() == 27; }
bool at_status_line(pc::ScriptedMachine& mm) { return mm.row_text(24, 0, 6) == "ENTRY:"; }

TEST(RecpatchFiles, AStartOffsetInAFileOfFourGigabytesAndMoreIsTakenAgainstItsTrueLength) {
  Session s;
  s.put("XDAT3.TXT", {});
  ASSERT_EQ(truncate(s.c("XDAT3.TXT").c_str(), static_cast<off_t>((uint64_t{1} << 32) + 993)), 0);
  s.answer({"3", "5000", "", "", ""}, kKeyN);
  s.m.push_key(keys::kEsc);
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.m.bells(), 0);
  const auto shown = s.status_waits();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text(24, 63, 10), "Record: 14");  // 5000 div 384 + 1
  EXPECT_EQ(shown[0].text(1, 0, 3), "000");
}

TEST(RecpatchFiles, AFileCutBelowTheTypedStartCopiesNothing) {
  Session s;
  s.put("XDAT3.TXT", pattern(3840));
  at_wait(s, at_write_question, [&] { ASSERT_EQ(truncate(s.c("XDAT3.TXT").c_str(), 500), 0); });
  s.answer({"3", "1000", "", "", ""}, kKeyY);
  ASSERT_EQ(s.run(), 0);
  EXPECT_TRUE(s.status_waits().empty());
  EXPECT_TRUE(exists(s.c("XDAT7.TXT")));
  EXPECT_TRUE(s.copy().empty());
}

TEST(RecpatchFiles, AFileCutDuringThePassIsCopiedAsFarAsItsBytesGo) {
  Session s;
  const Bytes file = pattern(200000, 640);
  s.put("XDAT4.TXT", file);
  // The first block is in the buffer already; the second read comes short.
  at_wait(s, at_status_line, [&] { ASSERT_EQ(truncate(s.c("XDAT4.TXT").c_str(), 70000), 0); });
  s.answer({"4", "", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF10);
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.copy(), slice(file, 0, 70000));
}

// sysfs gives its files the length of a page, whatever they hold.
TEST(RecpatchFiles, AFileWhoseSizeIsNotItsContentIsCopiedAsItReads) {
  const std::string dir = "/sys/kernel/mm/transparent_hugepage";
  if (access((dir + "/enabled").c_str(), R_OK) != 0) GTEST_SKIP() << "no sysfs here";
  const Bytes content = read_file(dir + "/enabled");
  Session s({{'S', dir}});
  s.m.push_text("\rS:ENABLED\r");
  s.answer({"", "", "", ""}, kKeyY);
  s.m.push_key(keys::kF10);
  ASSERT_EQ(s.run(), 0);
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(s.copy(), content);
}

// The host's pseudo files claim a size of 0 and may refuse the seek to
// their end: what they hold is what is copied. One that cannot even be read
// from its start does not open: the bell, and the end. (Drives reach them:
// a typed name has 15 characters at most.)
TEST(RecpatchFiles, AFileOfSizeNothingIsCopiedAsItReadsOrDoesNotOpen) {
  const std::vector<std::pair<char, std::string>> drives = {{'P', "/proc/self"}, {'K', "/proc/sys/kernel"}};
  for (const auto& [name, path] : {std::pair{"P:COMM", "/proc/self/comm"},
                                   std::pair{"K:HOSTNAME", "/proc/sys/kernel/hostname"}}) {
    SCOPED_TRACE(name);
    if (access(path, W_OK) != 0) continue;  // the host name is root's to write
    const Bytes content = read_file(path);
    ASSERT_FALSE(content.empty());
    Session s(drives);
    s.m.push_text(std::string("\r") + name + "\r");
    s.answer({"", "", "", ""}, kKeyY);
    s.m.push_key(keys::kF10);
    ASSERT_EQ(s.run(), 0);
    EXPECT_EQ(s.copy(), content);
    EXPECT_EQ(s.m.bells(), 0);
    EXPECT_EQ(s.status_waits().size(), 1u);
  }
  Session s(drives);
  s.m.push_text("\rP:MEM\r");
  ASSERT_EQ(s.run(), 0);
  EXPECT_EQ(s.m.bells(), 1);
  EXPECT_FALSE(exists(s.c("XDAT7.TXT")));
  EXPECT_NE(s.m.row_text(11, 24, 18), "Disk Routine Error");
  EXPECT_EQ(s.m.keys_left(), 0u);
}

}  // namespace big_and_changing

}  // namespace
