// The record patcher's copy pass over a 256 MB file ("Write Y/N?" answered
// Y, F10 on the first record) against cp of the same file, both timed with
// the same clock in the same iteration, the file in the page cache.
// Reports the seconds of each and their ratio (goal: at most 1.25). cp
// copies inside the kernel (copy_file_range); the patcher reads and writes
// through its buffer, so a bare read/write loop in 64,000-byte blocks is
// timed too, as the floor of any copy made that way.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"
#include "recpatch/recpatch.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFileBytes = size_t{256} << 20;

void write_input(const std::string& path) {
  std::vector<char> chunk(size_t{1} << 20);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7 + i / 640);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  for (size_t done = 0; done < kFileBytes; done += chunk.size()) {
    chunk[0] = static_cast<char>(done >> 20);
    f.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  }
}

// Reads the file once so that both copies start from a warm cache.
void warm(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<char> b(size_t{1} << 20);
  while (f.read(b.data(), static_cast<std::streamsize>(b.size()))) {
  }
}

double seconds_since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

bool read_write_copy(const std::string& from, const std::string& to) {
  std::vector<char> block(64000);
  const int in = open(from.c_str(), O_RDONLY);
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = in >= 0 && out >= 0;
  ssize_t n = 0;
  while (ok && (n = read(in, block.data(), block.size())) > 0) ok = write(out, block.data(), static_cast<size_t>(n)) == n;
  if (n < 0) ok = false;
  if (in >= 0) close(in);
  if (out >= 0) close(out);
  return ok;
}

void BM_CopyPassAgainstCp(benchmark::State& state) {
  std::string dir = (fs::temp_directory_path() / "recpatch-bench-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary directory");
    return;
  }
  const std::string input = dir + "/BIG.DAT";
  const std::string cp_target = dir + "/cp-copy.dat";
  write_input(input);
  warm(input);
  const std::string cp_command = "cp " + input + " " + cp_target;

  double recpatch_total = 0;
  double cp_total = 0;
  double rw_total = 0;
  for (auto _ : state) {
    double recpatch_s = 0;
    {
      pc::ScriptedMachine m({{'A', dir}});
      m.push_text("\rA:BIG.DAT\r\r\r\r\r");
      m.push_key(0x1559);  // Y
      m.push_key(pc::keys::kF10);
      const auto t0 = Clock::now();
      run_program(m, recpatch_main);
      recpatch_s = seconds_since(t0);
      if (fs::file_size(m.path_on_c("XDAT7.TXT")) != kFileBytes) {
        state.SkipWithError("the copy is not whole");
        break;
      }
    }
    const auto t1 = Clock::now();
    if (std::system(cp_command.c_str()) != 0) {
      state.SkipWithError("cp failed");
      break;
    }
    const double cp_s = seconds_since(t1);
    fs::remove(cp_target);
    const auto t2 = Clock::now();
    if (!read_write_copy(input, cp_target)) {
      state.SkipWithError("read/write copy failed");
      break;
    }
    rw_total += seconds_since(t2);
    fs::remove(cp_target);
    recpatch_total += recpatch_s;
    cp_total += cp_s;
    state.SetIterationTime(recpatch_s);
  }
  state.counters["recpatch_s"] = benchmark::Counter(recpatch_total, benchmark::Counter::kAvgIterations);
  state.counters["cp_s"] = benchmark::Counter(cp_total, benchmark::Counter::kAvgIterations);
  state.counters["rw_s"] = benchmark::Counter(rw_total, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = cp_total > 0 ? recpatch_total / cp_total : 0;
  state.counters["ratio_rw"] = rw_total > 0 ? recpatch_total / rw_total : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
  fs::remove_all(dir);
}

BENCHMARK(BM_CopyPassAgainstCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
