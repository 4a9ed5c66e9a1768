// The first job of a run that prints to a print queue, from the form feed
// that ends its page to the queue's taking it, in a process of its own each
// time, as in a program's first page: libcups is loaded then (and for a
// queue that takes PDF, cairo and fontconfig), the queue asked what it
// takes, the page sent. Beside lp sending the same page to the same queue,
// as a whole process (lp_s; ratio the median of the pairs' first_job_s /
// lp_s). Goal: first_job_s at most 50 ms, on the raw queue and on the PDF
// queue. The print server and its queues are the tests' own
// (tests/printing/print_server.sh), started here and stopped by the pid of
// the server.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/printer_port.h"
#include "platform/settings.h"
#include "tests/bench/processes.h"
#include "tests/bench/timing.h"
#include "tests/test_files.h"

namespace {

using bench::Clock;
using bench::median;
using bench::seconds_since;

// A page as the heading printer prints it, its form feed apart.
const std::string kPage = "\r\n\x1b&a20CREPORT.TXT\r\n\r\n\x1b&a5CANNUAL ACCOUNTS\r\n\x1b&a5CFIGURES OF THE YEAR\r\n";

// The tests' print server, for as long as the benchmark runs.
class PrintServer {
 public:
  PrintServer() {
    put_file(work_ / "start.sh", "work='" + work_.path() + "'\n. '" TESTS_DIR "/check_lib.sh'\n. '" TESTS_DIR
                                     "/printing/print_server.sh'\nstart_print_server >/dev/null 2>&1 && "
                                     "echo \"$server_pid\" >\"$work/pid\"\n");
    if (std::system(("bash '" + work_ / "start.sh" + "'").c_str()) != 0) return;
    pid_ = std::atoi(file_text(work_ / "pid").c_str());
    setenv("CUPS_SERVER", (work_ / "cups/cups.sock").c_str(), 1);
  }
  ~PrintServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    for (int tenths = 0; tenths < 100 && kill(pid_, 0) == 0; ++tenths) {
      const timespec pause{0, 100'000'000};
      nanosleep(&pause, nullptr);
    }
  }
  bool ok() const { return pid_ > 0; }
  const TempDir& work() const { return work_; }

 private:
  TempDir work_{"print-bench-"};
  pid_t pid_ = -1;
};

// In a child process: the port prints the page to `queue`; the seconds
// from its form feed to the job's reaching the queue, or a negative value.
double first_job(const std::string& queue) {
  int report[2];
  if (pipe(report) != 0) return -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    close(report[0]);
    double s = -1;
    {
      pc::PrinterPort port(pc::printer_destination("cups:" + queue));
      port.put_run(reinterpret_cast<const uint8_t*>(kPage.data()), kPage.size());
      const auto t0 = Clock::now();
      port.put('\f');
      s = seconds_since(t0);
      const std::string said = port.finish();
      if (said.find("1 page to the print queue " + queue) == std::string::npos) s = -1;
    }
    _exit(write(report[1], &s, sizeof s) == sizeof s ? 0 : 1);
  }
  close(report[1]);
  double s = -1;
  if (read(report[0], &s, sizeof s) != sizeof s) s = -1;
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

void first_job_beside_lp(benchmark::State& state, const std::string& queue) {
  PrintServer server;
  if (!server.ok()) {
    state.SkipWithError("the print server does not start (cups-daemon, cups-client: tools/install-deps.sh test)");
    return;
  }
  // lp's page: the PCL for the raw queue, its PDF for the other.
  const std::string pcl = server.work() / "page.pcl";
  put_file(pcl, kPage + "\f");
  std::string page = pcl;
  if (queue != "RAW") {
    page = server.work() / "page.pdf";
    if (std::system(("'" PCLVIEW_PROGRAM "' --pdf -o '" + page + "' '" + pcl + "'").c_str()) != 0) {
      state.SkipWithError("pclview cannot make the page's PDF");
      return;
    }
  }
  const auto lp = [&] {
    std::vector<std::string> args = {"/usr/bin/lp", "-d", queue};
    if (queue == "RAW") args.insert(args.end(), {"-o", "raw"});
    args.push_back(page);
    return bench::run_process(args, bench::environment_with({}), "/");
  };
  std::vector<double> job_s, lp_s, ratio;
  first_job(queue);  // warm: the libraries in the page cache, the queue's driver started once
  lp();
  for (auto _ : state) {
    const double j = first_job(queue);
    const bench::Finished l = lp();
    if (j < 0 || !l.well) {
      state.SkipWithError(j < 0 ? "the first job did not reach the queue" : "lp failed");
      return;
    }
    job_s.push_back(j);
    lp_s.push_back(l.seconds);
    ratio.push_back(j / l.seconds);
  }
  state.counters["first_job_s"] = median(job_s);
  state.counters["lp_s"] = median(lp_s);
  state.counters["ratio"] = median(ratio);
}

void BM_FirstJobToARawQueue(benchmark::State& state) { first_job_beside_lp(state, "RAW"); }
void BM_FirstJobToAPdfQueue(benchmark::State& state) { first_job_beside_lp(state, "PDFQ"); }

BENCHMARK(BM_FirstJobToARawQueue)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstJobToAPdfQueue)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
