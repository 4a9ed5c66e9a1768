// The numbered files through file_service (names, drives, opens, whole
// loads, positioned transfers, 4 GB and more) and the disk-error stop
// that ends every unexpected failure.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

// Laid out as screen_text gives it, each row followed by a newline, so that equality means nothing
// at all was drawn.
std::string blank_screen() {
  std::string s;
  for (int r = 0; r < pc::kRows; ++r) s += std::string(pc::kCols, ' ') + "\n";
  return s;
}

// The test is itself a close: a handle that was still open is closed by it and gives false. Ask
// only when the handle is no longer needed.
bool handle_is_closed(pc::ScriptedMachine& m, uint16_t handle) {
  return m.files().close(handle).error == pc::kErrInvalidHandle;
}

// Each test has its own machine and App, so files, handles and the name buffer do not carry over
// from one test to the next.
struct FileService : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
};

TEST_F(FileService, MakeNameWritesTheNumberBehindXdatAndEndsItWithANul) {
  const struct {
    uint8_t n;
    const char* name;
  } cases[] = {{0, "C:XDAT0.TXT"}, {7, "C:XDAT7.TXT"}, {99, "C:XDAT99.TXT"},
               {100, "C:XDAT100.TXT"}, {255, "C:XDAT255.TXT"}, {7, "C:XDAT7.TXT"}};
  for (const auto& c : cases) {
    const FileResult r = file_service(app, FileRequest::MakeName, {.number = c.n});
    // The result points into the App's own buffer, so the next call that builds a name changes
    // what an earlier result shows.
    EXPECT_EQ(r.name, app.files.name_buffer);
    EXPECT_STREQ(r.name, c.name);
  }
  // After 255 the shorter name keeps its own NUL in place.
  file_service(app, FileRequest::MakeName, {.number = 255});
  file_service(app, FileRequest::MakeName, {.number = 7});
  // Twelve bytes take in the NUL at index 11, where the longer name for 255 had its X. Comparing C
  // strings would not show which byte ended the name.
  EXPECT_EQ(std::string(app.files.name_buffer, 12), std::string("C:XDAT7.TXT\0", 12));
  EXPECT_FALSE(file_service(app, FileRequest::MakeName, {.number = 7}).failed);
}

// The same file name exists on both drives with different contents, so the bytes read tell which
// drive was opened.
TEST(FileServiceDrives, TheDriveLetterInTheNameBufferChoosesTheDrive) {
  const TempDir drive_a("files-test-drive-a-");
  const std::string& a_dir = drive_a.path();
  put_file(a_dir + "/XDAT12.TXT", "on drive a");
  pc::ScriptedMachine m({{'A', a_dir}});
  App app(m);
  put_file(m.path_on_c("XDAT12.TXT"), "on drive c");

  // Only the letter is set here; the service fills in the number behind it and keeps the letter.
  app.files.name_buffer[0] = 'A';
  const FileResult r = file_service(app, FileRequest::OpenNumbered, {.number = 12});
  ASSERT_FALSE(r.failed);
  EXPECT_STREQ(app.files.name_buffer, "A:XDAT12.TXT");
  uint8_t buf[32] = {};
  EXPECT_EQ(file_service(app, FileRequest::Read, {.handle = r.handle, .buffer = buf, .count = 32}).count, 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 10), "on drive a");
  file_service(app, FileRequest::Close, {.handle = r.handle});
  // The letter stays in force for later names too, until something writes another one.
  EXPECT_STREQ(file_service(app, FileRequest::MakeName, {.number = 5}).name, "A:XDAT5.TXT");
}

