#include "platform/printer/command_destination.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/host_write.h"
#include "platform/scratch_file.h"
#include "platform/sigpipe.h"

extern char** environ;

namespace pc {

namespace {

// A command's own words beyond this are not worth a screenful.
constexpr size_t kMaxCommandOutput = 4096;
constexpr size_t kCopyRun = 64 * 1024;
// What the pipe holds (as much as any user may ask for): the program and a
// command that keeps up seldom wait for each other.
constexpr int kPipeBytes = 1024 * 1024;
// How long a command may take to read the rest and end before the user is
// told of the wait: a quarter of a second, looked at after 50 microseconds
// (it reads a MB in less), then less and less often, at most every
// hundredth of a second; its end is seen at once.
constexpr long kQuietNs = 250'000'000;
constexpr long kFirstLookNs = 50'000;
constexpr long kMostLookNs = 10'000'000;
// The scratch file is given its blocks ahead of the bytes, as much as it
// holds already (at least 1 MB, at most 8 MB at a time): on a disk file
// system a write into blocks it has costs about half of one that must
// find them, while in memory (tmpfs) the blocks given ahead are pages
// cleared for nothing.
constexpr size_t kLeastAhead = size_t{1} << 20;
constexpr size_t kMostAhead = size_t{8} << 20;

}  // namespace

CommandDestination::~CommandDestination() {
  close_input();
  if (output_) std::fclose(output_);
  if (kept_fd_ >= 0) ::close(kept_fd_);
}

Done CommandDestination::open(const KeepWaiting&) {
  const std::string what = "cannot start " + name();
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return Failure::of_errno(what);
  // The command gets SIGPIPE back below, and SIGXFSZ, which the program
  // ignores.
  ignore_sigpipe();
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
    return Failure::of_errno(what, rc);
  }
  input_ = pipe_fds[1];
  // A command that does not keep up must not hold the program in a write:
  // the screen is kept up to date while it waits.
  fcntl(input_, F_SETFL, fcntl(input_, F_GETFL) | O_NONBLOCK);
  fcntl(input_, F_SETPIPE_SZ, kPipeBytes);
  const Result<int> scratch = open_scratch_file();
  if (scratch) kept_fd_ = *scratch;
  else keep_problem_ = scratch.failure().text();
  struct statfs fs {};
  allocate_ahead_ = kept_fd_ >= 0 && fstatfs(kept_fd_, &fs) == 0 && fs.f_type != TMPFS_MAGIC;
  return {};
}

void CommandDestination::close_input() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
}

// How many of the bytes the scratch file took; once it fails it takes no
// more, and what it holds still counts.
size_t CommandDestination::keep(const uint8_t* bytes, size_t n) {
  size_t took = 0;
  if (kept_fd_ >= 0 && unkept_ == 0) {
    allocate_for(n);
    const Written w = write_all(kept_fd_, bytes, n);
    took = w.bytes;
    kept_ += w.bytes;
    if (!w.all()) keep_problem_ = "cannot keep a copy of it: " + w.error;
  }
  unkept_ += n - took;
  return took;
}

// Blocks ahead of the next n bytes. Where the file system has none to give
// (a full disk, a file size limit) or cannot, the bytes are written as
// they come, and the disk's state is the write's to say.
void CommandDestination::allocate_for(size_t n) {
  if (!allocate_ahead_ || kept_ + n <= allocated_) return;
  const size_t ahead = std::clamp(kept_, kLeastAhead, kMostAhead);
  const size_t more = std::max(kept_ + n - allocated_, ahead);
  if (fallocate(kept_fd_, 0, static_cast<off_t>(allocated_), static_cast<off_t>(more)) == 0) allocated_ += more;
  else allocate_ahead_ = false;
}

Taken CommandDestination::take(const uint8_t* bytes, size_t n, const std::string&, const KeepWaiting& wait) {
  const off_t at = static_cast<off_t>(kept_);
  const size_t kept = keep(bytes, n);
  Written w;
  if (kept > 0 && splice_) {
    w = splice_all(kept_fd_, at, input_, kept, wait);
    if (w.error_number == EINVAL && w.bytes == 0) {
      splice_ = false;  // the scratch file's file system does not splice
      w = {};
    }
  }
  if (w.all() && w.bytes < n) {
    Written rest = write_all(input_, bytes + w.bytes, n - w.bytes, wait);
    rest.bytes += w.bytes;
    w = rest;
  }
  Taken taken;
  taken.reached = w.bytes;
  taken.stopped = w.gave_up;
  if (w.all() || w.gave_up) return taken;
  // What sat in the pipe went with the command: all it was sent comes
  // back. It is waited for at the end, when the terminal is back.
  close_input();
  broken_ = w.error;
  taken.done = Failure{name() + " stopped taking the printer output (" + broken_ + ")", {}};
  return taken;
}

