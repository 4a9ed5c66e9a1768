// The block engine (block_pass): a file in blocks handed to a visitor,
// blocks written back, the rest sent to another file, the counter, and
// files that are large, shrink, or are not as long as they say.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/test_files.h"

namespace {

// What the visitor saw at one call.
struct Call {
  std::string bytes;
  uint16_t pass_number;
  std::string counter;  // row 24 from column 0, up to the cursor
  uint8_t cursor_row, cursor_col;
};

// Records every call; on the chosen calls asks for a stop or changes the
// block (upper case) so that it is written back.
struct Recorder {
  pc::ScriptedMachine* machine;
  int stop_at = -1;
  int change_at = -1;
  // On this call the visitor sends the rest of the file to rest_handle and
  // calls at_rest.
  int rest_at = -1;
  uint16_t rest_handle = 0;
  std::function<void()> at_rest{};
  std::vector<Call> calls;
  std::vector<bool> had_buffer{};
};

BlockAnswer record(App& app, Recorder& r, uint8_t* buffer, uint16_t length) {
  const int index = static_cast<int>(r.calls.size());
  const pc::ScriptedMachine& m = *r.machine;
  r.had_buffer.push_back(buffer != nullptr);
  r.calls.push_back({buffer ? std::string(reinterpret_cast<char*>(buffer), length) : std::string(length, '?'),
                     app.files.pass_number, m.row_text(24, 0, m.cursor_col()), m.cursor_row(), m.cursor_col()});
  BlockAnswer answer;
  if (index == r.rest_at) {
    answer = {.next = PassNext::RestTo, .rest_handle = r.rest_handle};
    if (r.at_rest) r.at_rest();
  }
  if (index == r.change_at) {
    for (uint16_t i = 0; i < length; ++i)
      if (buffer[i] >= 'a' && buffer[i] <= 'z') buffer[i] = static_cast<uint8_t>(buffer[i] - 32);
    answer.write_back = true;
  }
  if (index == r.stop_at) answer.next = PassNext::Stop;
  return answer;
}

struct BlockEngine : ::testing::Test {
  pc::ScriptedMachine m;
  App app{m};
  Recorder rec{.machine = &m, .calls = {}};
  uint8_t buffer[64016] = {};
  uint16_t block_size = 0;
  uint16_t counted = 0;

  // Opens "C:DATA.TXT" holding content and runs one pass over it.
  uint16_t pass(const std::string& content, std::optional<uint32_t> start = std::nullopt) {
    put_file(m.path_on_c("DATA.TXT"), content);
    return pass_again(start);
  }
  uint16_t pass_again(std::optional<uint32_t> start = std::nullopt) {
    const FileResult f = file_service(app, FileRequest::OpenByName, {.name = "C:DATA.TXT"});
    EXPECT_FALSE(f.failed);
    block_pass(app, plan(f.handle, start), recorder());
    return f.handle;
  }
  BlockPass plan(uint16_t handle, std::optional<uint32_t> start = std::nullopt) const {
    return {.handle = handle, .buffer = const_cast<uint8_t*>(buffer), .block_size = block_size, .start = start,
            .counted = counted};
  }
  RecordVisitor recorder() {
    return [this](uint8_t* b, uint16_t length, uint16_t) { return record(app, rec, b, length); };
  }
  std::vector<std::string> blocks() const {
    std::vector<std::string> out;
    for (const Call& c : rec.calls) out.push_back(c.bytes);
    return out;
  }
  bool closed(uint16_t handle) { return m.files().close(handle).error == pc::kErrInvalidHandle; }
};

TEST_F(BlockEngine, AnEmptyFileOrAStartAtTheEndGivesOneEmptyBlock) {
  block_size = 10;
  const uint16_t h = pass("");
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].bytes, "");
  EXPECT_EQ(rec.calls[0].counter, "Pass 1");
  EXPECT_TRUE(closed(h));

  rec.calls.clear();
  pass("0123456789abc", 13);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].bytes, "");
}