// A missing file in an existing directory is an expected answer for these two requests: the caller
// gets the flag and decides. The screen, key and bell checks make sure the disk-error stop did not
// step in.
TEST_F(FileService, AMissingFileOnTheTwoPlainOpensComesBackAsTheFlagSilently) {
  EXPECT_TRUE(file_service(app, FileRequest::OpenNumbered, {.number = 40}).failed);
  EXPECT_TRUE(file_service(app, FileRequest::OpenByName, {.name = "C:NOSUCH.DOC"}).failed);
  EXPECT_TRUE(file_service(app, FileRequest::OpenByName, {.name = "nosuch.doc"}).failed);
  EXPECT_EQ(m.screen_text(), blank_screen());
  EXPECT_EQ(m.key_waits(), 0);
  EXPECT_EQ(m.bells(), 0);
}

TEST_F(FileService, OpenOrCreateNumberedCreatesOnceThenOpensWithoutEmptying) {
  const FileResult first = file_service(app, FileRequest::OpenOrCreateNumbered, {.number = 7});
  EXPECT_EQ(first.created, 1);
  uint8_t text[] = "kept";
  // The four bytes are there to be lost: if the second open emptied the file, the text check below
  // would fail.
  file_service(app, FileRequest::Write, {.handle = first.handle, .buffer = text, .count = 4});
  file_service(app, FileRequest::Close, {.handle = first.handle});
  const FileResult again = file_service(app, FileRequest::OpenOrCreateNumbered, {.number = 7});
  EXPECT_EQ(again.created, 0);
  EXPECT_FALSE(again.failed);
  file_service(app, FileRequest::Close, {.handle = again.handle});
  EXPECT_EQ(file_text(m.path_on_c("XDAT7.TXT")), "kept");

  // CreateNumbered empties what is there.
  file_service(app, FileRequest::Close, {.handle = file_service(app, FileRequest::CreateNumbered, {.number = 7}).handle});
  // The handle from CreateNumbered was closed at once without a write, so an empty file can only
  // come from the create itself.
  EXPECT_EQ(file_text(m.path_on_c("XDAT7.TXT")), "");
}

TEST_F(FileService, RenameNumberedGivesFileMTheNameOfNAndLeavesItInTheScratchBuffer) {
  put_file(m.path_on_c("XDAT8.TXT"), "eight");
  char scratch[16];
  std::memset(scratch, '#', sizeof scratch);
  // The number field is the new name and old_number the existing file. Two names are needed at
  // once, so the old one is built in the App's buffer and the new one in the caller's scratch
  // buffer.
  file_service(app, FileRequest::RenameNumbered, {.number = 9, .old_number = 8, .scratch = scratch});
  EXPECT_STREQ(scratch, "C:XDAT9.TXT");
  EXPECT_STREQ(app.files.name_buffer, "C:XDAT8.TXT");
  EXPECT_FALSE(fs::exists(m.path_on_c("XDAT8.TXT")));
  EXPECT_EQ(file_text(m.path_on_c("XDAT9.TXT")), "eight");

  // A three-digit name fills the 14 bytes and not one more.
  put_file(m.path_on_c("XDAT9.TXT"), "nine");
  std::memset(scratch, '#', sizeof scratch);
  file_service(app, FileRequest::RenameNumbered, {.number = 200, .old_number = 9, .scratch = scratch});
  // The name has 13 characters and its NUL is the fourteenth byte, so the last two of the 16 must
  // still be the fill.
  EXPECT_EQ(std::string(scratch, 16), std::string("C:XDAT200.TXT\0##", 16));
  EXPECT_EQ(file_text(m.path_on_c("XDAT200.TXT")), "nine");
}

