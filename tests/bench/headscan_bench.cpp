// The heading printer's directory scan (count 0: every file, then the
// exhausted directory's message and its key) on the machine users run: the
// terminal machine on a pseudo-terminal of 80 x 25, a fresh one for each
// scan, its printer LPT1 a file, the documents in the page cache. A scan is
// timed from its start to the machine's end, when the printer has finished.
// Timed in the same iteration as:
//  - cat of the documents to /dev/null (ratio_cat), and
//  - the limit: that cat plus cp of the printer output the scan made
//    (ratio_limit): reading what it reads and writing what it prints.
// Cases: 200 documents of 1 MB of office-like text with sparse headings
// (goal: at most 1.1 times the limit); 200 documents of 1 MB that are all
// headings, every byte printed (goal: 1.5 times the limit); 200 documents
// of 1 MB of many short headings of every kind among body text, about a
// third of the bytes printed (goal: 1.5 times the limit); 50,000 documents
// of 4 KB, also against a bare open, read and close of each (ratio_bare;
// goal: 1.5). The two heading cases also with LPT1 a command, "|cat >
// FILE", beside the same scan to a file in the same iteration, the two in
// turn first (ratio_file: the command's scan over the file's; goal: 1.15;
// ratio_file_limit: the file's scan over the limit). Each counter is the
// median over the iterations; the ratios are of the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "applib/app.h"
#include "headscan/directory_scan.h"
#include "headscan/headscan.h"
#include "headscan/messages.h"
#include "platform/settings.h"
#include "platform/terminal/terminal.h"
#include "tests/bench/timing.h"
#include "tests/test_files.h"

extern char** environ;

namespace {

using bench::Clock;
using bench::median;
using bench::seconds_since;

constexpr int kLargeDocuments = 200;
constexpr size_t kLargeBytes = size_t{1} << 20;
constexpr int kSmallDocuments = 50000;
constexpr size_t kSmallBytes = 4096;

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
std::string office_text(Random& r, size_t bytes) {
  std::string doc = "Memorandum on the quarterly figures\r\n\r\n";
  std::string line;
  int lines = 0;
  while (doc.size() < bytes) {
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
  doc.resize(bytes);
  return doc;
}

// Text in which every heading rule fires often, mixed with body lines:
// short runs of capitals (alone, after lower-case words, with full stops),
// page breaks with page numbers, marked headings, the hyphen byte and the
// letters 94h and 95h, and a stop byte from 7Bh up now and then; runs of
// capitals that stay short of four and page breaks without a letter too.
// Body lines of fifteen spaces and more leave an empty line on paper.
std::string short_headings(Random& r, size_t bytes) {
  static const char* const kShort[] = {"NOTE", "ITEM", "TAX DUE", "U.S. AIR", "CO\xA9OP", "K\x94LN",
                                       "SALES", "Q.E.D.", "NEWS", "PLAN B", "FY 93", "ACME LTD"};
  static const char* const kNear[] = {"ABc DE", "UK and EU", "Mr. BBC"};
  static const char* const kMarked[] = {"Summary", "Totals", "Next steps", "Open points"};
  std::string doc = "Notes of the week\r\n\r\n";
  auto words = [&](uint32_t n) {
    for (uint32_t w = 0; w < n; ++w) {
      if (w > 0) doc += ' ';
      doc += r.below(12) == 0 ? kNames[r.below(std::size(kNames))] : kWords[r.below(std::size(kWords))];
    }
  };
  while (doc.size() < bytes) {
    switch (r.below(12)) {
      case 0:
      case 1:  // capitals, and what follows them to the line's end
        doc += kShort[r.below(std::size(kShort))];
        doc += ' ';
        words(r.below(6));
        break;
      case 2:  // after lower-case words
        words(1 + r.below(3));
        doc += ' ';
        doc += kShort[r.below(std::size(kShort))];
        doc += " of ";
        words(1 + r.below(4));
        break;
      case 3:  // a page break with its page number
        doc += "\f  " + std::to_string(1 + r.below(400)) + " " + kMarked[r.below(std::size(kMarked))] + " of ";
        words(1 + r.below(3));
        break;
      case 4:  // a marked heading
        doc += kMarked[r.below(std::size(kMarked))];
        doc += " for ";
        words(1 + r.below(3));
        doc += "\r\n\x83";
        break;
      case 5:  // near misses: too few capitals, a page break without a letter
        doc += r.below(2) ? kNear[r.below(std::size(kNear))] : "\f - " + std::to_string(r.below(100)) + " -";
        break;
      case 6:  // a heading cut short by a stop byte
        doc += kShort[r.below(std::size(kShort))];
        doc += r.below(2) ? " {see p. 3}" : "\x8A x";
        break;
      default:  // body text, now and then long enough for an empty line
        words(r.below(4) == 0 ? 16 + r.below(6) : 5 + r.below(9));
        doc += '.';
        break;
    }
    doc += "\r\n";
  }
  doc.resize(bytes);
  return doc;
}

std::string all_headings(size_t bytes) {
  std::string doc;
  for (int i = 0; doc.size() < bytes; ++i) doc += "ANNUAL REPORT PART " + std::to_string(i) + "\r\n";
  doc.resize(bytes);
  return doc;
}

// A tool run in dir with its standard output to /dev/null; its seconds, or
// a negative value when it failed.
double timed_tool(const std::string& dir, std::vector<std::string> args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = seconds_since(t0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

// The terminal of the program under test: a pseudo-terminal of 80 x 25 as
// standard input and output, what the program shows read and dropped.
class Pty {
 public:
  Pty() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &ws) != 0) return;
    std::cout.flush();
    saved_in_ = dup(0);
    saved_out_ = dup(1);
    dup2(slave, 0);
    dup2(slave, 1);
    close(slave);
    drain_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(master_, buf, sizeof buf) <= 0) break;
      }
    });
  }
  ~Pty() {
    if (master_ < 0) return;
    dup2(saved_in_, 0);
    dup2(saved_out_, 1);
    close(saved_in_);
    close(saved_out_);
    stop_ = true;
    drain_.join();
    close(master_);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  bool ok() const { return master_ >= 0; }
  void type(const char* keys) const {
    const ssize_t w = write(master_, keys, std::strlen(keys));
    (void)w;
  }

 private:
  int master_ = -1;
  int saved_in_ = -1;
  int saved_out_ = -1;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

enum class Text { Office, AllHeadings, ShortHeadings };

// The documents of drive C, and beside them (not among them) the printer
// files and the copy.
struct Documents {
  TempDir dir{"headscan-bench-"};
  TempDir out{"headscan-bench-lpt1-"};
  std::vector<std::string> names;
  std::string printer_file = out / "LPT1.PCL";
  std::string file_beside = out / "LPT1-file.PCL";  // a command's case: the same scan to a file
  std::string printer_copy = out / "copy.pcl";

  Documents(int count, size_t bytes, Text text) {
    Random r;
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "D%05d.TXT", i);
      names.push_back(name);
      put_file(dir / name, text == Text::AllHeadings     ? all_headings(bytes)
                           : text == Text::ShortHeadings ? short_headings(r, bytes)
                                                         : office_text(r, bytes));
    }
  }
};

