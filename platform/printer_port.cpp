#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/pc.h"
#include "platform/print_queue.h"
#include "platform/visible_text.h"

extern char** environ;

namespace pc {

namespace {

// A page is sent at its form feed; this only bounds the memory a stream
// without form feeds can take.
constexpr size_t kMaxPending = 64 * 1024;
// A command's own words beyond this are not worth a screenful.
constexpr size_t kMaxCommandOutput = 4096;

std::string errno_text(int e) { return std::strerror(e); }

// Writes all of data; a reader that has gone away gives EPIPE, not SIGPIPE.
bool write_all(int fd, const uint8_t* data, size_t n, std::string& why) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &old);
  bool ok = true;
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      why = errno_text(errno);
      ok = false;
      break;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  sigaction(SIGPIPE, &old, nullptr);
  return ok;
}

int open_for_append(const std::string& path) {
  // O_NONBLOCK: the lp driver may refuse a blocking open of a printer that
  // is off line; the status poll is where the program waits for it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string home_printer_file() {
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  if (home.back() != '/') home += '/';
  return home + "LPT1.PCL";
}

std::string default_printer_destination() {
  if (access("/dev/lp0", W_OK) == 0) return "/dev/lp0";
  return home_printer_file();
}

PrinterPort::PrinterPort(std::optional<std::string> lpt1)
    : destination_(lpt1 ? *lpt1 : default_printer_destination()) {
  const std::string home = home_printer_file();
  default_file_ = !lpt1 && destination_ == home;
  ask_server_ = default_file_;
  if (home.empty()) {
    fallback_problem_ = "there is no home directory for LPT1.PCL";
  } else if (home == destination_) {
    fallback_problem_ = "there is nowhere else to keep them";
  } else {
    fallback_ = home;
  }
}

PrinterPort::~PrinterPort() {
  const std::string said = finish();
  // The text holds names from LPT1 and a command's own output.
  if (!said.empty()) std::fputs(visible_lines(said).c_str(), stderr);
}

uint8_t PrinterPort::status() {
  constexpr uint8_t kReady = kPrinterNotBusy | kPrinterSelected;
  if (is_command()) return kReady;
  if (state_ == State::Closed) open_destination();
  if (state_ != State::Open || !has_status_) return kReady;
  int reg = 0;
  if (ioctl(fd_, LPGETSTATUS, &reg) != 0) return kReady;
  // The port's status register has BUSY inverted already, as the BIOS
  // reports it; the BIOS inverts acknowledge and error besides.
  const uint8_t bios = static_cast<uint8_t>((reg & 0xF8) ^ (LP_PACK | LP_PERRORP));
  if (!(bios & kPrinterNotBusy)) {
    // The program polls until the printer is ready: let it poll gently.
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  return bios;
}

void PrinterPort::put(uint8_t c) {
  pending_.push_back(c);
  if (c == 0x0C || pending_.size() >= kMaxPending) flush();
}

void PrinterPort::flush() {
  if (pending_.empty()) return;
  deliver(pending_);
  pending_.clear();
}

std::string PrinterPort::finish() {
  flush();
  if (state_ == State::Open && queue_) end_queue();
  if (state_ == State::Open) {
    if (is_command()) {
      const std::string ended = end_command();
      if (!ended.empty()) {
        fail_over("the command `" + destination_.substr(1) + "` " + ended);
        keep_in_fallback(sent_to_command_);
      }
      sent_to_command_.clear();
    } else {
      ::close(fd_);
      fd_ = -1;
    }
    if (state_ == State::Open) state_ = State::Closed;
  }
  return report();
}

void PrinterPort::open_destination() {
  if (ask_server_) {
    ask_server_ = false;
    const std::string queue = PrintQueue::default_queue();
    if (!queue.empty()) {
      destination_ = "cups:" + queue;
      default_file_ = false;
      fallback_ = home_printer_file();
      fallback_problem_.clear();
    }
  }
  if (PrintQueue::names_queue(destination_)) {
    open_queue();
    return;
  }
  if (is_command()) {
    start_command();
    return;
  }
  if (destination_.empty()) {
    fail_over("no printer destination (set LPT1, or HOME for LPT1.PCL)");
    return;
  }
  fd_ = open_for_append(destination_);
  if (fd_ < 0) {
    fail_over("cannot open " + destination_ + ": " + errno_text(errno));
    return;
  }
  struct stat st {};
  int reg = 0;
  has_status_ = fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode) && ioctl(fd_, LPGETSTATUS, &reg) == 0;
  state_ = State::Open;
}

void PrinterPort::start_command() {
  const std::string command = destination_.substr(1);
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
    fail_over("cannot start the command `" + command + "`: " + errno_text(errno));
    return;
  }
  // The command's words would land on the program's screen: they are kept
  // and shown at the end.
  command_output_ = std::tmpfile();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
  if (command_output_) {
    posix_spawn_file_actions_adddup2(&actions, fileno(command_output_), 1);
    posix_spawn_file_actions_adddup2(&actions, fileno(command_output_), 2);
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
  const int rc = posix_spawn(&command_pid_, "/bin/sh", &actions, &attr,
                             const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_fds[0]);
  if (rc != 0) {
    ::close(pipe_fds[1]);
    command_pid_ = -1;
    if (command_output_) std::fclose(command_output_);
    command_output_ = nullptr;
    fail_over("cannot start the command `" + command + "`: " + errno_text(rc));
    return;
  }
  fd_ = pipe_fds[1];
  has_status_ = false;
  state_ = State::Open;
}