Unkept CommandDestination::give_back(const Keep& keep) {
  // The blocks given ahead go first (also those of an allocation that
  // failed half way): the fallback file may be on the same disk.
  if (kept_fd_ >= 0 && ftruncate(kept_fd_, static_cast<off_t>(kept_)) == 0) allocated_ = kept_;
  allocate_ahead_ = false;
  std::vector<uint8_t> run(kCopyRun);
  for (off_t at = 0; kept_fd_ >= 0 && static_cast<size_t>(at) < kept_;) {
    const size_t want = std::min(run.size(), kept_ - static_cast<size_t>(at));
    const ssize_t got = pread(kept_fd_, run.data(), want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    keep(run.data(), static_cast<size_t>(got));
    at += got;
  }
  const Unkept lost{unkept_, keep_problem_};
  if (kept_fd_ >= 0) ::close(kept_fd_);
  kept_fd_ = -1;
  kept_ = unkept_ = 0;
  return lost;
}

// Waits until the command has read all it was sent (the pipe is empty), or
// its input is closed with bytes in the pipe (the pipe has no reader left):
// those bytes, unread. pause() between looks.
size_t CommandDestination::unread_at_end(const std::function<void()>& pause) const {
  for (;;) {
    int unread = 0;
    if (ioctl(input_, FIONREAD, &unread) != 0 || unread <= 0) return 0;
    pollfd p{input_, POLLOUT, 0};
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLERR)) return static_cast<size_t>(unread);
    pause();
  }
}

Done CommandDestination::end(const std::string&, const KeepWaiting& wait) {
  // A command that reads its input and ends soon after it (lp) is not
  // worth a word.
  long waited_ns = 0;
  long slice_ns = kFirstLookNs;
  bool told = false;
  const auto tell = [&] {
    if (!told && wait) wait();
    told = true;
  };
  // Its end wakes the wait at once, once: a child it left may still hold
  // the pipe. (The system call itself: glibc 2.36's header for it has no
  // C linkage.)
  int ended_fd = pid_ >= 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)) : -1;
  const auto pause = [&] {
    if (waited_ns >= kQuietNs) tell();
    pollfd p{ended_fd, POLLIN, 0};
    const timespec slice{0, slice_ns};
    if (ppoll(&p, 1, &slice, nullptr) == 1 && ended_fd >= 0) {
      ::close(ended_fd);
      ended_fd = -1;
    }
    waited_ns += slice_ns;
    slice_ns = std::min(slice_ns * 2, kMostLookNs);
  };
  const size_t unread = input_ >= 0 ? unread_at_end(pause) : 0;
  close_input();
  if (pid_ < 0) return {};
  int st = 0;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  while (r == 0 && waited_ns < kQuietNs) {
    pause();
    r = waitpid(pid_, &st, WNOHANG);
  }
  if (r == 0) {
    tell();
    do {
      r = waitpid(pid_, &st, 0);
    } while (r < 0 && errno == EINTR);
  }
  const int wait_errno = errno;
  if (ended_fd >= 0) ::close(ended_fd);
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
  std::string how;
  if (r < 0) {
    how = "could not be waited for: " + errno_text(wait_errno);
  } else if (WIFEXITED(st) && WEXITSTATUS(st) != 0) {
    how = "ended with exit status " + std::to_string(WEXITSTATUS(st));
  } else if (WIFSIGNALED(st)) {
    how = "was ended by signal " + std::to_string(WTERMSIG(st)) + " (" + strsignal(WTERMSIG(st)) + ")";
  } else if (!WIFEXITED(st)) {
    how = "ended abnormally";
  }
  if (unread > 0)
    how = "stopped reading with the last " + std::to_string(unread) + " bytes of the printer output unread" +
          (how.empty() ? "" : " and " + how);
  // A pipe that failed was said at once; the end says how it ended.
  if (!broken_.empty())
    return Failure{name() + " stopped taking the printer output (" + broken_ + ")" + (how.empty() ? "" : " and " + how), {}};
  if (how.empty()) return {};
  return Failure{name() + " " + how, {}};
}

std::vector<std::string> CommandDestination::report() {
  if (said_.empty()) return {};
  std::string text = name() + " said:\n" + said_;
  if (text.back() == '\n') text.pop_back();
  said_.clear();
  return {text};
}

}  // namespace pc
