// A directory scan of 200 documents of 1 MB each (count 0: every file, then
// the exhausted directory's message) against `cat` of the same files to
// /dev/null, both timed with the same clock in the same iteration, the
// files in the page cache. Two sets: office-like text with sparse headings
// (goal: at most 1.3 times cat), and documents that are all headings, whose
// every byte goes to the printer. The printer counts its bytes and drops
// them, as a fast printer file would take them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "applib/app.h"
#include "headscan/headscan.h"
#include "headscan/messages.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kDocuments = 200;
constexpr size_t kDocumentBytes = size_t{1} << 20;

class CountingPrinter : public pc::ScriptedMachine {
 public:
  void printer_byte(uint8_t) override { ++printed; }
  uint64_t printed = 0;
};

struct Random {
  uint32_t x = 12345;
  uint32_t below(uint32_t n) { return ((x = x * 1103515245u + 12345u) >> 8) % n; }
};

const char* const kWords[] = {"the", "of", "and", "to", "in", "a", "is", "that", "for", "it", "as", "was",
                              "with", "be", "by", "on", "not", "he", "this", "are", "or", "his", "from",
                              "at", "which", "but", "have", "an", "had", "they", "you", "were", "their",
                              "one", "all", "we", "can", "her", "has", "there", "been", "if", "more",
                              "when", "will", "would", "who", "so", "no", "quarterly", "budget", "office",
                              "account", "meeting", "report", "customer", "invoice", "figures", "review"};
const char* const kNames[] = {"Smith", "London", "March", "Tuesday", "Kestrel", "Brown", "Leeds", "Acme"};

// Letters with sentences, names, figures and line ends as an office writes
// them; now and then a heading line in capitals, a page break with a page
// number, a marked heading.
std::string office_text(Random& r) {
  std::string doc = "Memorandum on the quarterly figures\r\n\r\n";
  std::string line;
  int lines = 0;
  while (doc.size() < kDocumentBytes) {
    // One sentence.
    const uint32_t words = 6 + r.below(14);
    for (uint32_t w = 0; w < words; ++w) {
      std::string word = r.below(12) == 0 ? kNames[r.below(std::size(kNames))] : kWords[r.below(std::size(kWords))];
      if (w == 0) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
      if (r.below(25) == 0) word = std::to_string(r.below(10000));
      if (line.size() + word.size() + 1 > 72) {
        doc += line + "\r\n";
        line.clear();
        ++lines;
        if (lines % 60 == 0) doc += "\r\nSECTION " + std::to_string(lines / 60) + " REVIEW OF ACCOUNTS\r\n\r\n";
        if (lines % 55 == 0) doc += "\f   Page " + std::to_string(lines / 55) + "\r\n";
        if (lines % 150 == 0) doc += "Summary of the month\r\n\x83";
      }
      if (!line.empty()) line += ' ';
      line += word;
    }
    line += r.below(6) == 0 ? "," : ".";
  }
  doc.resize(kDocumentBytes);
  return doc;
}

std::string all_headings() {
  std::string doc;
  for (int i = 0; doc.size() < kDocumentBytes; ++i) doc += "ANNUAL REPORT PART " + std::to_string(i) + "\r\n";
  doc.resize(kDocumentBytes);
  return doc;
}

bool cat_to_null(const std::vector<std::string>& paths) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  std::string cat = "cat";
  argv.push_back(cat.data());
  std::vector<std::string> copies = paths;
  for (std::string& p : copies) argv.push_back(p.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, "cat", &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void scan_against_cat(benchmark::State& state, bool headings_only) {
  CountingPrinter m;
  Random r;
  std::vector<std::string> paths;
  for (int i = 0; i < kDocuments; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "DOC%03d.TXT", i);
    paths.push_back(m.path_on_c(name));
    std::ofstream(paths.back(), std::ios::binary) << (headings_only ? all_headings() : office_text(r));
  }
  if (!cat_to_null(paths)) {  // and the page cache is warm
    state.SkipWithError("cannot run cat");
    return;
  }
  App app(m);
  install_messages(app);
  reserve_buffers(app, 5);
  Headscan hs;
  take_buffers(app, hs);

  double scan_total = 0;
  double cat_total = 0;
  for (auto _ : state) {
    m.push_key(pc::keys::kEnter);  // the key after the exhausted directory's message
    m.printed = 0;
    const auto t0 = Clock::now();
    const uint16_t result = scan_directory(app, hs, 0);
    const double scan_s = seconds_since(t0);
    if (result != kScanExhausted || m.printed == 0) {
      state.SkipWithError("the scan did not run through");
      break;
    }
    const auto t1 = Clock::now();
    if (!cat_to_null(paths)) {
      state.SkipWithError("cat failed");
      break;
    }
    cat_total += seconds_since(t1);
    scan_total += scan_s;
    state.SetIterationTime(scan_s);
  }
  state.counters["scan_s"] = benchmark::Counter(scan_total, benchmark::Counter::kAvgIterations);
  state.counters["cat_s"] = benchmark::Counter(cat_total, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = cat_total > 0 ? scan_total / cat_total : 0;
  state.counters["printed_MB"] = static_cast<double>(m.printed) / 1e6;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kDocuments * static_cast<int64_t>(kDocumentBytes));
}

void BM_ScanOfficeTextAgainstCat(benchmark::State& state) { scan_against_cat(state, false); }
void BM_ScanAllHeadingsAgainstCat(benchmark::State& state) { scan_against_cat(state, true); }

BENCHMARK(BM_ScanOfficeTextAgainstCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScanAllHeadingsAgainstCat)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
