// The printer port behind LPT1: a file, a command, a destination that
// cannot be opened, the home file LPT1.PCL, batches and pages, and what
// is said at the end.
#include "platform/printer_port.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc.h"
#include "tests/child_run.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

// The bytes of a long print stream: pages of 4,000 bytes.
uint8_t stream_byte(size_t i) { return i % 4000 == 3999 ? '\f' : static_cast<uint8_t>('A' + i % 23); }

// What the port says when `print` runs under a file size limit of its own:
// in a child process, the limit on every file it writes, SIGXFSZ ignored
// as the programs ignore it. Empty, with a failure, when the child failed.
std::string said_under_size_limit(rlim_t most, const std::function<std::string()>& print) {
  const ChildRun run = run_in_child([&] {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{most, most};
    setrlimit(RLIMIT_FSIZE, &limit);
    return print();
  });
  EXPECT_TRUE(run.ended_well()) << run.output;
  return run.ended_well() ? run.output : "";
}

// The port as LPT1 set to `lpt1` makes it.
pc::Result<pc::PrinterDestination> setting(const std::string& lpt1) { return pc::printer_destination(lpt1); }

void put_all(pc::PrinterPort& port, const std::string& s) {
  for (unsigned char c : s) port.put(c);
}

// A scratch directory that is also $HOME, where LPT1.PCL goes; the print
// server, which LPT1 unset asks for a default queue, is a socket that is
// not there: no test prints on a real printer. (The print queue tests run
// a server of their own: tests/printing/.)
class PrinterPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& [name, old] : saved_) {
      if (const char* v = std::getenv(name)) old = v;
    }
    setenv("HOME", dir_.c_str(), 1);
    setenv("CUPS_SERVER", (dir_ / "no-print-server").c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name, old->c_str(), 1);
      else unsetenv(name);
    }
  }
  fs::path home_file() const { return dir_ / "LPT1.PCL"; }

  TempDir scratch_{"lpt1-test-"};
  fs::path dir_ = scratch_.path();
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"HOME", {}}, {"CUPS_SERVER", {}}};
};

TEST_F(PrinterPortTest, AFileIsAppendedToPageByPage) {
  const fs::path out = dir_ / "out.pcl";
  put_file(out, "old page\f");
  {
    pc::PrinterPort port(setting(out.string()));
    EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);
    put_all(port, "NAME\r\n\fHEAD");
    // The form feed sent the page; the rest waits.
    EXPECT_EQ(file_text(out), "old page\fNAME\r\n\f");
    port.flush();
    EXPECT_EQ(file_text(out), "old page\fNAME\r\n\fHEAD");
    put_all(port, "ING");
    EXPECT_EQ(port.finish(), "LPT1: 2 pages to ~/out.pcl\n");
    EXPECT_EQ(file_text(out), "old page\fNAME\r\n\fHEADING");
    put_all(port, "LAST");
  }  // the end sends what is left, on the page already told of
  EXPECT_EQ(file_text(out), "old page\fNAME\r\n\fHEADINGLAST");
  EXPECT_FALSE(fs::exists(home_file()));
}

TEST_F(PrinterPortTest, ACommandTakesTheBytesAndWhatItSaysIsShownAtTheEnd) {
  const fs::path out = dir_ / "piped.pcl";
  pc::PrinterPort port(setting("|echo request queued; cat > '" + out.string() + "'"));
  EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);
  put_all(port, std::string("A\0B\x1b&d0D\f", 9));
  put_all(port, "C");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(out), std::string("A\0B\x1b&d0D\fC", 10));
  EXPECT_NE(said.find("said:\nrequest queued\n"), std::string::npos) << said;
  EXPECT_EQ(said.find("instead"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(home_file()));
}

TEST_F(PrinterPortTest, ACommandThatFailsLeavesAllItWasSentInTheHomeFile) {
  // The command ends at once: the first page may sit unread in the pipe, the
  // second is more than a pipe holds (1 MB) and meets a closed pipe. Neither
  // may kill the program or be lost.
  pc::PrinterPort port(setting("|exit 3"));
  put_all(port, "PAGE 1\f");
  put_all(port, std::string(2000000, 'x') + "\f");
  put_all(port, "PAGE 3\f");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(home_file()), "PAGE 1\f" + std::string(2000000, 'x') + "\fPAGE 3\f");
  EXPECT_NE(said.find("the command `exit 3` stopped taking the printer output"), std::string::npos) << said;
  EXPECT_NE(said.find("exit status 3"), std::string::npos) << said;
  EXPECT_NE(said.find("(2000015 bytes) was appended to " + home_file().string() + " instead"), std::string::npos)
      << said;
}