// The count is 16 bits wide, so a load takes the length modulo 65536: 70000 - 65536 = 4464 bytes.
TEST_F(FileService, WholeFileLoadsReadTheLengthModulo64K) {
  std::string data(70000, '\0');
  // A period of 251 keeps the pattern out of step with powers of two, so a load from the wrong
  // place shows up. Offset 500 holds 249, for example, where offset 0 holds 0.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i % 251);
  put_file(m.path_on_c("XDAT20.TXT"), data);
  std::vector<uint8_t> buf(70000, 0xEE);

  const uint16_t h = file_service(app, FileRequest::OpenNumbered, {.number = 20}).handle;
  // Moves away from the start on purpose: a whole load goes back to offset 0 by itself, and the
  // comparison below would fail if it read on from 500.
  file_service(app, FileRequest::SeekTo, {.handle = h, .offset = 500});
  EXPECT_EQ(file_service(app, FileRequest::LoadAndClose, {.handle = h, .buffer = buf.data()}).count, 4464);
  EXPECT_EQ(std::memcmp(buf.data(), data.data(), 4464), 0);
  // The first byte past the loaded part still has its fill, so no more than the reported count was
  // stored.
  EXPECT_EQ(buf[4464], 0xEE);
  EXPECT_TRUE(handle_is_closed(m, h));

  // LoadKeepOpen leaves the position behind what it read.
  const uint16_t k = file_service(app, FileRequest::OpenNumbered, {.number = 20}).handle;
  EXPECT_EQ(file_service(app, FileRequest::LoadKeepOpen, {.handle = k, .buffer = buf.data()}).count, 4464);
  uint8_t next[2];
  // A plain Read goes on at the current position, so it must return the bytes at offsets 4464 and
  // 4465.
  file_service(app, FileRequest::Read, {.handle = k, .buffer = next, .count = 2});
  EXPECT_EQ(next[0], static_cast<uint8_t>(data[4464]));
  EXPECT_EQ(next[1], static_cast<uint8_t>(data[4465]));
  file_service(app, FileRequest::Close, {.handle = k});

  put_file(m.path_on_c("XDAT21.TXT"), "");
  const uint16_t e = file_service(app, FileRequest::OpenNumbered, {.number = 21}).handle;
  // Marks the buffer again, since the earlier loads overwrote it. Loading an empty file must store
  // nothing, return 0 and still close the handle.
  buf[0] = 0xEE;
  EXPECT_EQ(file_service(app, FileRequest::LoadAndClose, {.handle = e, .buffer = buf.data()}).count, 0);
  EXPECT_EQ(buf[0], 0xEE);
  EXPECT_TRUE(handle_is_closed(m, e));
}

// One file goes through all the transfers, and each step depends on the one before: hello, then
// hello world, then hELlo world, then hELlo!world.
TEST_F(FileService, PositionedTransfersAppendAndWriteAndClose) {
  put_file(m.path_on_c("XDAT3.TXT"), "hello");
  const uint16_t h = file_service(app, FileRequest::OpenNumbered, {.number = 3}).handle;
  EXPECT_EQ(file_service(app, FileRequest::SeekStart, {.handle = h}).position, 0u);
  uint8_t world[] = " world";
  // The position is at the start when this runs, yet the bytes land at the end: Append does its
  // own seek. The count of 6 leaves out the array's closing NUL.
  EXPECT_EQ(file_service(app, FileRequest::Append, {.handle = h, .buffer = world, .count = 6}).count, 6);
  EXPECT_EQ(file_service(app, FileRequest::SeekEnd, {.handle = h}).position, 11u);
  uint8_t el[] = "EL";
  file_service(app, FileRequest::WriteAt, {.handle = h, .offset = 1, .buffer = el, .count = 2});
  uint8_t got[4] = {};
  // The file has 11 bytes, so a read of 4 from offset 8 gets the last 3. A short read at the end
  // is a normal result and not a failure.
  EXPECT_EQ(file_service(app, FileRequest::ReadAt, {.handle = h, .offset = 8, .buffer = got, .count = 4}).count, 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 3), "rld");
  EXPECT_EQ(file_service(app, FileRequest::SeekTo, {.handle = h, .offset = 5}).position, 5u);
  uint8_t bang[] = "!";
  // WriteAndClose writes at the current position, here offset 5 from the seek before it, so the
  // mark replaces the space and the length stays the same.
  file_service(app, FileRequest::WriteAndClose, {.handle = h, .buffer = bang, .count = 1});
  EXPECT_TRUE(handle_is_closed(m, h));
  EXPECT_EQ(file_text(m.path_on_c("XDAT3.TXT")), "hELlo!world");
}

