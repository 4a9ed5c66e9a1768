// One block pass over a 256 MB file with a visitor that reads every byte,
// against `cat file > /dev/null` of the same file in the same run. GNU cat
// (9.1 here) copies it with read/write through a user-space buffer to
// /dev/null, so both sides move every byte out of the page cache; the pass
// also adds them up and checks the sum. Both run on a warm cache; the
// ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "applib/app.h"
#include "platform/scripted.h"

extern char** environ;

namespace {

constexpr off_t kFileBytes = 256 << 20;
// The file's name, made unique under the temporary directory by make_file.
std::string g_path;

// Writes the file and returns the sum of its bytes, for checking the pass.
uint64_t make_file() {
  const char* tmp = std::getenv("TMPDIR");
  g_path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/block_pass_bench.XXXXXX";
  const int fd = mkstemp(g_path.data());
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
  const char* const kPath = g_path.c_str();
  if (!f) {
    std::perror(kPath);
    std::exit(1);
  }
  std::vector<unsigned char> chunk(1 << 20);
  uint32_t x = 12345;
  uint64_t sum = 0;
  for (off_t done = 0; done < kFileBytes; done += static_cast<off_t>(chunk.size())) {
    for (unsigned char& c : chunk) sum += c = static_cast<unsigned char>((x = x * 1103515245u + 12345u) >> 24);
    if (std::fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size()) {
      std::perror(kPath);
      std::exit(1);
    }
  }
  // On disk before the runs, so that write-back does not run beside them.
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
  return sum;
}

uint64_t g_file_sum = 0;  // set once in main, before any benchmark

struct Sum {
  uint64_t total = 0;
};

// The sum of a block's bytes, as fast as the machine adds bytes (SSE2's
// sum of absolute differences against zero where there is SSE2), so that
// the pass is measured rather than the adding.
uint64_t block_sum(const uint8_t* p, size_t n) {
  uint64_t total = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i acc0 = zero, acc1 = zero;
  for (; i + 32 <= n; i += 32) {
    const auto* v = reinterpret_cast<const __m128i*>(p + i);
    acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(_mm_loadu_si128(v), zero));
    acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(_mm_loadu_si128(v + 1), zero));
  }
  const __m128i all = _mm_add_epi64(acc0, acc1);
  total = static_cast<uint64_t>(_mm_cvtsi128_si64(all)) +
          static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(all, all)));
#endif
  for (; i < n; ++i) total += p[i];
  return total;
}


// The buffer as the programs have it: the first memory block reserved from
// DOS memory behind a 64 KB program block.
uint8_t* dos_block(pc::Machine& machine) {
  machine.memory().resize(pc::DosMemory::kPrefixSegment, 0x1000);
  const pc::DosResult block = machine.memory().allocate(4001);
  return !block.ok() ? nullptr : machine.memory().at(static_cast<uint16_t>(block.value));
}

// summing: the visitor adds up every byte and the sum is checked; otherwise
// it only looks at each block.
void pass_over_file(benchmark::State& state, bool summing) {
  pc::ScriptedMachine machine;
  App app(machine);
  uint8_t* buffer = dos_block(machine);
  if (buffer == nullptr) {
    state.SkipWithError("no DOS memory block");
    return;
  }
  for (auto _ : state) {
    Sum sum;
    const FileResult f = file_service(app, FileRequest::OpenByName, {.name = g_path.c_str()});
    if (f.failed) state.SkipWithError("cannot open the file");
    const BlockPass pass{.handle = f.handle, .buffer = buffer, .block_size = 64000};
    if (summing) {
      block_pass(app, pass, [&sum](uint8_t* b, uint16_t n, uint16_t) {
        sum.total += block_sum(b, n);
        return BlockAnswer{};
      });
    } else {
      block_pass(app, pass, [](uint8_t* b, uint16_t, uint16_t) {
        benchmark::DoNotOptimize(b);
        return BlockAnswer{};
      });
    }
    benchmark::DoNotOptimize(sum.total);
    if (summing && sum.total != g_file_sum) state.SkipWithError("the pass missed bytes");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_BlockPass(benchmark::State& state) { pass_over_file(state, true); }
// The engine alone, for telling its cost from the visitor's.
void BM_BlockPassUntouched(benchmark::State& state) { pass_over_file(state, false); }

void BM_Cat(benchmark::State& state) {
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char cat[] = "cat";
    char* argv[] = {cat, g_path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ) != 0)
      state.SkipWithError("cannot start cat");
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("cat failed");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

BENCHMARK(BM_Cat)->UseRealTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_BlockPass)->UseRealTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);
BENCHMARK(BM_BlockPassUntouched)->UseRealTime()->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5);

// Keeps the mean real time per benchmark for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      // With repetitions the runs come once more as aggregates: take the mean.
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean")
        means_[r.run_name.function_name] = r.GetAdjustedRealTime();
      if (r.run_type == Run::RT_Iteration)
        times_[r.run_name.function_name].push_back(r.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double mean(const std::string& name) const {
    if (const auto m = means_.find(name); m != means_.end()) return m->second;
    const auto it = times_.find(name);
    if (it == times_.end() || it->second.empty()) return 0;
    double s = 0;
    for (double t : it->second) s += t;
    return s / static_cast<double>(it->second.size());
  }

 private:
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, double> means_;
};

}  // namespace

int main(int argc, char** argv) {
  g_file_sum = make_file();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double cat = reporter.mean("BM_Cat");
  const double pass = reporter.mean("BM_BlockPass");
  const double untouched = reporter.mean("BM_BlockPassUntouched");
  if (cat > 0 && pass > 0)
    std::printf("block pass / cat = %.3f (goal: at most 1.2)\n", pass / cat);
  if (cat > 0 && untouched > 0)
    std::printf("block pass without touching the bytes / cat = %.3f\n", untouched / cat);
  benchmark::Shutdown();
  std::remove(g_path.c_str());
  return 0;
}