TEST_F(PrinterPortTest, ACommandThatEndsBadlyAfterReadingEverythingIsReported) {
  const fs::path out = dir_ / "taken.pcl";
  pc::PrinterPort port(setting("|cat > '" + out.string() + "'; echo no such queue >&2; exit 1"));
  put_all(port, "PAGE\f");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(out), "PAGE\f");
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
  EXPECT_NE(said.find("ended with exit status 1"), std::string::npos) << said;
  EXPECT_NE(said.find("said:\nno such queue\n"), std::string::npos) << said;
}

TEST_F(PrinterPortTest, ACommandThatLeavesPagesUnreadHasFailed) {
  // Whatever its exit status, a command whose input was closed (it ended,
  // or closed it) with bytes in the pipe lost them: its pages are filed at
  // home and that is said. One that never ran (no command) is refused.
  const std::string page = "\x1b&a20CREPORT.TXT\r\n" + std::string(453, 'h') + "\r\n\f";  // 474 bytes
  const fs::path out = dir_ / "o";
  struct Case {
    std::string lpt1;
    std::string said;  // the reason, where it does not depend on when the command ends
  };
  const Case cases[] = {
      {"|true", ""},
      {"|head -c 10 > '" + out.string() + "'", "stopped reading with the last 464 bytes of the printer output unread"},
      {"|exec 0<&-; sleep 1", ""},
      {"|sleep 1", "stopped reading with the last 474 bytes of the printer output unread"},
      {"|sleep 1; exit 2",
       "stopped reading with the last 474 bytes of the printer output unread and ended with exit status 2"},
      {"|", "LPT1 is \"|\": no command after the |"},
      {"| ", "LPT1 is \"| \": no command after the |"},
  };
  for (const Case& c : cases) {
    fs::remove(home_file());
    pc::PrinterPort port(setting(c.lpt1));
    put_all(port, page);
    const std::string said = port.finish();
    EXPECT_EQ(file_text(home_file()), page) << c.lpt1;
    EXPECT_NE(said.find("(474 bytes) was appended to " + home_file().string() + " instead"), std::string::npos)
        << c.lpt1 << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.lpt1 << ": " << said;
  }
  EXPECT_EQ(file_text(out), page.substr(0, 10));
}