// Sparse files: a length of 4 GB or more costs no disk.
TEST_F(FileService, LengthsAndPositionsOfFourGigabytesAndMoreAreTrue) {
  constexpr uint64_t k4G = uint64_t{1} << 32;
  // Cut to 32 bits these lengths would be 0 and 993, so either one shows up a position that lost
  // its upper half.
  for (const uint64_t length : {k4G, k4G + 993}) {
    SCOPED_TRACE(length);
    const std::string path = m.path_on_c("XDAT9.TXT");
    put_file(path, "");
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(length)), 0);
    const uint16_t h = file_service(app, FileRequest::OpenNumbered, {.number = 9}).handle;
    EXPECT_EQ(file_service(app, FileRequest::SeekEnd, {.handle = h}).position, length);
    uint8_t mark[] = "mark";
    // Four bytes from two before the end: two overwrite and two extend, so the file grows by 2.
    file_service(app, FileRequest::WriteAt, {.handle = h, .offset = length - 2, .buffer = mark, .count = 4});
    EXPECT_EQ(file_service(app, FileRequest::SeekEnd, {.handle = h}).position, length + 2);
    uint8_t got[8] = {};
    // Starts one byte before the mark and asks for more than there is: one zero byte from the hole
    // and the four letters make 5.
    EXPECT_EQ(file_service(app, FileRequest::ReadAt, {.handle = h, .offset = length - 3, .buffer = got, .count = 8}).count,
              5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(got), 5), std::string("\0mark", 5));
    // In the first round the file is k4G + 2 bytes long, so this position lies past its end. A
    // seek may go there and reports it in full.
    EXPECT_EQ(file_service(app, FileRequest::SeekTo, {.handle = h, .offset = k4G + 5}).position, k4G + 5);
    file_service(app, FileRequest::Close, {.handle = h});
  }
}

TEST_F(FileService, ReadAndWriteMoveUpTo65535BytesAtOnce) {
  // 65535 is the largest count a 16-bit field can hold. The whole block must move in one call, and
  // the count must come back as it is, not as a negative or shortened number.
  std::vector<uint8_t> out(65535), in(65535);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(i * 7);
  const uint16_t h = file_service(app, FileRequest::CreateByName, {.name = "C:BIG.BIN"}).handle;
  EXPECT_EQ(file_service(app, FileRequest::Write, {.handle = h, .buffer = out.data(), .count = 65535}).count, 65535);
  // The write left the position at the end of the file; without this seek the read would get
  // nothing.
  file_service(app, FileRequest::SeekStart, {.handle = h});
  EXPECT_EQ(file_service(app, FileRequest::Read, {.handle = h, .buffer = in.data(), .count = 65535}).count, 65535);
  EXPECT_EQ(in, out);
  file_service(app, FileRequest::Close, {.handle = h});
}

TEST_F(FileService, CodesOutsideTheTableDoNothing) {
  put_file(m.path_on_c("XDAT123.TXT"), "x");
  // The cast brings in values that name no request. They must fall through to a default result: no
  // failure, handle 0 and no name.
  for (uint8_t code : {0, 22, 255}) {
    const FileResult r = file_service(app, static_cast<FileRequest>(code), {.number = 5, .name = "C:XDAT123.TXT"});
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.handle, 0);
    EXPECT_EQ(r.name, nullptr);
  }
  const FileResult nop = file_service(app, FileRequest::NoOperation);
  EXPECT_FALSE(nop.failed);
  // The number 5 passed with those codes has left no trace, so no name was built from it.
  EXPECT_STREQ(app.files.name_buffer, "C:XDAT123.TXT");
  EXPECT_EQ(m.screen_text(), blank_screen());
}

// --- the disk-error stop ---

