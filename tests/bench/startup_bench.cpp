// How the programs start, and the memory they take, as whole processes
// beside the reference: the same programs built without the printing
// libraries. REFERENCE_RECPATCH and REFERENCE_HEADSCAN name them (the
// build before print queues came in is a fair one); without them the
// reference is this build's programs with libcups, cairo, fontconfig and
// libpaper preloaded, as the programs started when they linked them.
//  - recpatch --version, started and reaped (version_s; goal: ratio at
//    most 1 beside a build without the printing libraries);
//  - recpatch on a pseudo-terminal of 80 x 25, until its first screen
//    shows "File XDAT" (screen_s; the same goal);
//  - the peak memory of recpatch copying a 60 MB file (F10 on the first
//    record), and of headscan scanning 20 documents and printing their
//    pages to a file, both on a pseudo-terminal, as GNU time reads it
//    (peak_kb; goal: 6 MB).
// The program and its reference run in turns, the order changing; each
// counter is the median, ratio the median of the pairs' this / reference.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/bench/processes.h"
#include "tests/bench/timing.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using bench::Finished;
using bench::median;

constexpr size_t kPassBytes = size_t{60} << 20;
constexpr int kDocuments = 20;
// The file number, the defaults of the four questions, "Write Y/N?" Y,
// then F10: the copy of the rest.
constexpr const char* kCopyKeys = "4\r\r\r\r\rY\x1b[21~";
// Scan Files of This Directory, a count of 0, the key after "Unable to
// Open File", then Down Down Enter: Leave the Heading Printer.
constexpr const char* kScanKeys = "\r0\r\r\x1b[B\x1b[B\r";

// A program and its reference: the same program without the printing
// libraries, or this one with them preloaded.
struct Pair {
  std::string program;
  std::string reference;
  std::vector<std::string> reference_env;  // settings of the reference's runs

  Pair(const char* program_path, const char* reference_variable) : program(program_path) {
    const char* given = std::getenv(reference_variable);
    reference = given && *given ? given : program;
    if (reference == program)
      reference_env.push_back("LD_PRELOAD=libcups.so.2 libcairo.so.2 libfontconfig.so.1 libpaper.so.1");
  }
  bool preloaded() const { return !reference_env.empty(); }
};

struct Figures {
  std::vector<double> mine, theirs, ratio;
  void add(double a, double b) {
    mine.push_back(a);
    theirs.push_back(b);
    ratio.push_back(a / b);
  }
  void report(benchmark::State& state, const std::string& what, const Pair& pair) const {
    state.counters[what] = median(mine);
    state.counters[what + "_reference"] = median(theirs);
    state.counters["ratio"] = median(ratio);
    state.SetLabel(pair.preloaded() ? "reference: this build, the printing libraries preloaded"
                                    : "reference: " + pair.reference);
  }
};

// Runs `run` on the program and on the reference in turns, the order
// changing each iteration; its figure by `figure`.
template <class Run, class Figure>
void in_turns(benchmark::State& state, const Pair& pair, const std::string& what, Run run, Figure figure) {
  Figures f;
  bool mine_first = true;
  run(pair.program, std::vector<std::string>{});  // warm: the programs and their libraries in the page cache
  run(pair.reference, pair.reference_env);
  for (auto _ : state) {
    Finished a, b;
    for (const bool mine : {mine_first, !mine_first}) {
      (mine ? a : b) = mine ? run(pair.program, std::vector<std::string>{}) : run(pair.reference, pair.reference_env);
    }
    mine_first = !mine_first;
    if (!a.well || !b.well) {
      state.SkipWithError("a run did not end well");
      return;
    }
    f.add(figure(a), figure(b));
  }
  f.report(state, what, pair);
}

double seconds(const Finished& f) { return f.seconds; }
double peak_kb(const Finished& f) { return static_cast<double>(f.peak_kb); }

std::vector<std::string> env_of(const std::vector<std::string>& base, const std::vector<std::string>& more) {
  std::vector<std::string> settings = base;
  settings.insert(settings.end(), more.begin(), more.end());
  return bench::environment_with(settings);
}

