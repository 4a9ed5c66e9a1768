// The stand-in PC's DOS files: names found without regard to case, drives
// and host paths, handles, reads, writes and seeks, copies inside the
// kernel or not, files that wait, renames, directory searches.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/scripted.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(pc::DosFiles& f, uint16_t h) {
  char buf[256];
  const pc::DosResult r = f.read(h, buf, sizeof buf);
  EXPECT_TRUE(r.ok());
  return std::string(buf, r.value);
}

TEST(DosFiles, NamesAreFoundWithoutRegardToCaseOneComponentAtATime) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  fs::create_directories(m.path_on_c("docs/Old"));
  put_file(m.path_on_c("xdat7.txt"), "seven");
  put_file(m.path_on_c("docs/Old/a.txt"), "deep");

  for (const char* name : {"C:XDAT7.TXT", "C:xdat7.txt", "XDAT7.TXT", "C:\\XDAT7.TXT"}) {
    const pc::DosResult h = f.open(name, pc::kAccessReadWrite);
    ASSERT_TRUE(h.ok()) << name;
    EXPECT_EQ(read_all(f, static_cast<uint16_t>(h.value)), "seven") << name;
    EXPECT_TRUE(f.close(static_cast<uint16_t>(h.value)).ok());
  }
  for (const char* name : {"C:\\DOCS\\OLD\\A.TXT", "C:docs/old/A.txt", "C:\\docs/OLD\\a.TXT"}) {
    const pc::DosResult h = f.open(name, pc::kAccessRead);
    ASSERT_TRUE(h.ok()) << name;
    EXPECT_EQ(read_all(f, static_cast<uint16_t>(h.value)), "deep") << name;
    f.close(static_cast<uint16_t>(h.value));
  }

  // A create finds the same file and empties it; a new name is made as given.
  const pc::DosResult c = f.create("C:XDAT7.TXT", 0);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(f.write(static_cast<uint16_t>(c.value), "7", 1).ok());
  f.close(static_cast<uint16_t>(c.value));
  EXPECT_EQ(file_text(m.path_on_c("xdat7.txt")), "7");
  EXPECT_FALSE(fs::exists(m.path_on_c("XDAT7.TXT")));
  const pc::DosResult n = f.create("C:\\DOCS\\New.Txt", 0);
  ASSERT_TRUE(n.ok());
  f.close(static_cast<uint16_t>(n.value));
  EXPECT_TRUE(fs::exists(m.path_on_c("docs/New.Txt")));

  // An exact match wins over a name that differs only in case.
  put_file(m.path_on_c("XDAT7.TXT"), "upper");
  const pc::DosResult u = f.open("C:XDAT7.TXT", pc::kAccessRead);
  ASSERT_TRUE(u.ok());
  EXPECT_EQ(read_all(f, static_cast<uint16_t>(u.value)), "upper");
}

TEST(DosFiles, DrivesMapToTheirDirectoriesAndHostPathsStandAsTyped) {
  TempDir x, elsewhere;
  const std::string gone = x.path() + "/not-there";
  pc::ScriptedMachine m({{'X', x.path()}, {'G', gone}});
  pc::DosFiles& f = m.files();
  put_file(x.path() + "/DATA.BIN", "on x");
  put_file(elsewhere.path() + "/plain", "host");
  put_file(m.path_on_c("here.txt"), "on c");

  EXPECT_EQ(f.host_path("x:data.bin"), x.path() + "/DATA.BIN");
  EXPECT_EQ(f.host_path("C:\\HERE.TXT"), m.drive_c() + "/here.txt");
  EXPECT_EQ(f.host_path("here.txt"), m.drive_c() + "/here.txt");

  const pc::DosResult h = f.open((elsewhere.path() + "/plain").c_str(), pc::kAccessReadWrite);
  ASSERT_TRUE(h.ok());
  EXPECT_EQ(read_all(f, static_cast<uint16_t>(h.value)), "host");
  // A relative host path starts from drive C's directory.
  const std::string up = "../" + fs::path(elsewhere.path()).filename().string() + "/plain";
  EXPECT_TRUE(f.open(up.c_str(), pc::kAccessRead).ok());

  // A drive without a directory, or with one that is missing, does not exist.
  EXPECT_EQ(f.open("Q:A.TXT", pc::kAccessReadWrite).error, pc::kErrPathNotFound);
  EXPECT_EQ(f.open("G:A.TXT", pc::kAccessReadWrite).error, pc::kErrPathNotFound);
  EXPECT_EQ(f.create("Q:A.TXT", 0).error, pc::kErrPathNotFound);
  EXPECT_EQ(f.host_path("G:A.TXT"), std::nullopt);
  EXPECT_EQ(f.host_path("C:\\NONE\\A.TXT"), std::nullopt);
}

