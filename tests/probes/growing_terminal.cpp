// Test-only terminal for the size tests: runs a command on a
// pseudo-terminal of its own inside the terminal it is given (a tmux
// pane), passing the bytes both ways, and takes the window-size request of
// xterm-compatible terminals (CSI 8 ; rows ; cols t) as such a terminal
// does, or as one that does not know it:
//   growing_terminal grow|ignore LOG COMMAND [ARG...]
// grow: the request resizes the tmux window it runs in (tmux
// resize-window), and the new size reaches the command as a real window's
// does, through its terminal; ignore: nothing happens. Either way each
// request is appended to LOG as "ROWS COLS" and not passed on (tmux would
// ignore it anyway). Ends with the command's exit status.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

volatile sig_atomic_t g_resized = 0;
void on_resize(int) { g_resized = 1; }

bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The command's terminal gets the size of ours, as a window's resize does.
void pass_size_on(int master) {
  winsize ws{};
  if (ioctl(STDIN_FILENO, TIOCGWINSZ, &ws) == 0) ioctl(master, TIOCSWINSZ, &ws);
}

void run_tmux_resize(int rows, int cols) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string x = std::to_string(cols), y = std::to_string(rows);
    execlp("tmux", "tmux", "resize-window", "-x", x.c_str(), "-y", y.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid > 0) waitpid(pid, nullptr, 0);
}

enum class Match { No, Partial, Request };

// Whether s (from an ESC on) is the window-size request, or may become it.
Match window_request(const std::string& s, int& rows, int& cols) {
  static const std::string kLead = "\x1b[8;";
  if (s.size() <= kLead.size()) return kLead.compare(0, s.size(), s) == 0 ? Match::Partial : Match::No;
  if (s.compare(0, kLead.size(), kLead) != 0) return Match::No;
  int numbers[2] = {0, 0};
  int which = 0;
  for (size_t i = kLead.size(); i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9' && numbers[which] < 10000) {
      numbers[which] = numbers[which] * 10 + (c - '0');
    } else if (c == ';' && which == 0) {
      which = 1;
    } else if (c == 't' && which == 1) {
      rows = numbers[0];
      cols = numbers[1];
      return Match::Request;
    } else {
      return Match::No;
    }
  }
  return Match::Partial;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || (std::strcmp(argv[1], "grow") != 0 && std::strcmp(argv[1], "ignore") != 0)) {
    std::fprintf(stderr, "usage: growing_terminal grow|ignore LOG COMMAND [ARG...]\n");
    return 2;
  }
  const bool grows = std::strcmp(argv[1], "grow") == 0;
  const char* log = argv[2];
  winsize ws{};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &ws);
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &ws);
  if (child < 0) {
    std::perror("growing_terminal: forkpty");
    return 1;
  }
  if (child == 0) {
    execvp(argv[3], argv + 3);
    std::perror("growing_terminal: exec");
    _exit(127);
  }
  // Our own terminal passes every key on as it is.
  termios saved{};
  const bool is_tty = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (is_tty) {
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  struct sigaction sa {};
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, nullptr);

  std::string held;  // bytes from an ESC that may begin the request
  char buf[4096];
  bool input_open = true;
  for (;;) {
    if (g_resized) {
      g_resized = 0;
      pass_size_on(master);
    }
    pollfd p[2] = {{master, POLLIN, 0}, {STDIN_FILENO, static_cast<short>(input_open ? POLLIN : 0), 0}};
    if (poll(p, 2, -1) < 0) continue;  // a resize: handled above
    if (p[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        write_all(master, buf, static_cast<size_t>(n));
      } else if (n == 0) {
        input_open = false;
      }
    }
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    const ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the command's side is closed: it has ended
    std::string out;
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buf[i];
      if (held.empty() && c != '\x1b') {
        out += c;
        continue;
      }
      held += c;
      int rows = 0, cols = 0;
      switch (window_request(held, rows, cols)) {
        case Match::Partial:
          break;
        case Match::No:
          if (held.size() > 1 && c == '\x1b') {  // an ESC may begin the next one
            out.append(held, 0, held.size() - 1);
            held = c;
          } else {
            out += held;
            held.clear();
          }
          break;
        case Match::Request:
          held.clear();
          write_all(STDOUT_FILENO, out.data(), out.size());
          out.clear();
          std::ofstream(log, std::ios::app) << rows << " " << cols << "\n";
          if (grows) {
            run_tmux_resize(rows, cols);
            pass_size_on(master);
          }
          break;
      }
    }
    write_all(STDOUT_FILENO, out.data(), out.size());
  }
  write_all(STDOUT_FILENO, held.data(), held.size());
  if (is_tty) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
