#include "platform/terminal/tty_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <cstring>

namespace pc::tty {
namespace {

constexpr int kEnding[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Those the program ends by at its own pace; SIGQUIT stays the way to end
// it at once.
constexpr int kDeferred[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kOthers[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kMaxSignal = 65;

// What the handlers use; written only while they cannot run on it (before
// activate() publishes it, after uninstall() has withdrawn them).
struct Guard {
  volatile sig_atomic_t active = 0;
  volatile sig_atomic_t ending = 0;  // the deferred signal noted
  int in_fd = -1;
  int out_fd = -1;
  int wake_fd = -1;
  termios shell_modes{};
  termios program_modes{};
  char restore_output[512] = {};
  size_t restore_length = 0;
  bool installed[kMaxSignal] = {};
  struct sigaction previous[kMaxSignal] = {};
};
Guard guard;  // process-wide by nature: see tty_guard.h

// Apart from pc::write_all (host_write.h), which a signal handler may not
// call: it makes its error text as a std::string and may call a
// std::function, neither of them async-signal-safe.
void write_all_in_handler(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

// Async-signal-safe: write() and tcsetattr() only.
void hand_back() {
  if (!guard.active) return;
  write_all_in_handler(guard.out_fd, guard.restore_output, guard.restore_length);
  tcsetattr(guard.in_fd, TCSADRAIN, &guard.shell_modes);
}

void wake(char why) {
  if (guard.wake_fd >= 0) {
    const ssize_t ignored = write(guard.wake_fd, &why, 1);
    (void)ignored;  // a full pipe already holds a wake-up
  }
}

void unblock(int sig) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

bool deferred(int sig) {
  return std::find(std::begin(kDeferred), std::end(kDeferred), sig) != std::end(kDeferred);
}

void on_ending(int sig) {
  if (guard.active && guard.ending == 0 && deferred(sig)) {
    const int saved_errno = errno;
    guard.ending = sig;
    wake(kWakeEnd);
    errno = saved_errno;
    return;
  }
  const bool was_active = guard.active;
  hand_back();
  guard.active = 0;
  // Keys typed but not read must not reach the shell.
  if (was_active) tcflush(guard.in_fd, TCIFLUSH);
  sigaction(sig, &guard.previous[sig], nullptr);
  unblock(sig);
  raise(sig);
}

void on_fault(int sig) {
  hand_back();
  guard.active = 0;
  // Returning re-runs the faulting instruction (or abort() raises again)
  // under the previous disposition.
  sigaction(sig, &guard.previous[sig], nullptr);
}

void on_stop(int) {
  const int saved_errno = errno;
  const bool was_active = guard.active;
  hand_back();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  sigaction(SIGTSTP, &dfl, &mine);
  unblock(SIGTSTP);
  raise(SIGTSTP);
  // Continued.
  sigaction(SIGTSTP, &mine, nullptr);
  if (was_active && guard.active) {
    tcsetattr(guard.in_fd, TCSADRAIN, &guard.program_modes);
    wake(kWakeContinue);
  }
  errno = saved_errno;
}

void on_continue(int) {
  const int saved_errno = errno;
  // A stop we did not see (SIGSTOP): the shell may have changed the modes.
  if (guard.active) {
    tcsetattr(guard.in_fd, TCSADRAIN, &guard.program_modes);
    wake(kWakeContinue);
  }
  errno = saved_errno;
}

void on_resize(int) {
  const int saved_errno = errno;
  wake(kWakeResize);
  errno = saved_errno;
}

void set_handler(int sig, void (*handler)(int)) {
  struct sigaction previous {};
  if (sigaction(sig, nullptr, &previous) != 0) return;
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  guard.previous[sig] = previous;
  if (sigaction(sig, &sa, nullptr) == 0) guard.installed[sig] = true;
}

}  // namespace

void install(int wake_fd) {
  guard.wake_fd = wake_fd;
  for (int sig : kEnding) set_handler(sig, on_ending);
  for (int sig : kFaults) set_handler(sig, on_fault);
  set_handler(SIGTSTP, on_stop);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGWINCH, on_resize);
}

void activate(int in_fd, int out_fd, const termios& shell_modes, const termios& program_modes,
              std::string_view restore_output) {
  guard.active = 0;
  guard.in_fd = in_fd;
  guard.out_fd = out_fd;
  guard.shell_modes = shell_modes;
  guard.program_modes = program_modes;
  guard.restore_length = std::min(restore_output.size(), sizeof guard.restore_output);
  std::memcpy(guard.restore_output, restore_output.data(), guard.restore_length);
  guard.active = 1;
}

void uninstall() {
  guard.active = 0;
  auto restore = [](int sig) {
    if (!guard.installed[sig]) return;
    sigaction(sig, &guard.previous[sig], nullptr);
    guard.installed[sig] = false;
  };
  for (int sig : kEnding) restore(sig);
  for (int sig : kFaults) restore(sig);
  for (int sig : kOthers) restore(sig);
  guard.wake_fd = -1;
}

int ending_signal() { return guard.ending; }

void end_by_signal() {
  const int sig = guard.ending;
  if (sig == 0) return;
  guard.ending = 0;
  // uninstall() has put the previous disposition back.
  unblock(sig);
  raise(sig);
}

}  // namespace pc::tty