// ".." on a drive goes up by the name and stops at the drive's root; a
// host path goes where it leads.
TEST(DosFiles, ParentDirectoriesOnADriveStayOnTheDrive) {
  TempDir x;
  fs::create_directories(x.path() + "/d/sub");
  put_file(x.path() + "/outside.txt", "outside");
  put_file(x.path() + "/d/top.txt", "top");
  fs::create_directory_symlink(x.path(), x.path() + "/d/sub/away");
  pc::ScriptedMachine m({{'D', x.path() + "/d"}});
  pc::DosFiles& f = m.files();
  for (const char* name : {"D:SUB\\..\\TOP.TXT", "D:\\SUB\\.\\..\\top.txt", "D:NONE\\..\\TOP.TXT",
                           "D:SUB\\AWAY\\..\\..\\TOP.TXT"}) {
    const pc::DosResult h = f.open(name, pc::kAccessRead);
    ASSERT_TRUE(h.ok()) << name;
    EXPECT_EQ(read_all(f, static_cast<uint16_t>(h.value)), "top") << name;
    f.close(static_cast<uint16_t>(h.value));
  }
  for (const char* name : {"D:..\\OUTSIDE.TXT", "D:\\..", "D:SUB\\..\\..\\outside.txt", "\\..\\x"}) {
    EXPECT_EQ(f.open(name, pc::kAccessRead).error, pc::kErrPathNotFound) << name;
    EXPECT_EQ(f.host_path(name), std::nullopt) << name;
  }
  const std::string host = x.path() + "/d/../outside.txt";
  EXPECT_TRUE(f.open(host.c_str(), pc::kAccessRead).ok());
}

TEST(DosFiles, AnOpenFileIsKnownUnderEveryNameThatReachesIt) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  put_file(m.path_on_c("xdat7.txt"), "seven");
  put_file(m.path_on_c("other.txt"), "other");
  fs::create_symlink(m.path_on_c("xdat7.txt"), m.path_on_c("link.txt"));
  const pc::DosResult h = f.open("LINK.TXT", pc::kAccessReadWrite);
  ASSERT_TRUE(h.ok());
  const auto handle = static_cast<uint16_t>(h.value);
  const std::string host_name = m.path_on_c("xdat7.txt");
  for (const char* name : {"C:XDAT7.TXT", "xdat7.txt", host_name.c_str()}) {
    EXPECT_TRUE(f.same_file(handle, name)) << name;
  }
  EXPECT_FALSE(f.same_file(handle, "C:OTHER.TXT"));
  EXPECT_FALSE(f.same_file(handle, "C:MISSING.TXT"));
  EXPECT_TRUE(f.close(handle).ok());
  EXPECT_FALSE(f.same_file(handle, "C:XDAT7.TXT"));
}