// A bare open, read and close of each document, as a scan needs at least.
double bare_reads(const Documents& d) {
  std::vector<char> block(64000);
  const auto t0 = Clock::now();
  for (const std::string& name : d.names) {
    const int fd = open((d.dir / name).c_str(), O_RDONLY);
    if (fd < 0) return -1;
    const ssize_t got = read(fd, block.data(), block.size());
    close(fd);
    if (got < 0) return -1;
  }
  return seconds_since(t0);
}

// One directory scan of every document as a user runs it: the terminal
// machine with LPT1 as given, the key after the exhausted directory's
// message typed ahead. Timed from the scan's start to the machine's end,
// when the printer has finished (a command has taken everything and
// ended); the printed bytes are in `printed`. A failure says why.
struct ScanRun {
  double seconds = 0;
  std::string failure;
};

ScanRun timed_scan(const Pty& pty, const Documents& d, const std::string& lpt1, const std::string& printed) {
  // A new file each time: a file truncated to nothing and written again
  // has its pages written out when it is closed, which an appended one has not.
  if (unlink(printed.c_str()) != 0 && errno != ENOENT) return {0, "cannot remove the printer file"};
  pc::Settings settings;
  settings.drives[2] = d.dir.path();
  settings.lpt1 = pc::printer_destination(lpt1);
  pc::Result<std::unique_ptr<pc::TerminalMachine>> opened = pc::TerminalMachine::open(settings);
  if (!opened) return {0, "no terminal machine: " + opened.failure().text()};
  std::unique_ptr<pc::TerminalMachine> m = std::move(*opened);
  uint16_t result = 0;
  Clock::time_point t0;
  {
    App app(*m);
    install_messages(app);
    reserve_buffers(app, 5);
    Headscan hs;
    take_buffers(app, hs);
    pty.type("\r");
    t0 = Clock::now();
    result = scan_directory(app, hs, 0);
  }
  m.reset();
  const double s = seconds_since(t0);
  struct stat st {};
  if (result != kScanExhausted || stat(printed.c_str(), &st) != 0 || st.st_size == 0)
    return {0, "the scan did not run through"};
  return {s, ""};
}

