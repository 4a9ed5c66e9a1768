// A whole heading printer session as users run it, the program started and
// ended each time: the scan of every file of a directory of 200 documents
// of 1 MB (the scan menu, a count of 0, the key after the exhausted
// directory's message, then Leave), its printer LPT1 a file; the documents
// office text with a heading now and then, or all headings (every byte
// printed, the scan long enough for the terminal to be shown its progress
// again and again). Run in turns, pair by pair, the order changing:
//  - without a terminal: headscan --keys FILE, standard input /dev/null,
//    TERM unset (keys_s), and
//  - on a pseudo-terminal of 80 x 25, the same keys typed at once when the
//    home menu shows, and what it shows read and dropped (pty_s).
// keys_s and pty_s are medians; ratio_pty is the median of the pairs'
// keys / pty: what a session without a terminal costs beside the same
// session on one. Both print the same bytes, or the run is an error.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/bench/processes.h"
#include "tests/bench/timing.h"
#include "tests/test_files.h"

extern char** environ;

namespace {

using bench::median;

constexpr int kDocuments = 200;
constexpr size_t kDocumentBytes = size_t{1} << 20;
// The scan menu, a count of 0 (every file), the key after "Unable to Open
// File", then Down Down Enter: Leave the Heading Printer (no lone Esc,
// which would wait to be told from an Alt key).
constexpr const char* kKeyFile = "Enter \"0\" Enter Enter Down Down Enter\n";
constexpr const char* kTyped = "\r0\r\r\x1b[B\x1b[B\r";

// Letters of an office, a heading line now and then, a page break; or
// nothing but headings.
std::string document(int n, bool headings_only) {
  std::string doc = "Report " + std::to_string(n) + " on the quarterly figures\r\n";
  for (int line = 0; doc.size() < kDocumentBytes; ++line) {
    if (headings_only) {
      doc += "ANNUAL REPORT PART " + std::to_string(line) + "\r\n";
      continue;
    }
    if (line % 60 == 0) doc += "\r\nSECTION " + std::to_string(line / 60) + " REVIEW OF ACCOUNTS\r\n";
    if (line % 55 == 54) doc += "\f   Page " + std::to_string(line / 55 + 1) + "\r\n";
    doc += "The figures of the month were sent to the office for the budget meeting.\r\n";
  }
  doc.resize(kDocumentBytes);
  return doc;
}

struct Session {
  TempDir drive{"keys-bench-"};
  TempDir out{"keys-bench-out-"};
  std::string printer = out / "LPT1.PCL";
  std::string keys = out / "scan.keys";

  explicit Session(bool headings_only) {
    for (const char* basic : {"XDAT115.TXT", "XDAT116.TXT"}) {
      put_file(drive / basic, file_text(std::string(DEMO_DIR) + "/" + basic));
    }
    for (int i = 0; i < kDocuments; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "D%05d.TXT", i);
      put_file(drive / name, document(i, headings_only));
    }
    put_file(keys, kKeyFile);
  }

  // The environment of a run: TERM as given (none: unset), LPT1 the file.
  std::vector<std::string> environment(const char* term) const {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string v = *e;
      if (v.rfind("TERM=", 0) == 0 || v.rfind("LPT1=", 0) == 0 || v.rfind("DRIVE_", 0) == 0) continue;
      env.push_back(v);
    }
    env.push_back("DRIVE_C=" + drive.path());
    env.push_back("LPT1=" + printer);
    if (term != nullptr) env.push_back(std::string("TERM=") + term);
    return env;
  }
};

// headscan --keys; its seconds, or a negative value when it failed.
double run_with_keys(const Session& s) {
  const bench::Finished f =
      bench::run_process({HEADSCAN_PROGRAM, "--keys", s.keys}, s.environment(nullptr), s.drive.path());
  return f.well ? f.seconds : -1;
}

// headscan on a pseudo-terminal, the keys typed at once; its seconds, or a
// negative value when it failed. Keys typed before the program has the
// terminal in its own modes would meet the line discipline's (a carriage
// return read as a line feed): they are typed once the home menu is shown.
double run_on_pty(const Session& s) {
  const bench::Finished f = bench::run_on_terminal({HEADSCAN_PROGRAM}, s.environment("xterm-256color"),
                                                   s.drive.path(), "When Ready", kTyped);
  return f.well ? f.seconds : -1;
}

// The printer file of the run just made, and a fresh one for the next.
std::string take_pages(const Session& s) {
  std::string pages = file_text(s.printer);
  unlink(s.printer.c_str());
  return pages;
}

void keys_beside_pty(benchmark::State& state, bool headings_only) {
  const Session s(headings_only);
  std::vector<double> keys_s, pty_s, ratio;
  std::string failure;
  run_with_keys(s);  // the documents into the page cache
  take_pages(s);
  bool keys_first = true;
  for (auto _ : state) {
    double k = 0;
    double p = 0;
    std::string keys_pages;
    std::string pty_pages;
    for (const bool keys_now : {keys_first, !keys_first}) {
      if (keys_now) {
        k = run_with_keys(s);
        keys_pages = take_pages(s);
      } else {
        p = run_on_pty(s);
        pty_pages = take_pages(s);
      }
    }
    keys_first = !keys_first;
    if (k < 0 || p < 0) {
      failure = "a session did not end well";
      break;
    }
    if (keys_pages.empty() || keys_pages != pty_pages) {
      failure = "the two sessions printed different bytes";
      break;
    }
    keys_s.push_back(k);
    pty_s.push_back(p);
    ratio.push_back(k / p);
    state.SetIterationTime(k);
  }
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  state.counters["keys_s"] = median(keys_s);
  state.counters["pty_s"] = median(pty_s);
  state.counters["ratio_pty"] = median(ratio);
}

void BM_OfficeText(benchmark::State& state) { keys_beside_pty(state, false); }
void BM_AllHeadings(benchmark::State& state) { keys_beside_pty(state, true); }

BENCHMARK(BM_OfficeText)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_AllHeadings)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace

BENCHMARK_MAIN();