TEST(DosFiles, FailuresComeBackAsTheDosErrorCodes) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  fs::create_directory(m.path_on_c("dir"));
  put_file(m.path_on_c("ro_all.txt"), "r");
  put_file(m.path_on_c("ro_user.txt"), "r");
  put_file(m.path_on_c("none.txt"), "r");
  chmod(m.path_on_c("ro_all.txt").c_str(), 0444);  // chmod a-w
  chmod(m.path_on_c("ro_user.txt").c_str(), 0464);  // chmod u-w: group may write, DOS says read-only
  chmod(m.path_on_c("none.txt").c_str(), 0);
  mkfifo(m.path_on_c("pipe").c_str(), 0666);

  struct Case {
    const char* what;
    pc::DosResult result;
    uint16_t error;
  };
  const Case cases[] = {
      {"open missing file", f.open("C:MISSING.TXT", pc::kAccessReadWrite), pc::kErrFileNotFound},
      {"open in missing dir", f.open("C:\\NODIR\\A.TXT", pc::kAccessReadWrite), pc::kErrPathNotFound},
      {"open below a file", f.open("C:RO_ALL.TXT\\A.TXT", pc::kAccessReadWrite), pc::kErrPathNotFound},
      {"open a directory", f.open("C:DIR", pc::kAccessRead), pc::kErrAccessDenied},
      {"open read-only rw", f.open("C:RO_ALL.TXT", pc::kAccessReadWrite), pc::kErrAccessDenied},
      {"open u-w for writing", f.open("C:RO_USER.TXT", pc::kAccessWrite), pc::kErrAccessDenied},
      {"open mode 000 rw", f.open("C:NONE.TXT", pc::kAccessReadWrite), pc::kErrAccessDenied},
      {"open bad access mode", f.open("C:NONE.TXT", 3), pc::kErrInvalidAccess},
      // Not plain files: refused at once, never waited on.
      {"open a FIFO to read", f.open("C:PIPE", pc::kAccessRead), pc::kErrAccessDenied},
      {"open a FIFO to write", f.open("C:PIPE", pc::kAccessWrite), pc::kErrAccessDenied},
      {"open a FIFO rw", f.open("C:PIPE", pc::kAccessReadWrite), pc::kErrAccessDenied},
      {"open a device", f.open("/dev/null", pc::kAccessReadWrite), pc::kErrAccessDenied},
      {"create over a FIFO", f.create("C:PIPE", 0), pc::kErrAccessDenied},
      {"create over read-only", f.create("C:RO_USER.TXT", 0), pc::kErrAccessDenied},
      {"create a directory", f.create("C:DIR", 0), pc::kErrAccessDenied},
      {"create in missing dir", f.create("C:\\NODIR\\A.TXT", 0), pc::kErrPathNotFound},
      {"delete missing", f.remove("C:MISSING.TXT"), pc::kErrFileNotFound},
      {"delete read-only", f.remove("C:RO_ALL.TXT"), pc::kErrAccessDenied},
      {"delete a directory", f.remove("C:DIR"), pc::kErrAccessDenied},
      {"rename missing", f.rename("C:MISSING.TXT", "C:B.TXT"), pc::kErrFileNotFound},
      {"rename onto existing", f.rename("C:NONE.TXT", "C:ro_all.txt"), pc::kErrAccessDenied},
      {"rename into missing dir", f.rename("C:NONE.TXT", "C:\\NODIR\\B.TXT"), pc::kErrPathNotFound},
      {"close never opened", f.close(9), pc::kErrInvalidHandle},
      {"close a device handle", f.close(1), pc::kErrInvalidHandle},
      {"read bad handle", f.read(200, nullptr, 1), pc::kErrInvalidHandle},
      {"seek bad handle", f.seek(5, 0, 0), pc::kErrInvalidHandle},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result.ok()) << c.what;
    EXPECT_EQ(c.result.error, c.error) << c.what;
  }
  // Reading is still allowed, and nothing above changed a file.
  const pc::DosResult ro = f.open("C:RO_ALL.TXT", pc::kAccessRead);
  ASSERT_TRUE(ro.ok());
  const uint16_t h = static_cast<uint16_t>(ro.value);
  EXPECT_EQ(f.write(h, "x", 1).error, pc::kErrAccessDenied);
  EXPECT_EQ(f.seek(h, 3, 0).error, pc::kErrInvalidFunction);
  EXPECT_TRUE(f.close(h).ok());
  EXPECT_EQ(f.close(h).error, pc::kErrInvalidHandle);
  EXPECT_EQ(file_text(m.path_on_c("ro_user.txt")), "r");
  EXPECT_TRUE(fs::exists(m.path_on_c("ro_all.txt")));
}

// A name that goes on past a file's name with a separator, or with "."
// after one, names a directory: neither DOS nor the host takes it for the
// file.
TEST(DosFiles, ANameGoingOnPastAFileNamesADirectory) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  put_file(m.path_on_c("doc.txt"), "doc");
  fs::create_directory(m.path_on_c("dir"));
  put_file(m.path_on_c("dir/in.txt"), "in");
  for (const char* name : {"C:DOC.TXT\\", "DOC.TXT/", "doc.txt/.", "C:\\DOC.TXT\\.", "C:DOC.TXT\\.\\",
                           "C:NONE\\"}) {
    EXPECT_EQ(f.open(name, pc::kAccessRead).error, pc::kErrPathNotFound) << name;
    EXPECT_EQ(f.open(name, pc::kAccessReadWrite).error, pc::kErrPathNotFound) << name;
    EXPECT_EQ(f.create(name, 0).error, pc::kErrPathNotFound) << name;
    EXPECT_EQ(f.remove(name).error, pc::kErrPathNotFound) << name;
  }
  EXPECT_EQ(file_text(m.path_on_c("doc.txt")), "doc");
  // A directory named so is still a directory, and a file in it opens.
  EXPECT_EQ(f.open("C:DIR\\", pc::kAccessRead).error, pc::kErrAccessDenied);
  const pc::DosResult in = f.open("C:DIR\\.\\IN.TXT", pc::kAccessRead);
  ASSERT_TRUE(in.ok());
  EXPECT_EQ(read_all(f, static_cast<uint16_t>(in.value)), "in");
}

