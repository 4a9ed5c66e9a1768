// The record patcher's copy pass over a 256 MB file in the page cache,
// timed beside the reference tools on the same file in the same iteration:
//  - "Write Y/N?" Y, F10 on the first record: against cp (which copies
//    inside the kernel) and dd bs=64000 (the patcher's own block pattern
//    through user memory). Goal: at most 1.1 times cp.
//  - Y, 640-byte numbered records, F5 on the first record and F10 on the
//    second, so that the first block is gathered around a deleted record
//    and the rest lands in the copy a record short of where it stands in
//    the input: against cp and dd bs=64000. Goal: at most 1.1 times cp.
// Each counter is the median over the iterations; the ratios are of the
// medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scan_codes.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"
#include "tests/bench/timing.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;
using bench::median;
using bench::seconds_since;

constexpr size_t kFileBytes = size_t{256} << 20;
constexpr size_t kRecordBytes = 640;

void write_input(const std::string& path) {
  std::vector<char> chunk(size_t{1} << 20);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7 + i / 640);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (size_t done = 0; done < kFileBytes; done += chunk.size()) {
    chunk[0] = static_cast<char>(done >> 20);
    f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
}

// Reads the file once so that every copy starts from a warm cache.
void warm(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> b(size_t{1} << 20);
  while (f.read(b.data(), static_cast<std::streamsize>(b.size()))) {
  }
}

// A shell command's seconds, or a negative value when it failed.
double timed_command(const std::string& command) {
  const auto t0 = Clock::now();
  if (std::system(command.c_str()) != 0) return -1;
  return seconds_since(t0);
}

struct BigInput {
  TempDir dir{"recpatch-bench-"};
  std::string path = dir / "BIG.DAT";
  std::string target = dir / "reference-copy.dat";
  BigInput() {
    write_input(path);
    warm(path);
  }
};

// One patcher run on the input as drive A's BIG.DAT, the copy on drive C;
// the seconds from the first key to the end, or a negative value when the
// copy is not as long as expected.
double patcher_run(const BigInput& in, const std::string& record_size, const std::vector<uint16_t>& pass_keys,
                   size_t copy_bytes) {
  pc::ScriptedMachine m({{'A', in.dir.path()}});
  m.push_text("\rA:BIG.DAT\r\r" + record_size + "\r\r\r");
  m.push_key(pc::key_for_char('Y'));
  for (uint16_t k : pass_keys) m.push_key(k);
  const auto t0 = Clock::now();
  run_program(m, recpatch_main);
  const double s = seconds_since(t0);
  return fs::file_size(m.path_on_c("XDAT7.TXT")) == copy_bytes ? s : -1;
}

struct Timings {
  std::vector<double> patcher, cp, dd;
};

void report(benchmark::State& state, const Timings& t) {
  const double patcher = median(t.patcher);
  state.counters["recpatch_s"] = patcher;
  state.counters["cp_s"] = median(t.cp);
  state.counters["ratio_cp"] = patcher / median(t.cp);
  state.counters["dd_s"] = median(t.dd);
  state.counters["ratio_dd"] = patcher / median(t.dd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// The patcher's run, then each reference tool's, in every iteration.
void run_against(benchmark::State& state, const std::string& record_size, const std::vector<uint16_t>& keys,
                 size_t copy_bytes) {
  const BigInput in;
  const std::string cp = "cp " + in.path + " " + in.target;
  const std::string dd = "dd if=" + in.path + " of=" + in.target + " bs=64000 status=none";
  Timings t;
  for (auto _ : state) {
    const double patcher = patcher_run(in, record_size, keys, copy_bytes);
    if (patcher < 0) {
      state.SkipWithError("the copy is not as long as it should be");
      return;
    }
    t.patcher.push_back(patcher);
    state.SetIterationTime(patcher);
    for (auto [command, times] : {std::pair{&cp, &t.cp}, std::pair{&dd, &t.dd}}) {
      const double s = timed_command(*command);
      fs::remove(in.target);
      if (s < 0) {
        state.SkipWithError(("failed: " + *command).c_str());
        return;
      }
      times->push_back(s);
    }
  }
  report(state, t);
}

void BM_F10CopyAgainstCpAndDd(benchmark::State& state) { run_against(state, "", {pc::keys::kF10}, kFileBytes); }

void BM_F5InTheFirstBlockAgainstCpAndDd(benchmark::State& state) {
  run_against(state, std::to_string(kRecordBytes), {pc::keys::kF5, pc::keys::kF10}, kFileBytes - kRecordBytes);
}

BENCHMARK(BM_F10CopyAgainstCpAndDd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_F5InTheFirstBlockAgainstCpAndDd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