void BM_RecpatchVersion(benchmark::State& state) {
  const Pair pair(RECPATCH_PROGRAM, "REFERENCE_RECPATCH");
  in_turns(state, pair, "version_s", [](const std::string& program, const std::vector<std::string>& env) {
    return bench::run_process({program, "--version"}, env_of({}, env), "/");
  }, seconds);
}

void BM_RecpatchFirstScreen(benchmark::State& state) {
  const Pair pair(RECPATCH_PROGRAM, "REFERENCE_RECPATCH");
  const TempDir drive{"startup-bench-"};
  in_turns(state, pair, "screen_s", [&drive](const std::string& program, const std::vector<std::string>& env) {
    return bench::run_on_terminal({program}, env_of({"TERM=xterm-256color", "DRIVE_C=" + drive.path()}, env),
                                  drive.path(), "File XDAT", "");
  }, seconds);
}

void BM_RecpatchCopyPeakMemory(benchmark::State& state) {
  const Pair pair(RECPATCH_PROGRAM, "REFERENCE_RECPATCH");
  const TempDir drive{"startup-bench-copy-"};
  {
    std::string block(size_t{1} << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('A' + i % 26);
    std::FILE* f = std::fopen((drive / "XDAT4.TXT").c_str(), "wb");
    for (size_t done = 0; f && done < kPassBytes; done += block.size()) std::fwrite(block.data(), 1, block.size(), f);
    if (f) std::fclose(f);
  }
  const std::string peak = drive / "peak";
  in_turns(state, pair, "peak_kb", [&](const std::string& program, const std::vector<std::string>& env) {
    fs::remove(drive / "XDAT7.TXT");
    Finished f = bench::run_on_terminal(bench::with_peak({program}, peak),
                                        env_of({"TERM=xterm-256color", "DRIVE_C=" + drive.path()}, env), drive.path(),
                                        "File XDAT", kCopyKeys);
    std::error_code ec;
    f.well = f.well && fs::file_size(drive / "XDAT7.TXT", ec) == kPassBytes;
    f.peak_kb = bench::peak_in(peak);
    return f;
  }, peak_kb);
}

void BM_HeadscanPrintingToAFilePeakMemory(benchmark::State& state) {
  const Pair pair(HEADSCAN_PROGRAM, "REFERENCE_HEADSCAN");
  const TempDir drive{"startup-bench-scan-"};
  const TempDir out{"startup-bench-pages-"};
  for (const char* basic : {"XDAT115.TXT", "XDAT116.TXT"})
    put_file(drive / basic, file_text(std::string(DEMO_DIR) + "/" + basic));
  for (int i = 0; i < kDocuments; ++i) {
    std::string doc;
    for (int line = 0; line < 2000; ++line)
      doc += line % 40 == 0 ? "SECTION " + std::to_string(line / 40) + " OF THE ACCOUNTS\r\n"
                            : "The figures of the month were sent to the office.\r\n";
    put_file(drive / ("D" + std::to_string(10000 + i) + ".TXT"), doc);
  }
  const std::string pages = out / "pages.pcl";
  const std::string peak = out / "peak";
  in_turns(state, pair, "peak_kb", [&](const std::string& program, const std::vector<std::string>& env) {
    fs::remove(pages);
    Finished f = bench::run_on_terminal(
        bench::with_peak({program}, peak),
        env_of({"TERM=xterm-256color", "DRIVE_C=" + drive.path(), "LPT1=" + pages}, env), drive.path(),
        "When Ready", kScanKeys);
    std::error_code ec;
    f.well = f.well && fs::file_size(pages, ec) > 0 && !ec;
    f.peak_kb = bench::peak_in(peak);
    return f;
  }, peak_kb);
}

BENCHMARK(BM_RecpatchVersion)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_RecpatchFirstScreen)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_RecpatchCopyPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HeadscanPrintingToAFilePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