// The host's pseudo files claim a size of 0 (and some refuse the seek to
// their end): their length is what they hold. One that cannot be read from
// its start does not open.
TEST(DosFiles, AFileWhoseSizeIsNotItsContentIsAsLongAsWhatItHolds) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  for (const char* name : {"/proc/self/comm", "/proc/sys/kernel/hostname", "/proc/version"}) {
    SCOPED_TRACE(name);
    const std::string content = file_text(name);
    ASSERT_FALSE(content.empty());
    struct stat st {};
    ASSERT_EQ(stat(name, &st), 0);
    const uint8_t mode = (st.st_mode & S_IWUSR) && access(name, W_OK) == 0 ? pc::kAccessReadWrite : pc::kAccessRead;
    const pc::DosResult h = f.open(name, mode);
    ASSERT_TRUE(h.ok());
    const auto handle = static_cast<uint16_t>(h.value);
    const pc::DosResult end = f.seek(handle, 2, 0);
    ASSERT_TRUE(end.ok());
    EXPECT_EQ(end.value, content.size());
    EXPECT_EQ(f.seek(handle, 2, -1).value, content.size() - 1);
    EXPECT_EQ(f.seek(handle, 0, 0).value, 0u);
    EXPECT_EQ(read_all(f, handle), content);
    EXPECT_TRUE(f.close(handle).ok());
  }
  EXPECT_EQ(f.open("/proc/self/mem", pc::kAccessReadWrite).error, pc::kErrAccessDenied);
  // A file that is empty is as long as it says.
  put_file(m.path_on_c("empty.txt"), "");
  const auto empty = static_cast<uint16_t>(f.open("C:EMPTY.TXT", pc::kAccessReadWrite).value);
  EXPECT_EQ(f.seek(empty, 2, 0).value, 0u);
  EXPECT_EQ(read_all(f, empty), "");
}

TEST(DosFiles, HandlesRunOutAtTheDosLimitAndAreReusedAfterClose) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  put_file(m.path_on_c("a.txt"), "a");
  std::vector<uint16_t> open;
  for (int i = pc::DosFiles::kFirstHandle; i < pc::DosFiles::kMaxHandles; ++i) {
    const pc::DosResult r = f.open("C:A.TXT", pc::kAccessRead);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, static_cast<uint32_t>(i));
    open.push_back(static_cast<uint16_t>(r.value));
  }
  EXPECT_EQ(f.open("C:A.TXT", pc::kAccessRead).error, pc::kErrTooManyOpenFiles);
  EXPECT_EQ(f.create("C:B.TXT", 0).error, pc::kErrTooManyOpenFiles);
  ASSERT_TRUE(f.close(open[3]).ok());
  EXPECT_EQ(f.open("C:A.TXT", pc::kAccessRead).value, open[3]);
}

TEST(DosFiles, ReadsStopShortAtTheEndAndSeeksCountFromEachOrigin) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  put_file(m.path_on_c("ten.bin"), "0123456789");
  const uint16_t h = static_cast<uint16_t>(f.open("C:TEN.BIN", pc::kAccessReadWrite).value);
  char buf[100];
  EXPECT_EQ(f.seek(h, 2, 0).value, 10u);
  EXPECT_EQ(f.seek(h, 1, -4).value, 6u);
  const pc::DosResult r = f.read(h, buf, sizeof buf);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(std::string(buf, r.value), "6789");
  EXPECT_EQ(f.read(h, buf, sizeof buf).value, 0u);
  // Positions are wider than 31 bits: 3 GB is not a negative offset.
  EXPECT_EQ(f.seek(h, 0, 3000000000).value, 3000000000u);
  EXPECT_EQ(f.read(h, buf, 1).value, 0u);
  EXPECT_EQ(f.seek(h, 0, 2).value, 2u);
  ASSERT_TRUE(f.write(h, "xy", 2).ok());
  EXPECT_EQ(f.write(h, "", 0).value, 0u);
  f.close(h);
  EXPECT_EQ(file_text(m.path_on_c("ten.bin")), "01xy456789");
}