TEST_F(BlockEngine, BlocksEndExactlyAtTheEndOfTheFile) {
  block_size = 10;
  pass("0123456789abcdefghij");
  EXPECT_EQ(blocks(), (std::vector<std::string>{"0123456789", "abcdefghij"}));

  rec.calls.clear();
  const uint16_t h = pass("0123456789abcdefghijk");
  EXPECT_EQ(blocks(), (std::vector<std::string>{"0123456789", "abcdefghij", "k"}));
  EXPECT_TRUE(closed(h));
}

TEST_F(BlockEngine, AStartOffsetShiftsEveryBlock) {
  block_size = 10;
  pass("0123456789abcdefghijklmnopqrstuvwxyz", 3);
  EXPECT_EQ(blocks(), (std::vector<std::string>{"3456789abc", "defghijklm", "nopqrstuvw", "xyz"}));
}

TEST_F(BlockEngine, TheCounterStandsOnTheBottomLineWithTheCursorBehindIt) {
  block_size = 1;
  counted = 8;
  pass("abc");
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0].counter, "Pass 9");
  EXPECT_EQ(rec.calls[1].counter, "Pass 10");
  EXPECT_EQ(rec.calls[2].pass_number, 11);
  EXPECT_EQ(rec.calls[2].cursor_row, 24);
  EXPECT_EQ(rec.calls[2].cursor_col, 7);
  EXPECT_EQ(m.row_text(24, 0, 7), "Pass 11");
}

TEST_F(BlockEngine, PassNumberGoesOnCountingAcrossPasses) {
  block_size = 4;
  pass("abcdefghij");  // three blocks
  rec.calls.clear();
  counted = app.files.pass_number;
  pass_again();
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0].pass_number, 4);
  EXPECT_EQ(rec.calls[0].counter, "Pass 4");
  EXPECT_EQ(app.files.pass_number, 6);
}

TEST_F(BlockEngine, AStopWithAChangeWritesTheBlockBackAndReadsNoMore) {
  block_size = 4;
  rec.stop_at = 0;
  rec.change_at = 0;
  const uint16_t h = pass("abcdefghij");
  EXPECT_EQ(rec.calls.size(), 1u);
  EXPECT_TRUE(closed(h));
  EXPECT_EQ(file_text(m.path_on_c("DATA.TXT")), "ABCDefghij");

  // The answer is the block's own: the next pass runs to the end.
  rec = Recorder{.machine = &m, .calls = {}};
  pass_again();
  EXPECT_EQ(rec.calls.size(), 3u);
}

TEST_F(BlockEngine, OnlyTheChangedBlockGoesBackInPlaceWithItsLength) {
  block_size = 4;
  rec.change_at = 1;
  pass("abcdefghij", 1);
  EXPECT_EQ(blocks(), (std::vector<std::string>{"bcde", "fghi", "j"}));
  EXPECT_EQ(file_text(m.path_on_c("DATA.TXT")), "abcdeFGHIj");
}

TEST_F(BlockEngine, OnThePrinterRouteTheCounterIsNotShown) {
  block_size = 4;
  app.output.route = OutputRoute::Printer;
  pass("abcdef");
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(rec.calls[1].pass_number, 2);
  EXPECT_EQ(m.row_text(24), std::string(80, ' '));
  // Each block still moves the position, on paper to line 24, column 0.
  const std::string paper(m.printed().begin(), m.printed().end());
  std::string moves;
  for (int i = 0; i < 24; ++i) moves += "\r\n";
  EXPECT_EQ(paper, moves + "\x1b&a0C" + "\x1b&a0C");
}

