#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host_write.h"
#include "platform/pc.h"
#include "platform/print_queue.h"
#include "platform/sigpipe.h"
#include "platform/visible_text.h"

namespace pc {

namespace {

// A page is sent at its form feed; this only bounds the memory a stream
// without form feeds can take.
constexpr size_t kMaxPending = 64 * 1024;
constexpr uint8_t kFormFeed = 0x0C;

int open_for_append(const std::string& path) {
  // O_NONBLOCK: the lp driver may refuse a blocking open of a printer that
  // is off line; the status poll is where the program waits for it. A FIFO
  // keeps it: one whose reader is behind is waited for as a command's pipe.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return fd;
  struct stat st {};
  if (fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    ignore_sigpipe();
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

// A document's name as it stands on paper: control bytes as '?'.
std::string printed_name(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(name_byte(static_cast<uint8_t>(c)));
  return s;
}

// $HOME, or the password database's home directory, with a '/' at its end;
// empty when there is none.
std::string home_directory() {
  std::string home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (!home.empty() && home.back() != '/') home += '/';
  return home;
}

std::string pages_text(size_t pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

}  // namespace

std::string home_printer_file() {
  const std::string home = home_directory();
  return home.empty() ? home : home + "LPT1.PCL";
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
  pending_ = std::make_unique<uint8_t[]>(kMaxPending);
}

PrinterPort::~PrinterPort() {
  const std::string said = finish();
  // The text holds names from LPT1 and a command's own output.
  if (!said.empty()) std::fputs(visible_lines(said).c_str(), stderr);
}

uint8_t PrinterPort::status() {
  constexpr uint8_t kReady = kPrinterNotBusy | kPrinterSelected;
  if (!has_busy_line()) return kReady;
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

bool PrinterPort::has_busy_line() {
  if (is_command()) return false;
  if (state_ == State::Closed) open_destination();
  return state_ == State::Open && has_status_;
}

void PrinterPort::put_run(const uint8_t* bytes, size_t n) {
  if (given_up_) return;
  // Cut where a byte at a time would have sent a batch: after a form feed,
  // and where the pending bytes reach their bound.
  while (n > 0) {
    size_t take = std::min(n, kMaxPending - pending_size_);
    const void* ff = std::memchr(bytes, kFormFeed, take);
    if (ff) take = static_cast<size_t>(static_cast<const uint8_t*>(ff) - bytes) + 1;
    std::memcpy(pending_.get() + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    n -= take;
    if (ff || pending_size_ >= kMaxPending) flush();
  }
}

void PrinterPort::flush() {
  if (pending_size_ == 0) return;
  deliver(pending_.get(), pending_size_);
  pending_size_ = 0;
}

void PrinterPort::name_page(std::string_view document) {
  page_document_ = printed_name(document);
  job_document_ = page_document_;
  job_document_page_ = 1;
}

// A print queue's job is named for the document it holds, and for its page
// when the document went on past a form feed.
std::string PrinterPort::job_name() const {
  const std::string program = program_invocation_short_name;
  if (job_document_.empty()) return program + ": page " + std::to_string(page_);
  if (job_document_page_ == 1) return program + ": " + job_document_;
  return program + ": " + job_document_ + ", page " + std::to_string(job_document_page_);
}

void PrinterPort::abandon(const std::string& why) {
  if (pending_size_ > 0 || given_up_) {
    if (page_reached_ > 0) {
      note_page("was cut: only its first " + std::to_string(page_reached_) + " bytes reached " + where() +
                "; the rest was not sent: " + why);
    } else {
      note_page("was not sent: " + why);
    }
  }
  pending_size_ = 0;
  given_up_ = true;
}

std::string PrinterPort::finish() {
  finishing_ = true;
  waiting_said_ = false;
  flush();
  if (queue_) {
    end_queue();
  } else if (command_) {
    end_command();
  } else if (state_ == State::Open) {
    ::close(fd_);
    fd_ = -1;
  }
  if (state_ == State::Open) state_ = State::Closed;
  finishing_ = false;
  std::string said = report();
  given_up_ = false;
  return said;
}

std::string PrinterPort::where() const {
  return is_command() ? "the command `" + command_text() + "`" : destination_;
}

void PrinterPort::open_destination() {
  if (ask_server_) {
    ask_server_ = false;
    const std::string queue = PrintQueue::default_queue([this] { return keep_waiting(); }, server_unused_);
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
  // sh would take an empty command as one that reads nothing and succeeds.
  if (command_text().find_first_not_of(" \t\n") == std::string::npos) {
    fail_over("LPT1 is \"" + destination_ + "\": no command after the |");
    return;
  }
  command_ = std::make_unique<PrintCommand>(command_text());
  if (const std::string why = command_->start(); !why.empty()) {
    command_.reset();
    fail_over("cannot start the command `" + command_text() + "`: " + why);
    return;
  }
  fd_ = command_->input();
  has_status_ = false;
  state_ = State::Open;
}

void PrinterPort::end_command() {
  const std::string ended = command_->end([this] { say_waiting(); });
  command_said_ += command_->said();
  if (!command_broken_.empty()) {
    // Its pages were filed when the pipe failed.
    problem_ = "the command `" + command_text() + "` stopped taking the printer output (" + command_broken_ +
               ")" + (ended.empty() ? "" : " and " + ended);
    problem_told_ = false;
  } else if (!ended.empty()) {
    fail_over("the command `" + command_text() + "` " + ended);
    keep_sent_in_fallback();
  }
  command_.reset();
  command_broken_.clear();
  fd_ = -1;
}

// While the destination takes nothing (a command's full pipe, a print
// server that does not answer): the screen is kept current, and an ending
// program gives up; at the end the user is told of the wait.
bool PrinterPort::keep_waiting() {
  if (finishing_) {
    say_waiting();
    return true;
  }
  return !wait_ || wait_();
}

void PrinterPort::open_queue() {
  queue_ = std::make_unique<PrintQueue>(destination_);
  std::string why;
  if (!queue_->open([this] { return keep_waiting(); }, why)) {
    queue_.reset();
    fail_over(why);
    return;
  }
  has_status_ = false;  // the server spools: never busy
  state_ = State::Open;
}

void PrinterPort::end_queue() {
  std::string why;
  if (!queue_->end(job_name(), [this] { return keep_waiting(); }, why)) {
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
  queue_->give_back([this](const std::vector<uint8_t>& bytes) { keep_in_fallback(bytes.data(), bytes.size()); });
  queue_said_ += queue_->report();
  queue_.reset();
}

void PrinterPort::deliver(const uint8_t* bytes, size_t n) {
  if (given_up_) return;
  if (state_ == State::Closed) open_destination();
  if (state_ == State::Open && queue_) {
    std::string why;
    if (!queue_->take(bytes, n, job_name(), [this] { return keep_waiting(); }, why)) queue_failed(why);
    page_done(bytes, n);
    return;
  }
  if (state_ == State::Open) {
    const auto wait = [this] { return keep_waiting(); };
    const Written w = command_ ? command_->send(bytes, n, wait) : write_all(fd_, bytes, n, wait);
    delivered_ += w.bytes;
    if (w.all()) {
      page_done(bytes, n);
      return;
    }
    page_reached_ += w.bytes;
    if (w.gave_up) {
      given_up_ = true;  // abandon() names the page
      return;
    }
    if (command_) {
      // What sat in the pipe went with the command: file all it was sent.
      // It is waited for at the end, when the terminal is back.
      command_->close_input();
      command_broken_ = w.error;
      fail_over("the command `" + command_text() + "` stopped taking the printer output (" + w.error + ")");
      keep_sent_in_fallback();
      page_done(bytes, n);
      return;
    }
    if (page_reached_ > 0)
      note_page("was cut: only its first " + std::to_string(page_reached_) + " bytes reached " + destination_);
    fail_over("cannot write to " + destination_ + ": " + w.error);
  }
  keep_in_fallback(bytes, n);
  page_done(bytes, n);
}

// The batch has gone where it goes; a form feed at its end starts a page.
void PrinterPort::page_done(const uint8_t* bytes, size_t n) {
  if (n == 0 || bytes[n - 1] != kFormFeed) {
    if (state_ == State::Open) page_reached_ += n;
    return;
  }
  ++page_;
  page_reached_ = 0;
  page_document_.clear();
  ++job_document_page_;
}

void PrinterPort::note_page(const std::string& what) {
  std::string page = "page " + std::to_string(page_);
  if (!page_document_.empty()) page += " of " + page_document_;
  page_notes_.push_back(page + " " + what);
}

void PrinterPort::say_waiting() {
  if (waiting_said_) return;
  waiting_said_ = true;
  const std::string what = is_command() ? "the print command `" + command_text() + "`"
                                        : destination_ + " to take the printer output";
  std::fputs(visible_lines("LPT1: waiting for " + what + " ...\n").c_str(), stderr);
  std::fflush(stderr);
}

void PrinterPort::fail_over(const std::string& why) {
  if (command_) {
    command_->close_input();
  } else if (fd_ >= 0) {
    ::close(fd_);
  }
  fd_ = -1;
  state_ = State::Failed;
  problem_ = why;
  problem_told_ = false;
}

void PrinterPort::keep_in_fallback(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  if (fallback_problem_.empty()) {
    const int fd = open_for_append(fallback_);
    if (fd < 0) {
      fallback_problem_ = "cannot open " + fallback_ + ": " + errno_text(errno);
    } else {
      const Written w = write_all(fd, bytes, n);
      ::close(fd);
      if (w.all()) {
        kept_ += n;
        return;
      }
      fallback_problem_ = "cannot write to " + fallback_ + ": " + w.error;
    }
  }
  lost_ += n;
}

void PrinterPort::keep_sent_in_fallback() {
  command_->each_kept([this](const uint8_t* bytes, size_t n) { keep_in_fallback(bytes, n); });
  if (command_->unkept() > 0) {
    unkept_ += command_->unkept();
    unkept_problem_ = command_->keep_problem();
  }
}

// Where the pages printed since the last time went, when they all went
// where LPT1 says ("6 pages to ~/pages.pcl"); empty otherwise: a queue
// says so of its jobs itself, and the lines of a failure or of the default
// file say where the pages are. A page counts once its form feed is sent,
// and the bytes after the last one as a page, unless it was cut.
std::string PrinterPort::pages_line() {
  const size_t pages = page_ - 1 + (page_reached_ > 0 && !given_up_ ? 1 : 0);
  const size_t now = pages > pages_told_ ? pages - pages_told_ : 0;
  pages_told_ = std::max(pages, pages_told_);
  if (now == 0 || delivered_ == 0 || default_file_ || PrintQueue::names_queue(destination_) ||
      !problem_.empty() || kept_ || lost_)
    return {};
  std::string to = where();
  const std::string home = home_directory();
  if (!is_command() && home.size() > 1 && to.size() > home.size() && to.compare(0, home.size(), home) == 0)
    to = "~/" + to.substr(home.size());
  return pages_text(now) + " to " + to;
}

std::string PrinterPort::report() {
  std::string r;
  const auto line = [&r](const std::string& s) { r += "LPT1: " + s + "\n"; };
  r += queue_said_;
  queue_said_.clear();
  if (const std::string pages = pages_line(); !pages.empty()) line(pages);
  if (!problem_.empty() && !problem_told_) line(problem_);
  problem_told_ = true;
  for (const std::string& note : page_notes_) line(note);
  if (kept_)
    line("the printer output (" + std::to_string(kept_) + " bytes) was appended to " + fallback_ + " instead");
  if (lost_) line(std::to_string(lost_) + " bytes of printer output were lost: " + fallback_problem_);
  if (unkept_)
    line(std::to_string(unkept_) + " bytes the command was sent are not in " + fallback_ + ": " + unkept_problem_);
  if (!command_said_.empty()) {
    line("the command `" + command_text() + "` said:");
    r += command_said_;
    if (r.back() != '\n') r += '\n';
  }
  if (delivered_ && default_file_ && !server_unused_.empty()) line("no print queue was used: " + server_unused_);
  if (delivered_ && default_file_)
    line("the printer output (" + std::to_string(delivered_) + " bytes) was appended to " + destination_ +
         "; set LPT1 to send it to a printer");
  kept_ = lost_ = delivered_ = unkept_ = 0;
  page_notes_.clear();
  command_said_.clear();
  return r;
}

}  // namespace pc