TEST(DosFiles, AWriteTheDiskCannotTakeWholeFails) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  // A host device is not a file of a drive: /dev/full does not open (the
  // limit below stands in for a full disk).
  EXPECT_EQ(f.open("/dev/full", pc::kAccessWrite).error, pc::kErrAccessDenied);

  // A file size limit lets the first part through and refuses the rest: the
  // write is a failure, not a short count.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    const pc::DosResult c = f.create("C:BIG.BIN", 0);
    if (!c.ok()) _exit(10);
    static char data[1000];
    const pc::DosResult r = f.write(static_cast<uint16_t>(c.value), data, sizeof data);
    _exit(!r.ok() && r.error == pc::kErrDiskFull ? 0 : 11);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(fs::file_size(m.path_on_c("BIG.BIN")), 100u);
}

// Both ways of copying: inside the kernel where it will, and through a read
// and a write.
constexpr bool kCopyPaths[] = {true, false};
const char* copy_path_name(bool kernel) { return kernel ? "kernel copy" : "read and write"; }

TEST(DosFiles, ACopyTakesTheBytesFromOnePositionToAnotherAndEndsOnlyWhereItsSourceDoes) {
  for (const bool kernel : kCopyPaths) {
    SCOPED_TRACE(copy_path_name(kernel));
    pc::ScriptedMachine m;
    pc::DosFiles& f = m.files();
    f.set_kernel_copy(kernel);
    put_file(m.path_on_c("from.bin"), "0123456789");
    put_file(m.path_on_c("to.bin"), "abcd");
    const auto from = static_cast<uint16_t>(f.open("C:FROM.BIN", pc::kAccessRead).value);
    const auto to = static_cast<uint16_t>(f.open("C:TO.BIN", pc::kAccessReadWrite).value);
    f.seek(from, 0, 3);
    f.seek(to, 0, 2);
    EXPECT_EQ(f.copy(from, to, 4).value, 4u);
    EXPECT_EQ(f.copy(from, to, 1000).value, 3u);
    EXPECT_EQ(f.copy(from, to, 1000).value, 0u);
    EXPECT_EQ(f.seek(from, 1, 0).value, 10u);
    EXPECT_EQ(f.seek(to, 1, 0).value, 9u);
    f.close(to);
    EXPECT_EQ(file_text(m.path_on_c("to.bin")), "ab3456789");
    EXPECT_EQ(file_text(m.path_on_c("from.bin")), "0123456789");

    // A file whose size is not its content: what is read is what is copied.
    const std::string version = file_text("/proc/version");
    ASSERT_FALSE(version.empty());
    const auto proc = static_cast<uint16_t>(f.open("/proc/version", pc::kAccessRead).value);
    const auto out = static_cast<uint16_t>(f.create("C:PROC.TXT", 0).value);
    EXPECT_EQ(f.copy(proc, out, 60000).value, version.size());
    f.close(out);
    EXPECT_EQ(file_text(m.path_on_c("PROC.TXT")), version);
  }
}