// How a case runs: beside the bare reads; with LPT1 a command
// ("|cat > FILE") and, in the same iteration, the same scan to a file.
struct Options {
  bool with_bare = false;
  bool to_command = false;
};

void scan_against_the_limit(benchmark::State& state, const Documents& d, Options o) {
  std::vector<std::string> cat = {"cat"};
  cat.insert(cat.end(), d.names.begin(), d.names.end());
  if (timed_tool(d.dir.path(), cat) < 0) {  // and the page cache is warm
    state.SkipWithError("cannot run cat");
    return;
  }
  setenv("TERM", "xterm-256color", 1);
  const std::string lpt1 = o.to_command ? "|cat > '" + d.printer_file + "'" : d.printer_file;
  std::vector<double> scan_s, file_s, cat_s, cp_s, limit_s, bare_s;
  uintmax_t printed = 0;
  std::string failure;
  {
    Pty pty;
    if (!pty.ok()) failure = "no pseudo-terminal";
    int round = 0;
    for (auto _ : state) {
      if (!failure.empty()) break;
      // The command's scan and the file's take turns at going first.
      ScanRun scan, file;
      if (o.to_command && round % 2 == 1) file = timed_scan(pty, d, d.file_beside, d.file_beside);
      if (file.failure.empty()) scan = timed_scan(pty, d, lpt1, d.printer_file);
      if (o.to_command && round % 2 == 0 && scan.failure.empty())
        file = timed_scan(pty, d, d.file_beside, d.file_beside);
      ++round;
      failure = !scan.failure.empty() ? scan.failure : file.failure;
      if (!failure.empty()) break;
      struct stat st {};
      stat(d.printer_file.c_str(), &st);
      printed = static_cast<uintmax_t>(st.st_size);
      const double c = timed_tool(d.dir.path(), cat);
      unlink(d.printer_copy.c_str());  // a new file for cp too
      const double p = timed_tool(d.dir.path(), {"cp", d.printer_file, d.printer_copy});
      const double b = o.with_bare ? bare_reads(d) : 0;
      if (c < 0 || p < 0 || b < 0) {
        failure = "a reference tool failed";
        break;
      }
      scan_s.push_back(scan.seconds);
      file_s.push_back(file.seconds);
      cat_s.push_back(c);
      cp_s.push_back(p);
      limit_s.push_back(c + p);
      bare_s.push_back(b);
      state.SetIterationTime(scan.seconds);
    }
  }  // the terminal is handed back before anything is reported
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  const double scan = median(scan_s);
  state.counters["scan_s"] = scan;
  state.counters["cat_s"] = median(cat_s);
  state.counters["cp_s"] = median(cp_s);
  state.counters["ratio_cat"] = scan / median(cat_s);
  state.counters["ratio_limit"] = scan / median(limit_s);
  if (o.with_bare) {
    state.counters["bare_s"] = median(bare_s);
    state.counters["ratio_bare"] = scan / median(bare_s);
  }
  if (o.to_command) {
    state.counters["file_s"] = median(file_s);
    state.counters["ratio_file_limit"] = median(file_s) / median(limit_s);
    state.counters["ratio_file"] = scan / median(file_s);
  }
  state.counters["printed_MB"] = static_cast<double>(printed) / 1e6;
}

void BM_OfficeText(benchmark::State& state) {
  scan_against_the_limit(state, Documents(kLargeDocuments, kLargeBytes, Text::Office), {});
}
void BM_AllHeadings(benchmark::State& state) {
  scan_against_the_limit(state, Documents(kLargeDocuments, kLargeBytes, Text::AllHeadings), {});
}
void BM_ShortHeadings(benchmark::State& state) {
  scan_against_the_limit(state, Documents(kLargeDocuments, kLargeBytes, Text::ShortHeadings), {});
}
void BM_AllHeadingsToCommand(benchmark::State& state) {
  scan_against_the_limit(state, Documents(kLargeDocuments, kLargeBytes, Text::AllHeadings), {.to_command = true});
}
void BM_ShortHeadingsToCommand(benchmark::State& state) {
  scan_against_the_limit(state, Documents(kLargeDocuments, kLargeBytes, Text::ShortHeadings),
                         {.to_command = true});
}
void BM_SmallDocuments(benchmark::State& state) {
  scan_against_the_limit(state, Documents(kSmallDocuments, kSmallBytes, Text::Office), {.with_bare = true});
}

BENCHMARK(BM_OfficeText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_AllHeadings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_ShortHeadings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_AllHeadingsToCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_ShortHeadingsToCommand)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_SmallDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
