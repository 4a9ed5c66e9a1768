// Whole processes for the benchmarks, as users start them: a program
// started and reaped, with its seconds, its output dropped; or on a
// pseudo-terminal of 80 x 25, its screen read until a text shows. Its peak
// memory is the kernel's account of the finished process as GNU time
// reads it (with_peak): a process forked from the benchmark would count
// the benchmark's own pages from before its exec.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/bench/timing.h"

extern char** environ;

namespace bench {

struct Finished {
  double seconds = -1;  // to the end, or to the text awaited
  long peak_kb = 0;     // with_peak: the most memory the program held
  bool well = false;    // it ended with status 0 (or was ended once it had shown the text)
};

// The command line that runs argv under GNU time, its peak memory written
// to `file`.
inline std::vector<std::string> with_peak(std::vector<std::string> argv, const std::string& file) {
  argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", file});
  return argv;
}

// What GNU time wrote of the peak: its last line.
inline long peak_in(const std::string& file) {
  std::FILE* f = std::fopen(file.c_str(), "r");
  if (!f) return 0;
  long kb = 0;
  char line[256];
  while (std::fgets(line, sizeof line, f)) kb = std::atol(line);
  std::fclose(f);
  return kb;
}

// The environment of this process, with each NAME=VALUE of `settings` in
// place of that name's.
inline std::vector<std::string> environment_with(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string v = *e;
    bool replaced = false;
    for (const std::string& s : settings) replaced |= v.compare(0, s.find('=') + 1, s, 0, s.find('=') + 1) == 0;
    if (!replaced) env.push_back(v);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

inline std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> p;
  for (std::string& s : strings) p.push_back(s.data());
  p.push_back(nullptr);
  return p;
}

inline Finished reaped(pid_t pid, Clock::time_point t0, bool killed) {
  int status = 0;
  rusage usage{};  // of the process alone
  Finished f;
  if (wait4(pid, &status, 0, &usage) != pid) return f;
  f.seconds = seconds_since(t0);
  f.well = killed ? WIFSIGNALED(status) : WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return f;
}

// argv[0] is a path; standard input and output are /dev/null.
inline Finished run_process(std::vector<std::string> argv, std::vector<std::string> env, const std::string& dir) {
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  const auto t0 = Clock::now();
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return {};
  return reaped(pid, t0, false);
}

// On a pseudo-terminal of 80 x 25, in `dir`: once the screen shows
// `shown`, `typed` is written and the process runs to its end; with
// nothing to type it is killed there, and its seconds are those to the
// text.
inline Finished run_on_terminal(std::vector<std::string> argv, std::vector<std::string> env, const std::string& dir,
                                const std::string& shown, const std::string& typed) {
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const auto t0 = Clock::now();
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return {};
  if (pid == 0) {
    if (chdir(dir.c_str()) == 0) execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  std::string seen;
  bool found = false;
  double to_text = -1;
  char buf[65536];
  for (int idle = 0;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 1000) <= 0) {
      if (++idle < 120) continue;
      kill(pid, SIGKILL);  // two minutes without a sign: a hang
      break;
    }
    idle = 0;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO: the program is gone
    if (found) continue;
    seen.append(buf, static_cast<size_t>(n));
    if (seen.find(shown) == std::string::npos) continue;
    found = true;
    to_text = seconds_since(t0);
    if (typed.empty()) {
      kill(pid, SIGKILL);
      break;
    }
    if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) break;
  }
  Finished f = reaped(pid, t0, typed.empty());
  close(master);
  f.well = f.well && found;
  if (typed.empty()) f.seconds = to_text;
  return f;
}

}  // namespace bench