TEST_F(PrinterPortTest, WhatTheScratchFileHeldWhenItFilledIsFiled) {
  // The scratch file that keeps what a command was sent fills (a file size
  // limit) in the middle of the stream, then the command fails: what the
  // scratch file holds goes home, and the rest is counted exactly. In a
  // child process: the limit is its own.
  constexpr size_t kLimit = 40000;
  constexpr size_t kSent = 100424;
  std::string stream;
  for (size_t i = 0; i < kSent; ++i) stream += static_cast<char>(stream_byte(i));
  const std::string said = said_under_size_limit(kLimit, [&stream] {
    pc::PrinterPort port(setting("|cat > /dev/null; exit 1"));
    port.put_run(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    return port.finish();
  });
  const std::string filed = file_text(home_file());
  EXPECT_TRUE(filed == stream.substr(0, kLimit)) << filed.size() << " bytes filed";
  EXPECT_NE(said.find("ended with exit status 1"), std::string::npos) << said;
  EXPECT_NE(said.find("(" + std::to_string(kLimit) + " bytes) was appended to " + home_file().string()),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(std::to_string(kSent - kLimit) + " bytes sent to the command `cat > /dev/null; exit 1` are not in " +
                      home_file().string() + ": cannot keep a copy of it: File too large"),
            std::string::npos)
      << said;
}

TEST_F(PrinterPortTest, ACommandWhoseChildHoldsItsInputIsWaitedForWithoutSpinning) {
  // The command ends at once and its child holds the pipe for a second,
  // reading nothing: its end wakes the wait once, and then the wait sleeps
  // between looks (a wait that spun would use the second's CPU time).
  const std::string page = "PAGE\f";
  pc::PrinterPort port(setting("|exec 3<&0; (sleep 1 <&3 &); exit 0"));
  put_all(port, page);
  rusage before {}, after {};
  getrusage(RUSAGE_THREAD, &before);
  const std::string said = port.finish();
  getrusage(RUSAGE_THREAD, &after);
  const auto us = [](const rusage& r) {
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000000L + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
  };
  EXPECT_LT(us(after) - us(before), 300000L);
  EXPECT_NE(said.find("stopped reading with the last 5 bytes of the printer output unread"), std::string::npos) << said;
  EXPECT_EQ(file_text(home_file()), page);
}

// In a child with a mount namespace of its own: an ext4 disk in `dir`,
// with `free_bytes` left on it, is HOME and TMPDIR, and `stream` goes to
// a command that fails. 0: the home file holds the stream; 77: no such
// disk can be had here.
constexpr int kNoDisk = 77;
int fail_on_a_small_disk(const fs::path& dir, uint64_t free_bytes, const std::string& stream) {
  const fs::path image = dir / "disk.img", disk = dir / "disk";
  fs::create_directory(disk);
  const std::string make = "mkfs.ext4 -q -F -m 0 -O ^has_journal '" + image.string() + "' 8M >/dev/null 2>&1";
  const std::string mount = "mount -o loop '" + image.string() + "' '" + disk.string() + "' 2>/dev/null";
  if (unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      std::system(make.c_str()) != 0 || std::system(mount.c_str()) != 0)
    return kNoDisk;
  struct statvfs st {};
  const int filler = open((disk / "filler").c_str(), O_CREAT | O_WRONLY, 0600);
  if (statvfs(disk.c_str(), &st) != 0 || filler < 0) return 1;
  const uint64_t left = uint64_t{st.f_bfree} * st.f_frsize;
  if (left <= free_bytes || fallocate(filler, 0, 0, static_cast<off_t>(left - free_bytes)) != 0) return 1;
  close(filler);
  setenv("HOME", disk.c_str(), 1);
  setenv("TMPDIR", disk.c_str(), 1);
  {
    pc::PrinterPort port(setting("|cat > /dev/null; exit 1"));
    port.put_run(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
    port.finish();
  }
  const bool all = file_text(disk / "LPT1.PCL") == stream;
  umount2(disk.c_str(), MNT_DETACH);
  return all ? 0 : 1;
}

TEST_F(PrinterPortTest, ACommandThatFailsOnANearlyFullDiskLeavesEveryByteAtHome) {
  // The scratch file holds blocks ahead of what it was sent; when the
  // command fails, the home file on the same disk must get them back. 1.5
  // MB left and 640 KB sent: two copies fit, but not beside the 1 MB the
  // scratch file was given ahead.
  std::string stream;
  for (size_t i = 0; i < 640 * 1024; ++i) stream += static_cast<char>(stream_byte(i));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(fail_on_a_small_disk(dir_, 1536 * 1024, stream));
  int st = 0;
  ASSERT_EQ(waitpid(child, &st, 0), child);
  ASSERT_TRUE(WIFEXITED(st));
  if (WEXITSTATUS(st) == kNoDisk) GTEST_SKIP() << "no loop-mounted disk can be made here";
  EXPECT_EQ(WEXITSTATUS(st), 0);
}

TEST_F(PrinterPortTest, AFileThatFillsInTheMiddleOfABatchCutsThatPage) {
  // A file fills (a file size limit) in the middle of page 2's first
  // batch: the page is named as cut at the byte it reached, and the batch
  // and all after it are filed. In a child process: the limit is its own.
  constexpr size_t kPage = 300 * 1024, kLimit = 400 * 1024;
  std::string stream;
  for (char c : {'a', 'b'}) stream += std::string(kPage - 1, c) + "\f";
  const fs::path out = dir_ / "out.pcl";
  const std::string said = said_under_size_limit(kLimit, [&] {
    pc::PrinterPort port(setting(out.string()));
    for (size_t at = 0; at < stream.size(); at += 1000)
      port.put_run(reinterpret_cast<const uint8_t*>(stream.data()) + at, std::min<size_t>(1000, stream.size() - at));
    return port.finish();
  });
  // Page 1 went in two batches, page 2's first ends at 512 KB of the
  // stream: the limit falls inside it, and what is filed fits below it.
  EXPECT_EQ(file_text(out), stream.substr(0, kLimit));
  EXPECT_TRUE(file_text(home_file()) == stream.substr(kPage)) << file_text(home_file()).size() << " bytes filed";
  EXPECT_NE(said.find("page 2 was cut: only its first " + std::to_string(kLimit - kPage) + " bytes reached " +
                      out.string()),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("(" + std::to_string(stream.size() - kPage) + " bytes) was appended to " +
                      home_file().string()),
            std::string::npos)
      << said;
}

TEST_F(PrinterPortTest, ADestinationThatCannotBeOpenedSendsThePagesHome) {
  const std::string bad = (dir_ / "no-such-dir" / "lp").string();
  pc::PrinterPort port(setting(bad));
  EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);  // never hangs the program
  put_all(port, "PAGE\f");
  put_all(port, "MORE");
  const std::string said = port.finish();
  EXPECT_EQ(file_text(home_file()), "PAGE\fMORE");
  EXPECT_EQ(said, "LPT1: cannot open " + bad + ": No such file or directory\n" +
                      "LPT1: the printer output (9 bytes) was appended to " + home_file().string() +
                      " instead\n");
  // Once told, the end has nothing new to say.
  EXPECT_EQ(port.finish(), "");
}

TEST_F(PrinterPortTest, APrinterThatIsNotThereIsNotMadeAFile) {
  // A USB printer that is not plugged in has no device node: the pages go
  // home, and no file stands in /dev for the printer (to be taken for it
  // by the next run).
  const std::string absent = "/dev/tollbrook-test-lp" + std::to_string(getpid());
  {
    pc::PrinterPort port(setting(absent));
    put_all(port, "PAGE\f");
    EXPECT_EQ(port.finish(), "LPT1: cannot open " + absent + ": No such file or directory\n" +
                                 "LPT1: the printer output (5 bytes) was appended to " + home_file().string() +
                                 " instead\n");
  }
  EXPECT_FALSE(fs::exists(absent));
  fs::remove(absent);
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
}

TEST_F(PrinterPortTest, WhatNobodyAskedForIsSaidOnStderrAtTheEnd) {
  const std::string bad = (dir_ / "no-such-dir" / "lp").string();
  testing::internal::CaptureStderr();
  {
    pc::PrinterPort port(setting(bad));
    put_all(port, "PAGE\f");
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("LPT1: cannot open " + bad), std::string::npos) << err;
  EXPECT_NE(err.find("appended to " + home_file().string() + " instead"), std::string::npos) << err;
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
}

TEST_F(PrinterPortTest, WhenTheHomeFileFailsTooTheLossIsCounted) {
  fs::create_directory(home_file());  // LPT1.PCL cannot be opened for writing
  const std::string bad = (dir_ / "no-such-dir" / "lp").string();
  pc::PrinterPort port(setting(bad));
  put_all(port, "PAGE\f");
  const std::string said = port.finish();
  EXPECT_NE(said.find("cannot open " + bad), std::string::npos) << said;
  EXPECT_NE(said.find("5 bytes of printer output were lost: cannot open " + home_file().string() +
                      ": Is a directory"),
            std::string::npos)
      << said;
}

TEST_F(PrinterPortTest, UnsetItGoesToTheHomeDirectoryAndSaysWhere) {
  if (access("/dev/lp0", W_OK) == 0) GTEST_SKIP() << "this machine has a writable /dev/lp0";
  pc::PrinterPort port(pc::PrinterDestination{});
  EXPECT_EQ(port.finish(), "");  // nothing printed, nothing created
  EXPECT_FALSE(fs::exists(home_file()));
  put_all(port, "PAGE\f");
  EXPECT_EQ(port.finish(), "LPT1: the printer output (5 bytes) was appended to " + home_file().string() +
                               "; set LPT1 to send it to a printer\n");
  EXPECT_EQ(file_text(home_file()), "PAGE\f");
}

TEST_F(PrinterPortTest, ACharacterDeviceThatIsNoParallelPortIsNeverBusy) {
  pc::PrinterPort port(setting("/dev/null"));
  EXPECT_EQ(port.status(), pc::kPrinterNotBusy | pc::kPrinterSelected);
  put_all(port, "PAGE\f");
  EXPECT_EQ(port.finish(), "LPT1: 1 page to /dev/null\n");
}

TEST_F(PrinterPortTest, TheEndSaysWhereThePagesWent) {
  // A page ends at its form feed; the bytes after the last one are a page
  // too. A path in the home directory is shown from ~. (A queue's line:
  // tests/printing/; a failure's and the default file's: above.)
  TempDir elsewhere{"lpt1-elsewhere-"};
  const std::string outside = (fs::path(elsewhere.path()) / "pages.pcl").string();
  const std::string piped = (dir_ / "piped.pcl").string();
  struct Case {
    std::string lpt1, printed, said;
  };
  const Case cases[] = {
      {(dir_ / "pages.pcl").string(), "A\fB\fC\fD\fE\fF\f", "LPT1: 6 pages to ~/pages.pcl\n"},
      {(dir_ / "pages.pcl").string(), "A\f", "LPT1: 1 page to ~/pages.pcl\n"},
      {outside, "A\fB", "LPT1: 2 pages to " + outside + "\n"},
      {"|cat > '" + piped + "'", "A\fB\fC\f", "LPT1: 3 pages to the command `cat > '" + piped + "'`\n"},
      {"/dev/null", "A\f\f", "LPT1: 2 pages to /dev/null\n"},
      {(dir_ / "pages.pcl").string(), "", ""},  // nothing printed, nothing said
  };
  for (const Case& c : cases) {
    fs::remove(dir_ / "pages.pcl");
    pc::PrinterPort port(setting(c.lpt1));
    put_all(port, c.printed);
    EXPECT_EQ(port.finish(), c.said) << c.lpt1 << " after " << c.printed.size() << " bytes";
    EXPECT_EQ(port.finish(), "") << c.lpt1 << ": told once";
  }
}

TEST_F(PrinterPortTest, RunsReachTheDestinationInTheBatchesOfSingleBytes) {
  // A stream sent a byte at a time (as a port with a busy line takes it)
  // and in runs of many lengths, put or made in place: after every run the
  // file holds what it held after the run's last byte sent alone. The file only grows by
  // whole batches, so its size after each call shows where they end.
  const std::string bound(65536, 'y');
  const std::string long_text(70000, 'x');
  const std::string streams[] = {
      "",
      "\r\n\x1b&a20CREPORT.TXT\r\n\x1b&a5CNo Headings\f",
      "A\fB\r\n\fC",
      "\f\f\f",
      std::string("\0\x1b&d0D\x1b&d@\x83\xa9\f\0", 14),
      long_text + "\f" + long_text,           // the bound on what waits, twice
      bound.substr(1) + "\fz",                 // a form feed as the bound's last byte
      bound + "\f",                            // the bound reached just before one
  };
  const std::vector<size_t> schedules[] = {{1}, {2}, {7}, {13, 1, 4099}, {65535}, {65536}, {1u << 20}};
  const fs::path out = dir_ / "out.pcl";
  const auto size_now = [&out] {
    struct stat st {};
    return stat(out.c_str(), &st) == 0 ? static_cast<uintmax_t>(st.st_size) : 0;
  };
  for (const std::string& stream : streams) {
    std::vector<uintmax_t> after_byte;
    fs::remove(out);
    {
      pc::PrinterPort port(setting(out.string()));
      for (unsigned char c : stream) {
        port.put(c);
        after_byte.push_back(size_now());
      }
    }
    ASSERT_EQ(file_text(out), stream);
    // Runs put, and runs made in the port's room (as long as it lets them
    // be, past the bound of a batch too).
    for (const bool in_place : {false, true}) {
      for (const std::vector<size_t>& lengths : schedules) {
        fs::remove(out);
        {
          pc::PrinterPort port(setting(out.string()));
          const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
          for (size_t at = 0, k = 0; at < stream.size(); ++k) {
            size_t n = std::min(lengths[k % lengths.size()], stream.size() - at);
            if (in_place) {
              const std::span<uint8_t> room = port.room(n);
              n = std::min(n, room.size());
              std::memcpy(room.data(), bytes + at, n);
              port.put_gathered(n);
            } else {
              port.put_run(bytes + at, n);
            }
            at += n;
            ASSERT_EQ(size_now(), after_byte[at - 1])
                << (in_place ? "made in place, " : "") << "runs of " << lengths[0] << ", at " << at;
          }
        }
        EXPECT_EQ(file_text(out), stream) << (in_place ? "made in place, " : "") << "runs of " << lengths[0];
      }
    }
  }
}

TEST_F(PrinterPortTest, BatchesAfterAShortPageEndOnTheFilesPages) {
  // Writes that begin and end inside a file's pages cost the page cache
  // far more: after a page of two bytes, a long one still reaches the file
  // in batches that end on a page boundary, put or made in place.
  const fs::path out = dir_ / "out.pcl";
  const std::string page(600000, 'x');
  for (const bool in_place : {false, true}) {
    fs::remove(out);
    pc::PrinterPort port(setting(out.string()));
    put_all(port, "A\f");
    for (size_t at = 0; at < page.size();) {
      const size_t n = std::min<size_t>(100000, page.size() - at);
      if (in_place) {
        const std::span<uint8_t> room = port.room(n);
        const size_t made = std::min(n, room.size());
        std::memcpy(room.data(), page.data() + at, made);
        port.put_gathered(made);
        at += made;
      } else {
        port.put_run(reinterpret_cast<const uint8_t*>(page.data() + at), n);
        at += n;
      }
    }
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_GT(st.st_size, 2) << (in_place ? "made in place" : "put");
    EXPECT_EQ(st.st_size % 4096, 0) << (in_place ? "made in place" : "put");
    port.finish();
    EXPECT_EQ(file_text(out), "A\f" + page);
  }
}

TEST_F(PrinterPortTest, APageTheProgramDidNotFinishIsNamed) {
  // The program was ended by a signal in the middle of a page: what is
  // pending is not sent, and the page is named with why.
  const std::string why = "the program was ended by signal 15 (Terminated)";
  struct Case {
    bool flushed_part;  // part of the page was sent before a key wait
    std::string sent, said;
  };
  const fs::path out = dir_ / "out.pcl";
  const Case cases[] = {
      {false, "FIRST\f", "LPT1: 1 page to ~/out.pcl\nLPT1: page 2 of SEC?OND.TXT was not sent: " + why + "\n"},
      {true, "FIRST\fSEC",
       "LPT1: 1 page to ~/out.pcl\nLPT1: page 2 of SEC?OND.TXT was cut: only its first 3 bytes reached " +
           out.string() + "; the rest was not sent: " + why + "\n"},
  };
  for (const Case& c : cases) {
    fs::remove(out);
    pc::PrinterPort port(setting(out.string()));
    port.name_page("FIRST.TXT");
    put_all(port, "FIRST\f");
    port.name_page("SEC\nOND.TXT");  // a name's control bytes stand as on paper
    put_all(port, "SEC");
    if (c.flushed_part) port.flush();
    put_all(port, "OND");
    port.abandon(why);
    put_all(port, "LATER\f");  // nothing more is sent
    EXPECT_EQ(port.finish(), c.said);
    EXPECT_EQ(file_text(out), c.sent);
  }
  EXPECT_FALSE(fs::exists(home_file()));
}

bool holds_the_stream(const fs::path& file, size_t bytes) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> run(1 << 16);
  size_t at = 0;
  while (in.read(run.data(), static_cast<std::streamsize>(run.size())) || in.gcount() > 0) {
    for (std::streamsize k = 0; k < in.gcount(); ++k, ++at)
      if (at >= bytes || static_cast<uint8_t>(run[static_cast<size_t>(k)]) != stream_byte(at)) return false;
  }
  return at == bytes;
}

