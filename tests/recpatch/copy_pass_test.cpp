// The record patcher's copy: exactly the kept records, however they reach
// it, and a disk that fills on the way.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "tests/recpatch/recpatch_fixture.h"

namespace {

using namespace recpatch_test;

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

}  // namespace