TEST_F(BlockEngine, FullSizeBlocksFillTheBufferFromItsStart) {
  block_size = 64000;
  std::string data(130000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  pass(data);
  ASSERT_EQ(rec.calls.size(), 3u);
  EXPECT_EQ(rec.calls[0].bytes, data.substr(0, 64000));
  EXPECT_EQ(rec.calls[1].bytes, data.substr(64000, 64000));
  EXPECT_EQ(rec.calls[2].bytes, data.substr(128000));
}

// The rest sent to another file: the later blocks go there as they stand,
// each counted as a block and handed to the visitor without its bytes.
TEST_F(BlockEngine, TheRestGoesToTheOtherFileBlockByBlockWithoutBeingRead) {
  for (const bool kernel : {true, false}) {
    SCOPED_TRACE(kernel ? "kernel copy" : "read and write");
    rec = Recorder{.machine = &m, .calls = {}};
    m.files().set_kernel_copy(kernel);
    block_size = 4;
    put_file(m.path_on_c("COPY.TXT"), "<");
    rec.rest_handle = file_service(app, FileRequest::OpenByName, {.name = "C:COPY.TXT"}).handle;
    rec.rest_at = 0;
    // The visitor's own write, at the copy's end, goes before the rest.
    rec.at_rest = [&] {
      file_service(app, FileRequest::Append, {.handle = rec.rest_handle, .buffer = buffer, .count = 2});
    };
    const uint16_t h = pass("abcdefghijk", 1);
    EXPECT_EQ(blocks(), (std::vector<std::string>{"bcde", "????", "??"}));
    EXPECT_EQ(rec.had_buffer, (std::vector<bool>{true, false, false}));
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[1].counter, "Pass 2");
    EXPECT_EQ(rec.calls[2].counter, "Pass 3");
    EXPECT_EQ(m.row_text(24, 0, 7), "Pass 3 ");
    EXPECT_TRUE(closed(h));
    file_service(app, FileRequest::Close, {.handle = rec.rest_handle});
    EXPECT_EQ(file_text(m.path_on_c("COPY.TXT")), "<bcfghijk");
    EXPECT_EQ(file_text(m.path_on_c("DATA.TXT")), "abcdefghijk");
    // The rest is the pass's own: the next pass reads every block.
    rec = Recorder{.machine = &m, .calls = {}};
    pass_again();
    EXPECT_EQ(rec.had_buffer, (std::vector<bool>{true, true, true}));
  }
}

// Full-size blocks: the rest is copied ahead in runs of many blocks, and
// each block is still counted and handed over on its own; a file that ends
// early inside a run ends the pass at the block where its bytes end.
TEST_F(BlockEngine, TheRestIsCopiedAheadInLongRunsAndHandedOverBlockByBlock) {
  struct Case {
    const char* name;
    uint64_t cut_to;  // the file's length once the rest is sent; 0: as it was
    size_t calls;
    uint16_t last;  // the last call's length
  };
  const Case cases[] = {
      {"whole", 0, 71, 123},
      {"cut in the second run", 64000 * 67 + 10, 68, 10},
  };
  std::string data(64000 * 70 + 123, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 64000);
  for (const bool kernel : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (kernel ? ", kernel copy" : ", read and write"));
      rec = Recorder{.machine = &m, .calls = {}};
      m.files().set_kernel_copy(kernel);
      block_size = 64000;
      const FileResult copy = file_service(app, FileRequest::CreateByName, {.name = "C:COPY.TXT"});
      rec.rest_handle = copy.handle;
      rec.rest_at = 0;
      if (c.cut_to) rec.at_rest = [&] { std::filesystem::resize_file(m.path_on_c("DATA.TXT"), c.cut_to); };
      pass(data);
      file_service(app, FileRequest::Close, {.handle = copy.handle});
      ASSERT_EQ(rec.calls.size(), c.calls);
      for (size_t i = 0; i < c.calls; ++i) {
        EXPECT_EQ(rec.calls[i].pass_number, i + 1) << i;
        EXPECT_EQ(rec.calls[i].bytes.size(), i + 1 < c.calls ? 64000u : c.last) << i;
      }
      EXPECT_EQ(rec.calls.back().counter, "Pass " + std::to_string(c.calls));
      const uint64_t end = c.cut_to ? c.cut_to : data.size();
      EXPECT_TRUE(file_text(m.path_on_c("COPY.TXT")) == data.substr(64000, end - 64000));
    }
  }
}