TEST(DosFiles, ACopyFailsAsItsReadOrWriteWould) {
  for (const bool kernel : kCopyPaths) {
    SCOPED_TRACE(copy_path_name(kernel));
    pc::ScriptedMachine m;
    pc::DosFiles& f = m.files();
    f.set_kernel_copy(kernel);
    put_file(m.path_on_c("a.bin"), std::string(5000, 'a'));
    const auto read_only = static_cast<uint16_t>(f.open("C:A.BIN", pc::kAccessRead).value);
    const auto write_only = static_cast<uint16_t>(f.open("C:A.BIN", pc::kAccessWrite).value);
    // Devices do not open here, so a full disk is a plain file whose host
    // writes fail with ENOSPC.
    const auto full = static_cast<uint16_t>(f.create("C:FULL.BIN", 0).value);
    struct Case {
      const char* what;
      uint16_t from, to;
      bool disk_full;
      uint16_t error;
    };
    const Case cases[] = {
        {"to a full disk", read_only, full, true, pc::kErrDiskFull},
        {"from a file open for writing", write_only, full, false, pc::kErrAccessDenied},
        {"to a file open for reading", read_only, read_only, false, pc::kErrAccessDenied},
        {"from a handle never opened", 12, full, false, pc::kErrInvalidHandle},
        {"to a handle never opened", read_only, 12, false, pc::kErrInvalidHandle},
    };
    for (const Case& c : cases) {
      f.set_fault_hook([&](pc::HostCall call) {
        const bool writes = call == pc::HostCall::Write || call == pc::HostCall::Copy;
        return c.disk_full && writes ? pc::HostFault{ENOSPC} : pc::HostFault{};
      });
      f.seek(c.from, 0, 0);
      const pc::DosResult r = f.copy(c.from, c.to, 4000);
      EXPECT_FALSE(r.ok()) << c.what;
      EXPECT_EQ(r.error, c.error) << c.what;
    }
    f.set_fault_hook({});
    EXPECT_EQ(file_text(m.path_on_c("a.bin")), std::string(5000, 'a'));

    // A file size limit takes the first part and refuses the rest: a
    // failure, never a short count.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
      const pc::DosResult out = f.create("C:CUT.BIN", 0);
      if (!out.ok()) _exit(10);
      const pc::DosResult r = f.copy(read_only, static_cast<uint16_t>(out.value), 4000);
      _exit(!r.ok() && r.error == pc::kErrDiskFull ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(fs::file_size(m.path_on_c("CUT.BIN")), 1000u);
  }
}

// A file opened without waiting that says its call would wait (EAGAIN)
// waits from then on; one that says it again has failed, and the call is
// not retried for ever.
TEST(DosFiles, AFileThatSaysItWouldWaitWaitsFromThenOnButOnlyOnce) {
  struct Case {
    const char* what;
    pc::HostCall call;
    int would_wait;  // how many calls of that kind say EAGAIN
    bool ok;
  };
  const Case cases[] = {
      {"a read, once", pc::HostCall::Read, 1, true},
      {"a read, again and again", pc::HostCall::Read, 1000, false},
      {"a write, once", pc::HostCall::Write, 1, true},
      {"a write, again and again", pc::HostCall::Write, 1000, false},
      {"a kernel copy, once", pc::HostCall::Copy, 1, true},
      {"a kernel copy, again and again", pc::HostCall::Copy, 1000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::ScriptedMachine m;
    pc::DosFiles& f = m.files();
    const std::string data(5000, 'w');
    put_file(m.path_on_c("in.bin"), data);
    const auto in = static_cast<uint16_t>(f.open("C:IN.BIN", pc::kAccessRead).value);
    const auto out = static_cast<uint16_t>(f.create("C:OUT.BIN", 0).value);
    int asked = 0;
    f.set_fault_hook([&](pc::HostCall call) {
      if (call != c.call) return pc::HostFault{};
      return ++asked <= c.would_wait ? pc::HostFault{EAGAIN} : pc::HostFault{};
    });
    char buffer[5000];
    pc::DosResult r;
    if (c.call == pc::HostCall::Read) r = f.read(in, buffer, sizeof buffer);
    if (c.call == pc::HostCall::Write) r = f.write(out, data.data(), 5000);
    if (c.call == pc::HostCall::Copy) r = f.copy(in, out, 5000);
    f.set_fault_hook({});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(r.ok(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(r.value, 5000u);
    const std::string moved = c.call == pc::HostCall::Read ? std::string(buffer, sizeof buffer)
                                                            : file_text(m.path_on_c("OUT.BIN"));
    EXPECT_EQ(moved, data);
  }
}

// The kernel copies fast only between positions at the same place within
// a page; between others a copy goes through large reads and writes. The
// bytes are the same either way.
TEST(DosFiles, ACopyGoesThroughTheKernelOnlyBetweenPositionsAtTheSamePlaceInAPage) {
  const long page = sysconf(_SC_PAGESIZE);
  std::string data(3 * 1024 * 1024 + 777, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13 + i / 4093);
  struct Case {
    const char* what;
    size_t from, to;  // the positions in the input and the copy
    bool in_kernel;
  };
  const Case cases[] = {
      {"both at a page's start", 0, 0, true},
      {"both at the same place in a page", 64000, 64000 + 2 * static_cast<size_t>(page), true},
      {"a record short", 64000, 63360, false},
      {"one byte on", 4096, 4097, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::ScriptedMachine m;
    pc::DosFiles& f = m.files();
    put_file(m.path_on_c("from.bin"), data);
    put_file(m.path_on_c("to.bin"), std::string(c.to, 'k'));
    int copies = 0, reads = 0;
    f.set_fault_hook([&](pc::HostCall call) {
      copies += call == pc::HostCall::Copy;
      reads += call == pc::HostCall::Read;
      return pc::HostFault{};
    });
    const auto from = static_cast<uint16_t>(f.open("C:FROM.BIN", pc::kAccessRead).value);
    const auto to = static_cast<uint16_t>(f.open("C:TO.BIN", pc::kAccessReadWrite).value);
    f.seek(from, 0, static_cast<int64_t>(c.from));
    f.seek(to, 2, 0);
    const uint32_t count = static_cast<uint32_t>(data.size() - c.from);
    EXPECT_EQ(f.copy(from, to, count).value, count);
    EXPECT_EQ(f.copy(from, to, 100).value, 0u);
    EXPECT_EQ(copies > 0, c.in_kernel);
    // Large reads: a few for megabytes, not one for every 64 KB.
    if (!c.in_kernel) {
      EXPECT_LE(reads, 6);
    }
    f.close(to);
    EXPECT_TRUE(file_text(m.path_on_c("to.bin")) == std::string(c.to, 'k') + data.substr(c.from));
  }
}

// Each match of a search opens as the directory entry it is, in the
// directory searched, whatever its name holds: the name is not read again
// as a DOS name.
TEST(DosFiles, TheEntryASearchMatchedOpensWhateverItsNameHolds) {
  TempDir outer;
  const std::string c = outer / "c";
  fs::create_directories(c + "/sub");
  pc::ScriptedMachine m({{'C', c}});
  pc::DosFiles& f = m.files();
  EXPECT_EQ(f.open_found(pc::kAccessRead).error, pc::kErrNoMoreFiles);  // no search yet
  put_file(outer / "SECRET.TXT", "outside");
  put_file(c + "/sub/in.txt", "inside");
  put_file(c + "/X.TXT", "plain");
  const std::vector<std::string> names = {"..\\SECRET.TXT", "C:X.TXT", "a\\b", "sub\\in.txt", "x:y"};
  for (const std::string& n : names) put_file(c + "/" + n, "entry " + n);
  pc::FindData dta{};
  f.set_dta(&dta);
  std::vector<std::string> seen;
  for (pc::DosResult r = f.find_first("*.*", 0x07); r.ok(); r = f.find_next()) {
    const pc::DosResult h = f.open_found(pc::kAccessReadWrite);
    ASSERT_TRUE(h.ok()) << dta.name;
    const std::string text = read_all(f, static_cast<uint16_t>(h.value));
    EXPECT_EQ(text, std::string(dta.name) == "X.TXT" ? "plain" : "entry " + std::string(dta.name));
    f.close(static_cast<uint16_t>(h.value));
    seen.push_back(dta.name);
  }
  EXPECT_EQ(seen.size(), names.size() + 1);
  // The entry as it is when it is opened: gone, or no longer a file.
  ASSERT_TRUE(f.find_first("*.*", 0x07).ok());
  ASSERT_EQ(std::string(dta.name), "..\\SECRET.TXT");
  fs::remove(c + "/" + dta.name);
  EXPECT_EQ(f.open_found(pc::kAccessRead).error, pc::kErrFileNotFound);
  ASSERT_TRUE(f.find_next().ok());
  ASSERT_EQ(std::string(dta.name), "C:X.TXT");
  fs::remove(c + "/" + dta.name);
  mkfifo((c + "/" + dta.name).c_str(), 0644);
  EXPECT_EQ(f.open_found(pc::kAccessRead).error, pc::kErrAccessDenied);
  while (f.find_next().ok()) {
  }
  EXPECT_EQ(f.open_found(pc::kAccessRead).error, pc::kErrNoMoreFiles);  // the search has ended
}

TEST(DosFiles, RenameMovesTheFileToTheNewName) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  put_file(m.path_on_c("xdat8.txt"), "eight");
  ASSERT_TRUE(f.rename("C:XDAT8.TXT", "C:XDAT9.TXT").ok());
  EXPECT_FALSE(fs::exists(m.path_on_c("xdat8.txt")));
  EXPECT_EQ(file_text(m.path_on_c("XDAT9.TXT")), "eight");
}

struct Found {
  std::string name;
  uint8_t attribute;
  uint32_t size;
};

std::vector<Found> search(pc::DosFiles& f, const char* pattern, uint16_t mask, uint16_t* end_error) {
  std::vector<Found> out;
  pc::FindData dta;
  std::memset(&dta, 0xAA, sizeof dta);
  f.set_dta(&dta);
  pc::DosResult r = f.find_first(pattern, mask);
  while (r.ok()) {
    out.push_back({dta.name, dta.attribute, dta.size});
    r = f.find_next();
  }
  *end_error = r.error;
  return out;
}

TEST(DosFiles, DirectorySearchGivesSortedWholeNamesOfFilesOnly) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  const std::string long_name(200, 'z');
  put_file(m.path_on_c("b.txt"), "bb");
  put_file(m.path_on_c("A.TXT"), "a");
  put_file(m.path_on_c(".profile"), "hidden");
  put_file(m.path_on_c("README"), "");
  put_file(m.path_on_c(long_name + ".document"), "long");
  chmod(m.path_on_c("A.TXT").c_str(), 0444);
  fs::create_directory(m.path_on_c("sub"));
  fs::create_symlink(m.path_on_c("b.txt"), m.path_on_c("link"));
  fs::create_symlink(m.path_on_c("gone"), m.path_on_c("dangling"));
  mkfifo(m.path_on_c("pipe").c_str(), 0644);

  uint16_t end = 0;
  const std::vector<Found> all = search(f, "*.*", 0x07, &end);
  EXPECT_EQ(end, pc::kErrNoMoreFiles);
  ASSERT_EQ(all.size(), 6u);
  const std::vector<std::string> order = {".profile", "A.TXT", "README", "b.txt", "link",
                                          long_name + ".document"};
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(all[i].name, order[i]);
  EXPECT_EQ(all[0].attribute, pc::kAttrHidden);
  EXPECT_EQ(all[1].attribute, pc::kAttrReadOnly);
  EXPECT_EQ(all[3].attribute, pc::kAttrArchive);
  EXPECT_EQ(all[3].size, 2u);
  EXPECT_EQ(all[4].size, 2u);  // the link's target

  // Hidden files only with their bit, directories only with theirs.
  EXPECT_EQ(search(f, "*.*", 0, &end).size(), 5u);
  const std::vector<Found> dirs = search(f, "C:*.*", 0x10, &end);
  ASSERT_EQ(dirs.size(), 6u);
  EXPECT_EQ(dirs[4].name, "sub");
  EXPECT_EQ(dirs[4].attribute, pc::kAttrDirectory);

  const std::vector<Found> txt = search(f, "C:\\*.TxT", 0x07, &end);
  ASSERT_EQ(txt.size(), 2u);
  EXPECT_EQ(txt[0].name, "A.TXT");
  EXPECT_EQ(txt[1].name, "b.txt");
  EXPECT_EQ(search(f, "?.txt", 0x07, &end).size(), 2u);

  fs::create_directory(m.path_on_c("empty"));
  EXPECT_TRUE(search(f, "C:\\EMPTY\\*.*", 0x07, &end).empty());
  EXPECT_EQ(end, pc::kErrNoMoreFiles);
  EXPECT_TRUE(search(f, "C:\\NONE\\*.*", 0x07, &end).empty());
  EXPECT_EQ(end, pc::kErrPathNotFound);
  EXPECT_TRUE(search(f, "Q:*.*", 0x07, &end).empty());
  EXPECT_EQ(end, pc::kErrPathNotFound);
}

TEST(DosFiles, SearchAreaCarriesTheDosDateAndTime) {
  pc::ScriptedMachine m;
  pc::DosFiles& f = m.files();
  EXPECT_NE(f.get_dta(), nullptr);  // DOS's own area until a program sets one
  put_file(m.path_on_c("dated"), "x");
  std::tm t{};
  t.tm_year = 93, t.tm_mon = 0, t.tm_mday = 5, t.tm_hour = 10, t.tm_min = 20, t.tm_sec = 30;
  t.tm_isdst = -1;
  const utimbuf when{mktime(&t), mktime(&t)};
  ASSERT_EQ(utime(m.path_on_c("dated").c_str(), &when), 0);
  ASSERT_TRUE(f.find_first("*.*", 0x07).ok());
  const pc::FindData* d = f.get_dta();
  EXPECT_STREQ(d->name, "dated");
  EXPECT_EQ(d->date, (13 << 9) | (1 << 5) | 5);
  EXPECT_EQ(d->time, (10 << 11) | (20 << 5) | 15);
}

}  // namespace
