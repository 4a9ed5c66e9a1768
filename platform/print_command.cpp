#include "platform/print_command.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/host_write.h"

extern char** environ;

namespace pc {

namespace {

// A command's own words beyond this are not worth a screenful.
constexpr size_t kMaxCommandOutput = 4096;
constexpr size_t kCopyRun = 64 * 1024;
// How long a command may take to end before the user is told of the wait:
// a quarter of a second.
constexpr int kQuietWaits = 25;
constexpr long kQuietWaitNs = 10'000'000;

// A file no one else can see: unlinked from the start where the file
// system allows it, otherwise as soon as it is made.
int open_scratch(std::string& why) {
  std::vector<std::string> dirs;
  if (const char* t = std::getenv("TMPDIR"); t && *t) dirs.emplace_back(t);
  dirs.emplace_back("/tmp");
  int e = 0;
  for (const std::string& dir : dirs) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/lpt1-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) {
      ::unlink(name.c_str());
      return fd;
    }
    e = errno;
  }
  why = "cannot make a scratch file in " + dirs.back() + ": " + errno_text(e);
  return -1;
}

}  // namespace

PrintCommand::~PrintCommand() {
  close_input();
  if (output_) std::fclose(output_);
  if (kept_fd_ >= 0) ::close(kept_fd_);
}

std::string PrintCommand::start() {
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return errno_text(errno);
  // The program learns of a reader that has gone away from EPIPE; the
  // command gets SIGPIPE back below, and SIGXFSZ, which the program ignores.
  signal(SIGPIPE, SIG_IGN);
  output_ = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  if (output_) {
    posix_spawn_file_actions_adddup2(&actions, fileno(output_), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(output_), 2);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  const char* argv[] = {"sh", "-c", command_.c_str(), nullptr};
  const int rc =
      posix_spawn(&pid_, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    pid_ = -1;
    return errno_text(rc);
  }
  input_ = pipe_fds[1];
  // A command that does not keep up must not hold the program in a write:
  // the screen is kept up to date while it waits.
  fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
  kept_fd_ = open_scratch(keep_problem_);
  return {};
}

void PrintCommand::close_input() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

void PrintCommand::keep(const uint8_t* bytes, size_t n) {
  if (kept_fd_ >= 0 && unkept_ == 0) {
    const Written w = write_all(kept_fd_, bytes, n);
    if (w.all()) return;
    keep_problem_ = "cannot keep a copy of it: " + w.error;
    ::close(kept_fd_);
    kept_fd_ = -1;
    // What the scratch file holds still counts; from here on nothing does.
    n -= w.bytes;
  }
  unkept_ += n;
}

void PrintCommand::each_kept(const std::function<void(const uint8_t*, size_t)>& sink) {
  if (kept_fd_ < 0) return;
  std::vector<uint8_t> run(kCopyRun);
  for (off_t at = 0;;) {
    const ssize_t got = pread(kept_fd_, run.data(), run.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    sink(run.data(), static_cast<size_t>(got));
    at += got;
  }
}

std::string PrintCommand::end(const std::function<void()>& before_waiting) {
  close_input();
  if (pid_ < 0) return {};
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  // A command that ends soon after its input (lp) is not worth a word.
  for (int i = 0; r == 0 && i < kQuietWaits; ++i) {
    const timespec pause{0, kQuietWaitNs};
    nanosleep(&pause, nullptr);
    r = waitpid(pid_, &st, WNOHANG);
  }
  if (r == 0) {
    if (before_waiting) before_waiting();
    do {
      r = waitpid(pid_, &st, 0);
    } while (r < 0 && errno == EINTR);
  }
  const int wait_errno = errno;
  pid_ = -1;
  if (output_) {
    std::rewind(output_);
    char buf[512];
    size_t n;
    while (said_.size() < kMaxCommandOutput && (n = std::fread(buf, 1, sizeof buf, output_)) > 0)
      said_.append(buf, n);
    std::fclose(output_);
    output_ = nullptr;
  }
  if (r < 0) return "could not be waited for: " + errno_text(wait_errno);
  if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return {};
  if (WIFEXITED(st)) return "ended with exit status " + std::to_string(WEXITSTATUS(st));
  if (WIFSIGNALED(st))
    return "was ended by signal " + std::to_string(WTERMSIG(st)) + " (" + strsignal(WTERMSIG(st)) + ")";
  return "ended abnormally";
}

}  // namespace pc