// A file that shrinks while its rest is copied: the copy ends where the
// file now ends, the visitor is told the bytes copied, and the pass ends.
TEST_F(BlockEngine, TheRestEndsWhereTheFileNowEnds) {
  for (const bool kernel : {true, false}) {
    SCOPED_TRACE(kernel ? "kernel copy" : "read and write");
    rec = Recorder{.machine = &m, .calls = {}};
    m.files().set_kernel_copy(kernel);
    block_size = 4;
    const FileResult copy = file_service(app, FileRequest::CreateByName, {.name = "C:COPY.TXT"});
    rec.rest_handle = copy.handle;
    rec.rest_at = 0;
    rec.at_rest = [&] { std::filesystem::resize_file(m.path_on_c("DATA.TXT"), 6); };
    const uint16_t h = pass("abcdefghijklmnop");
    EXPECT_EQ(blocks(), (std::vector<std::string>{"abcd", "??"}));
    EXPECT_TRUE(closed(h));
    file_service(app, FileRequest::Close, {.handle = copy.handle});
    EXPECT_EQ(file_text(m.path_on_c("COPY.TXT")), "ef");
  }
}

// Files of 4 GB and more are sparse here: they cost no disk, and the pass
// starts near the 4 GB line so that it is read in a moment.
constexpr uint64_t k4G = uint64_t{1} << 32;

TEST_F(BlockEngine, PositionsGoOnPastFourGigabytesWithoutComingRound) {
  const std::string path = m.path_on_c("DATA.TXT");
  put_file(path, "HEAD");
  const uint64_t length = k4G + 993;
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(length - 4)), 0);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(length - 4));
    f << "TAIL";
  }
  ASSERT_EQ(std::filesystem::file_size(path), length);
  block_size = 100;
  const uint32_t start = 0xFFFFFF00;  // 256 bytes below the line
  pass_again(start);
  std::string all;
  for (const Call& c : rec.calls) all += c.bytes;
  ASSERT_EQ(all.size(), length - start);
  EXPECT_EQ(rec.calls.size(), 13u);  // 1,249 bytes in blocks of 100
  EXPECT_EQ(all.substr(all.size() - 4), "TAIL");
  EXPECT_EQ(all.find("HEAD"), std::string::npos);
  EXPECT_EQ(all.substr(0, all.size() - 4), std::string(all.size() - 4, '\0'));
}

TEST_F(BlockEngine, AFileThatShrankBelowTheStartIsAtItsEnd) {
  block_size = 10;
  rec.stop_at = 0;  // one block is enough to tell
  put_file(m.path_on_c("DATA.TXT"), std::string(100, 'x'));
  const FileResult f = file_service(app, FileRequest::OpenByName, {.name = "C:DATA.TXT"});
  // Another process cuts the file after the start was chosen.
  ASSERT_EQ(truncate(m.path_on_c("DATA.TXT").c_str(), 10), 0);
  block_pass(app, plan(f.handle, 50), recorder());
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].bytes, "");
  EXPECT_TRUE(closed(f.handle));
}

// The visitor cuts the file during the pass: it is handed the bytes read,
// never the rest of an earlier block, and the short read ends the pass.
TEST_F(BlockEngine, AFileThatShrinksDuringThePassEndsWhereItsBytesEnd) {
  block_size = 10;
  put_file(m.path_on_c("DATA.TXT"), "0123456789abcdefghijklmnopqrst");
  const FileResult f = file_service(app, FileRequest::OpenByName, {.name = "C:DATA.TXT"});
  block_pass(app, plan(f.handle), [this](uint8_t* b, uint16_t length, uint16_t) {
    const BlockAnswer answer = record(app, rec, b, length);
    if (rec.calls.size() == 1) {
      EXPECT_EQ(truncate(m.path_on_c("DATA.TXT").c_str(), 15), 0);
    }
    return answer;
  });
  EXPECT_EQ(blocks(), (std::vector<std::string>{"0123456789", "abcde"}));
  EXPECT_TRUE(closed(f.handle));
}

// A file whose size is not its content: sysfs gives every file a length of
// a page.
TEST_F(BlockEngine, AFileWhoseSizeIsNotItsContentGivesTheBytesItHolds) {
  const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
  if (access(path, R_OK) != 0) GTEST_SKIP() << "no sysfs here";
  const std::string content = file_text(path);
  ASSERT_LT(content.size(), std::filesystem::file_size(path));
  block_size = 64000;
  const pc::DosResult r = m.files().open(path, pc::kAccessRead);
  ASSERT_TRUE(r.ok());
  block_pass(app, plan(static_cast<uint16_t>(r.value)), recorder());
  EXPECT_EQ(blocks(), (std::vector<std::string>{content}));
}

}  // namespace