// What the stop must leave behind: the box, its two lines, one key taken,
// and nothing run after the failing call.
void expect_disk_error_stop(pc::ScriptedMachine& m, int rc, bool ran_on) {
  // The stop ends the program with exit code 0, so the code alone does not tell it from a normal
  // end. The checks on ran_on and the screen do that.
  EXPECT_EQ(rc, 0);
  EXPECT_FALSE(ran_on);
  EXPECT_EQ(m.row_text(11, 24, 18), "Disk Routine Error");
  EXPECT_EQ(m.row_text(12, 24, 19), "Press RET and Abort");
  EXPECT_EQ(m.char_at(10, 22), 0xC9);  // the frame's top left corner
  EXPECT_EQ(m.char_at(13, 43), 0xBC);  // and its bottom right
  EXPECT_EQ(m.row_text(0), std::string(80, ' '));  // cleared first
  // Exactly one wait and an empty queue: the single Enter pushed by the test was taken by the
  // stop, which asked for nothing more.
  EXPECT_EQ(m.key_waits(), 1);
  EXPECT_EQ(m.keys_left(), 0u);
  EXPECT_EQ(m.sessions_ended(), 1);
}

// The call is a plain function pointer, so the lambdas in the table can capture nothing. They
// reach everything through the App, and what they need on disk is set up before the run.
struct StopCase {
  const char* what;
  void (*call)(App&);
};

// Each call fails for a reason other than a missing file in an existing
// directory.
const StopCase kStopCases[] = {
    {"OpenNumbered on a drive that does not exist",
     [](App& a) {
       // No drive Q is given to the machine, so the name cannot be turned into a path at all.
       a.files.name_buffer[0] = 'Q';
       file_service(a, FileRequest::OpenNumbered, {.number = 12});
     }},
    {"OpenNumbered on a drive whose directory is missing",
     [](App& a) {
       // Drive G does exist for the machine, but it is mapped to a directory that was never made.
       // This must stop the program and not count as a plain missing file.
       a.files.name_buffer[0] = 'G';
       file_service(a, FileRequest::OpenNumbered, {.number = 12});
     }},
    {"OpenByName in a missing directory",
     [](App& a) { file_service(a, FileRequest::OpenByName, {.name = "C:\\NODIR\\A.TXT"}); }},
    {"OpenNumbered of a read-only file",
     [](App& a) { file_service(a, FileRequest::OpenNumbered, {.number = 66}); }},
    {"OpenByName of a directory", [](App& a) { file_service(a, FileRequest::OpenByName, {.name = "C:SUB"}); }},
    {"OpenOrCreateNumbered on a missing drive",
     [](App& a) {
       a.files.name_buffer[0] = 'Q';
       file_service(a, FileRequest::OpenOrCreateNumbered, {.number = 1});
     }},
    {"CreateNumbered over a read-only file",
     [](App& a) { file_service(a, FileRequest::CreateNumbered, {.number = 66}); }},
    {"CreateByName in a missing directory",
     [](App& a) { file_service(a, FileRequest::CreateByName, {.name = "C:\\NODIR\\A.TXT"}); }},
    {"DeleteNumbered of a missing file", [](App& a) { file_service(a, FileRequest::DeleteNumbered, {.number = 77}); }},
    {"RenameNumbered of a missing file",
     [](App& a) {
       char scratch[kNameBufferBytes];
       file_service(a, FileRequest::RenameNumbered, {.number = 9, .old_number = 77, .scratch = scratch});
     }},
    {"Read of a handle never opened", [](App& a) { file_service(a, FileRequest::Read, {.handle = 12, .count = 1}); }},
    {"Close of a handle never opened", [](App& a) { file_service(a, FileRequest::Close, {.handle = 12}); }},
    {"SeekEnd of a handle never opened", [](App& a) { file_service(a, FileRequest::SeekEnd, {.handle = 12}); }},
    {"Write through a handle open only for reading",
     [](App& a) {
       // Opened directly through the machine, because OpenNumbered on this read-only file would
       // already stop the program, as a case above shows, and the Write would never be reached.
       const auto h = static_cast<uint16_t>(a.pc.files().open("C:XDAT66.TXT", pc::kAccessRead).value);
       uint8_t data[10] = {};
       file_service(a, FileRequest::Write, {.handle = h, .buffer = data, .count = 10});
     }},
    {"a failure while output goes to the printer",
     [](App& a) {
       // The shared checks look for the box on the screen, so the stop has to show it there even
       // when normal output goes to paper.
       a.output.route = OutputRoute::Printer;
       file_service(a, FileRequest::SeekEnd, {.handle = 12});
     }},
};