long status_kb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field) + 1);
  return -1;
}

TEST_F(PrinterPortTest, WhatACommandWasSentIsKeptOffTheHeap) {
  // 64 MB printed to a command, in a child process of its own: its peak
  // memory grows by far less, and a command that fails still leaves every
  // byte in the home file.
  constexpr size_t kBytes = size_t{64} << 20;
  constexpr long kMostGrowthKb = 16 * 1024;
  const fs::path out = dir_ / "taken.pcl";
  struct Case {
    std::string lpt1;
    fs::path gets_all;
  };
  const Case cases[] = {
      {"|cat > '" + out.string() + "'", out},
      {"|cat > /dev/null; exit 1", home_file()},
  };
  for (const Case& c : cases) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const long before = status_kb("VmRSS:");
      {
        pc::PrinterPort port(setting(c.lpt1));
        uint8_t run[4096];
        for (size_t at = 0; at < kBytes; at += sizeof run) {
          for (size_t k = 0; k < sizeof run; ++k) run[k] = stream_byte(at + k);
          port.put_run(run, sizeof run);
        }
        port.finish();
      }
      const long growth = status_kb("VmHWM:") - before;
      const ssize_t w = write(report[1], &growth, sizeof growth);
      _exit(w == sizeof growth && before > 0 ? 0 : 1);
    }
    close(report[1]);
    long growth = -1;
    const ssize_t got = read(report[0], &growth, sizeof growth);
    close(report[0]);
    int st = 0;
    waitpid(child, &st, 0);
    ASSERT_TRUE(got == sizeof growth && WIFEXITED(st) && WEXITSTATUS(st) == 0) << c.lpt1;
    EXPECT_LE(growth, kMostGrowthKb) << c.lpt1;
    EXPECT_TRUE(holds_the_stream(c.gets_all, kBytes)) << c.lpt1;
    fs::remove(home_file());
  }
}

}  // namespace
