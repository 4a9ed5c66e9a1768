// Documents scanned ahead on other threads: a block is printed from the
// scan ahead only while it is the block the program read, and a directory
// scan prints the same pages with the scan ahead as without it, also when
// a document changes while the scan runs.
#include "headscan/scan_ahead.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "applib/app.h"
#include "headscan/directory_scan.h"
#include "headscan/heading_visitor.h"
#include "headscan/headscan.h"
#include "headscan/messages.h"
#include "platform/scripted.h"
#include "tests/child_run.h"
#include "tests/test_files.h"

namespace {

constexpr uint8_t kNameLine = 2;

// Text in which every rule fires: runs of capitals (one across each block
// edge, carried into the next block), page breaks with page numbers, marked
// headings, near misses, and more heading lines than a byte counts.
std::string busy_text(size_t bytes, uint32_t seed) {
  static const char* const kPieces[] = {"NOTE on the plan\r\n", "the ACME LTD report\r\n", "\f  12 Summary of it\r\n",
                                        "Totals for March\r\n\x83", "ABc DE and UK and EU\r\n", "U.S. AIR {see p. 3}\r\n",
                                        "plain words of the body text go on and on and on here\r\n"};
  std::string s = "Minutes of the meeting\r\n\r\n";
  while (s.size() < bytes) s += kPieces[((seed = seed * 1103515245u + 12345u) >> 16) % std::size(kPieces)];
  s.resize(bytes);
  // A run of capitals open at each block edge.
  for (size_t edge = kScanBlockSize; edge + 8 < bytes; edge += kScanBlockSize) s.replace(edge - 3, 9, " ABCDEFG ");
  return s;
}

// A program's heading scan of its own, on a machine of its own.
struct Scanner {
  pc::ScriptedMachine m;
  App app{m};
  Headscan hs;
  Scanner() {
    install_messages(app);
    reserve_buffers(app, 5);
    take_buffers(app, hs);
    app.output.printer_line = kNameLine;
  }
  std::string printed() const { return {m.printed().begin(), m.printed().end()}; }
};

// The blocks of a document, as a pass reads them.
std::vector<std::string> blocks_of(const std::string& doc) {
  std::vector<std::string> blocks;
  size_t at = 0;
  do {
    blocks.push_back(doc.substr(at, kScanBlockSize));
    at += blocks.back().size();
  } while (at < doc.size());
  return blocks;
}

std::string own_scan(const std::string& doc) {
  Scanner s;
  for (std::string& b : blocks_of(doc))
    heading_visitor(s.app, s.hs, reinterpret_cast<const uint8_t*>(b.data()), static_cast<uint16_t>(b.size()));
  return s.printed();
}

const uint8_t* bytes_of(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(ScanAhead, ABlockIsPrintedFromTheScanAheadOnlyWhileItIsTheBlockRead) {
  const std::string doc = busy_text(3 * kScanBlockSize + 5000, 7);
  Scanner owner;
  put_file(owner.m.path_on_c("DOC.TXT"), doc);
  ScanAhead ahead(owner.hs, kNameLine, 1);
  EXPECT_TRUE(ahead.wants_entries());
  ahead.add_entries({owner.m.path_on_c("DOC.TXT")});
  EXPECT_EQ(ahead.take("OTHER.TXT"), nullptr);  // not an entry: nothing waits
  const std::unique_ptr<DocumentAhead> scanned = ahead.take("DOC.TXT");
  ASSERT_NE(scanned, nullptr);
  const std::vector<std::string> blocks = blocks_of(doc);
  ASSERT_EQ(blocks.size(), 4u);

  // Every block the same: the same bytes printed, the same scan at the end.
  Scanner whole;
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(ScanAhead::print_block(whole.app, whole.hs, *scanned, i, bytes_of(blocks[i]),
                                       static_cast<uint16_t>(blocks[i].size())))
        << i;
  }
  const std::string expected = own_scan(doc);
  EXPECT_GT(expected.size(), doc.size() / 8);
  EXPECT_EQ(whole.printed(), expected);
  EXPECT_TRUE(whole.hs.scan.found);

  // The third block read is not the one scanned ahead: from it on the
  // program scans itself, and prints what its own scan of what it read
  // prints (the run carried over the second edge included).
  std::string changed = doc;
  changed.replace(2 * kScanBlockSize + 100, 12, "NEW HEADING ");
  const std::vector<std::string> read = blocks_of(changed);
  Scanner part;
  size_t i = 0;
  for (; i < read.size(); ++i)
    if (!ScanAhead::print_block(part.app, part.hs, *scanned, i, bytes_of(read[i]), static_cast<uint16_t>(read[i].size())))
      break;
  EXPECT_EQ(i, 2u);
  for (; i < read.size(); ++i)
    heading_visitor(part.app, part.hs, bytes_of(read[i]), static_cast<uint16_t>(read[i].size()));
  EXPECT_EQ(part.printed(), own_scan(changed));
  EXPECT_NE(part.printed(), expected);

  // A page begun on another line, a shorter block: none is taken.
  Scanner lower;
  lower.app.output.printer_line = kNameLine + 1;
  EXPECT_FALSE(ScanAhead::print_block(lower.app, lower.hs, *scanned, 0, bytes_of(blocks[0]), kScanBlockSize));
  EXPECT_FALSE(ScanAhead::print_block(owner.app, owner.hs, *scanned, 0, bytes_of(blocks[0]), kScanBlockSize - 1));
  EXPECT_TRUE(lower.printed().empty());
}

// Every document of drive C scanned as the menu's count 0 scans them, with
// `workers` threads scanning ahead; `during` is called at each read the
// program makes, with the document being printed. What was printed.
// `before` is called last before the scan.
using DuringScan = std::function<void(pc::ScriptedMachine&, const std::string& document)>;
std::string directory_scan(const std::vector<std::pair<std::string, std::string>>& docs, int workers,
                           const DuringScan& during = {}, const std::function<void()>& before = {}) {
  Scanner s;
  for (const auto& [name, text] : docs) put_file(s.m.path_on_c(name), text);
  chmod(s.m.path_on_c("READONLY.TXT").c_str(), 0444);
  mkdir(s.m.path_on_c("SUBDIR").c_str(), 0755);
  if (during) {
    s.m.files().set_fault_hook([&s, &during](pc::HostCall call) {
      if (call == pc::HostCall::Read) during(s.m, s.hs.document_name);
      return pc::HostFault{};
    });
  }
  s.hs.ahead_workers = workers;
  // After the read-only document's message and the exhausted directory's.
  s.m.push_keys({pc::keys::kEnter, pc::keys::kEnter});
  if (before) before();
  EXPECT_EQ(scan_directory(s.app, s.hs, 0), kScanExhausted);
  EXPECT_EQ(s.hs.ahead, nullptr);
  EXPECT_EQ(s.m.keys_left(), 0u);
  return s.printed();
}

TEST(ScanAhead, ADirectoryScanPrintsTheSamePagesWithItAsWithout) {
  std::vector<std::pair<std::string, std::string>> docs = {
      {"A1.TXT", busy_text(2000, 1)},
      {"A2.TXT", ""},
      {"A3.TXT", "no headings at all, only small words\r\n"},
      {"A4.TXT", busy_text(5 * kScanBlockSize + 17, 2)},
      {"A5.TXT", busy_text(kScanBlockSize, 3)},  // exactly one block
      {"A6.TXT", ""},
      {"READONLY.TXT", busy_text(1000, 4)},  // listed, not opened
  };
  for (int i = 0; i < 300; ++i) docs[5].second += "HEAD LINE\r\n ";
  for (int i = 0; i < 12; ++i) docs.emplace_back("B" + std::to_string(10 + i) + ".TXT", busy_text(3000 + 997 * i, 5 + i));
  const std::string own = directory_scan(docs, 0);
  EXPECT_NE(own.find("ABCDEFG"), std::string::npos);
  for (const int workers : {1, 3}) EXPECT_EQ(directory_scan(docs, workers), own) << workers << " threads";

  // A document changed once it was scanned ahead, when the program reads
  // it: the blocks from the first changed one on are the program's own.
  std::vector<std::pair<std::string, std::string>> after = docs;
  after[3].second.replace(3 * kScanBlockSize + 40, 16, "LATER HEADING \r\n");
  const std::string expected = directory_scan(after, 0);
  for (const int workers : {1, 3}) {
    bool changed = false;
    const std::string got = directory_scan(docs, workers, [&](pc::ScriptedMachine& m, const std::string& document) {
      if (changed || document != "A4.TXT") return;
      put_file(m.path_on_c("A4.TXT"), after[3].second);
      changed = true;
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(got, expected) << workers << " threads";
  }
  EXPECT_NE(expected, own);
}

TEST(ScanAhead, TheEntriesPastTheFirstGivenAreScannedAheadToo) {
  // More small entries than the scan ahead is given at once, then a large
  // document, changed once scanned ahead: its page is that of the bytes read.
  std::vector<std::pair<std::string, std::string>> docs;
  for (int i = 0; i < 700; ++i) docs.emplace_back("C" + std::to_string(1000 + i) + ".TXT", "NOTE " + std::to_string(i));
  docs.emplace_back("D.TXT", busy_text(3 * kScanBlockSize, 9));
  docs.emplace_back("READONLY.TXT", "");
  std::vector<std::pair<std::string, std::string>> after = docs;
  after[700].second.replace(2 * kScanBlockSize + 10, 14, "LATER HEADING ");
  const std::string expected = directory_scan(after, 0);
  bool changed = false;
  const std::string got = directory_scan(docs, 2, [&](pc::ScriptedMachine& m, const std::string& document) {
    if (changed || document != "D.TXT") return;
    put_file(m.path_on_c("D.TXT"), after[700].second);
    changed = true;
  });
  EXPECT_TRUE(changed);
  EXPECT_EQ(got, expected);
}

// The program's address space in use.
size_t address_space_used() {
  std::ifstream status("/proc/self/status");
  std::string word;
  size_t kb = 0;
  while (status >> word)
    if (word == "VmSize:" && status >> kb) break;
  return kb * 1024;
}

// A machine that gives fewer threads than asked for (a limit on processes,
// no memory): the scan goes on with those it has, or with none.
TEST(ScanAhead, ThreadsTheSystemWillNotGiveAreDoneWithout) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own memory does not fit under an address-space limit";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "the address sanitizer's own memory does not fit under an address-space limit";
#endif
#endif
  std::vector<std::pair<std::string, std::string>> docs = {{"READONLY.TXT", ""}};
  for (int i = 0; i < 6; ++i)
    docs.emplace_back("E" + std::to_string(i) + ".TXT", busy_text(3 * kScanBlockSize + 101 * i, 20 + i));
  const std::string own = directory_scan(docs, 0);
  // In a child whose threads take 16 MB of stack each: an address space
  // with room for no thread, then for one only of the three asked for.
  constexpr size_t kStack = size_t{16} << 20;
  for (const size_t room : {kStack / 2, kStack + kStack / 2}) {
    const ChildRun run = run_in_child([&] {
      pthread_attr_t attr;
      pthread_attr_init(&attr);
      pthread_attr_setstacksize(&attr, kStack);
      pthread_setattr_default_np(&attr);
      pthread_attr_destroy(&attr);
      const std::string got = directory_scan(docs, 3, {}, [room] {
        const rlimit limit{address_space_used() + room, RLIM_INFINITY};
        setrlimit(RLIMIT_AS, &limit);
      });
      if (testing::Test::HasFailure()) _exit(1);
      return got;
    });
    EXPECT_TRUE(run.ended_well()) << "room " << room << ", status " << run.status;
    EXPECT_TRUE(run.output == own) << "room " << room << ": " << run.output.size() << " bytes printed, "
                                   << own.size() << " without the scan ahead";
  }
}

}  // namespace