std::string PrinterPort::end_command() {
  ::close(fd_);
  fd_ = -1;
  int st = 0;
  pid_t r;
  do {
    r = waitpid(command_pid_, &st, 0);
  } while (r < 0 && errno == EINTR);
  command_pid_ = -1;
  if (command_output_) {
    std::rewind(command_output_);
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, command_output_)) > 0 &&
           command_said_.size() < kMaxCommandOutput)
      command_said_.append(buf, n);
    std::fclose(command_output_);
    command_output_ = nullptr;
  }
  if (r < 0) return "could not be waited for: " + errno_text(errno);
  if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return {};
  if (WIFEXITED(st)) return "ended with exit status " + std::to_string(WEXITSTATUS(st));
  if (WIFSIGNALED(st))
    return "was ended by signal " + std::to_string(WTERMSIG(st)) + " (" + strsignal(WTERMSIG(st)) + ")";
  return "ended abnormally";
}

void PrinterPort::open_queue() {
  queue_ = std::make_unique<PrintQueue>(destination_);
  std::string why;
  if (!queue_->open(why)) {
    queue_.reset();
    fail_over(why);
    return;
  }
  has_status_ = false;  // the server spools: never busy
  state_ = State::Open;
}

void PrinterPort::end_queue() {
  std::string why;
  if (!queue_->end(why)) {
    queue_failed(why);
    return;
  }
  queue_said_ += queue_->report();
  queue_.reset();
  state_ = State::Closed;
}

// The queue is given up: what it did not take goes to the fallback file.
void PrinterPort::queue_failed(const std::string& why) {
  fail_over(why);
  queue_->give_back([this](const std::vector<uint8_t>& bytes) { keep_in_fallback(bytes); });
  queue_said_ += queue_->report();
  queue_.reset();
}

void PrinterPort::deliver(const std::vector<uint8_t>& bytes) {
  if (state_ == State::Closed) open_destination();
  if (state_ == State::Open && queue_) {
    std::string why;
    if (!queue_->take(bytes.data(), bytes.size(), why)) queue_failed(why);
    return;
  }
  if (state_ == State::Open) {
    if (is_command()) sent_to_command_.insert(sent_to_command_.end(), bytes.begin(), bytes.end());
    std::string why;
    if (write_all(fd_, bytes.data(), bytes.size(), why)) {
      delivered_ += bytes.size();
      return;
    }
    if (is_command()) {
      // What sat in the pipe went with the command: keep all it was sent.
      const std::string ended = end_command();
      fail_over("the command `" + destination_.substr(1) + "` stopped taking the printer output (" + why +
                ")" + (ended.empty() ? "" : " and " + ended));
      keep_in_fallback(sent_to_command_);
      sent_to_command_.clear();
      return;
    }
    fail_over("cannot write to " + destination_ + ": " + why);
  }
  keep_in_fallback(bytes);
}

void PrinterPort::fail_over(const std::string& why) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  state_ = State::Failed;
  problem_ = why;
  problem_told_ = false;
}

void PrinterPort::keep_in_fallback(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return;
  if (fallback_problem_.empty()) {
    const int fd = open_for_append(fallback_);
    std::string why;
    if (fd < 0) {
      fallback_problem_ = "cannot open " + fallback_ + ": " + errno_text(errno);
    } else {
      const bool ok = write_all(fd, bytes.data(), bytes.size(), why);
      ::close(fd);
      if (ok) {
        kept_ += bytes.size();
        return;
      }
      fallback_problem_ = "cannot write to " + fallback_ + ": " + why;
    }
  }
  lost_ += bytes.size();
}

std::string PrinterPort::report() {
  std::string r;
  const auto line = [&r](const std::string& s) { r += "LPT1: " + s + "\n"; };
  r += queue_said_;
  queue_said_.clear();
  if (!problem_.empty() && !problem_told_) line(problem_);
  problem_told_ = true;
  if (kept_)
    line("the printer output (" + std::to_string(kept_) + " bytes) was appended to " + fallback_ + " instead");
  if (lost_) line(std::to_string(lost_) + " bytes of printer output were lost: " + fallback_problem_);
  if (!command_said_.empty()) {
    line("the command `" + destination_.substr(1) + "` said:");
    r += command_said_;
    if (r.back() != '\n') r += '\n';
  }
  if (delivered_ && default_file_)
    line("the printer output (" + std::to_string(delivered_) + " bytes) was appended to " + destination_ +
         "; set LPT1 to send it to a printer");
  kept_ = lost_ = delivered_ = 0;
  command_said_.clear();
  return r;
}

}  // namespace pc