// Carries the call in and the outcome out. The flag starts false and is set only when the call
// returns.
struct StopRun {
  void (*call)(App&);
  bool ran_on;
};
int run_stop_case(pc::ScriptedMachine& m, StopRun& run) {
  // The program body holds run by reference, so ran_on can still be read here after the stop has
  // ended the program.
  return run_program(m, [&run](App& a) {
    detect_video(a);
    run.call(a);
    // Reached only if the failing call came back to its caller, which the stop must prevent.
    run.ran_on = true;
  }).exit_code;
}

TEST(DiskErrorStop, EveryUnexpectedFailureShowsTheBoxTakesAKeyAndEndsTheProgram) {
  const TempDir scratch("files-test-");
  // Only the path is made up; the directory is not created, which is what the drive G case needs.
  const std::string gone = scratch / "no-such-dir";
  for (const StopCase& c : kStopCases) {
    SCOPED_TRACE(c.what);
    // A new machine for each case, since the stop ends the session and leaves its box on the
    // screen.
    pc::ScriptedMachine m({{'G', gone}});
    put_file(m.path_on_c("XDAT66.TXT"), "read-only");
    chmod(m.path_on_c("XDAT66.TXT").c_str(), 0444);
    fs::create_directory(m.path_on_c("SUB"));
    m.push_key(pc::keys::kEnter);
    StopRun run{c.call, false};
    const int rc = run_stop_case(m, run);
    expect_disk_error_stop(m, rc, run.ran_on);
    // The cases that try to create over this file or write to it must leave its bytes alone.
    EXPECT_EQ(file_text(m.path_on_c("XDAT66.TXT")), "read-only");
  }
}

TEST(DiskErrorStop, AWriteCutShortByTheFileSizeLimitStopsInsteadOfLosingTheRest) {
  // In a child: the limit and the ignored signal must not reach the test run.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pc::ScriptedMachine m;
    m.push_key(pc::keys::kEnter);
    // By default this signal kills the process at the limit. Ignored, it lets the write come back
    // short or failed, which is what the service has to notice.
    signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are both 1000 bytes, and an ordinary process cannot raise a hard limit
    // again.
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    StopRun run{[](App& a) {
                  const uint16_t h = file_service(a, FileRequest::CreateNumbered, {.number = 7}).handle;
                  // Static because the lambda has to convert to a plain function pointer and so
                  // cannot capture a buffer from outside.
                  static uint8_t record[640];
                  file_service(a, FileRequest::Append, {.handle = h, .buffer = record, .count = 640});
                  // The first 640 bytes fit. The second append has room for only 1000 - 640 = 360
                  // more, so the file ends at exactly 1000 bytes and the stop must follow.
                  file_service(a, FileRequest::Append, {.handle = h, .buffer = record, .count = 640});
                },
                false};
    const int rc = run_stop_case(m, run);
    // The usual checks are folded into one bool, because a failed expectation in the child would
    // not reach the parent's results. Only the exit status crosses over.
    const bool stopped = rc == 0 && !run.ran_on && m.row_text(11, 24, 18) == "Disk Routine Error" &&
                         m.key_waits() == 1 && fs::file_size(m.path_on_c("XDAT7.TXT")) == 1000;
    // Leaves at once, without running the exit handlers or flushing the output buffers that the
    // child inherited from the test run.
    _exit(stopped ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code to read, so this has to hold before the code is
  // looked at.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
