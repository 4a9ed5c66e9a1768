#include "platform/printer_port.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host_write.h"
#include "platform/pc.h"
#include "platform/printer/choose.h"
#include "platform/printer/destination.h"
#include "platform/printer/file_destination.h"
#include "platform/printer/queue_destination.h"
#include "platform/visible_text.h"

namespace pc {

namespace {

// A page is sent at its form feed; this only bounds the memory a stream
// without form feeds can take.
constexpr size_t kMaxPending = 256 * 1024;
constexpr uint8_t kFormFeed = 0x0C;

// A document's name as it stands on paper: control bytes as '?'.
std::string printed_name(std::string_view name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(name_byte(static_cast<uint8_t>(c)));
  return s;
}

std::string pages_text(size_t pages) { return std::to_string(pages) + (pages == 1 ? " page" : " pages"); }

}  // namespace

PrinterPort::PrinterPort(Result<PrinterDestination> lpt1)
    : setting_(std::move(lpt1)), pending_(std::make_unique<uint8_t[]>(kMaxPending + kMostRoomBeyond)) {}

PrinterPort::~PrinterPort() {
  const std::string said = finish();
  // The text holds names from LPT1 and a command's own output.
  if (!said.empty()) std::fputs(visible_lines(said).c_str(), stderr);
}

uint8_t PrinterPort::status() {
  if (!has_busy_line()) return kPrinterNotBusy | kPrinterSelected;
  return destination_->status();
}

bool PrinterPort::has_busy_line() {
  if (state_ == State::Closed) open_destination();
  return state_ == State::Open && destination_->has_busy_line();
}

void PrinterPort::put_run(const uint8_t* bytes, size_t n) {
  if (given_up_) return;
  while (n > 0) {
    const BatchTake t = batch_take(bytes, n);
    std::memcpy(pending_.get() + pending_size_, bytes, t.bytes);
    pending_size_ += t.bytes;
    bytes += t.bytes;
    n -= t.bytes;
    if (t.ends) flush();
  }
}

// Cut where a byte at a time would have sent a batch: after a form feed,
// and where the pending bytes reach their bound.
PrinterPort::BatchTake PrinterPort::batch_take(const uint8_t* bytes, size_t n) const {
  const size_t bound = batch_bound();
  const size_t take = std::min(n, bound - pending_size_);
  const void* ff = std::memchr(bytes, kFormFeed, take);
  if (ff) return {static_cast<size_t>(static_cast<const uint8_t*>(ff) - bytes) + 1, true};
  return {take, pending_size_ + take >= bound};
}

// The room is what the pending bytes leave of a batch, and the room wanted
// beyond it: a run made there that goes past the batch's bound is cut at
// the bound, and only what goes past it moves.
std::span<uint8_t> PrinterPort::room(size_t want) {
  return {pending_.get() + pending_size_, batch_bound() - pending_size_ + std::min(want, kMostRoomBeyond)};
}

// A batch ends where the bytes sent reach a multiple of the bound: the
// batches after a short one (a page's end) still write a file a whole
// number of its pages at a time, which costs the page cache far less
// than writes that begin and end inside pages.
size_t PrinterPort::batch_bound() const { return kMaxPending - sent_ % kMaxPending; }

void PrinterPort::put_gathered(size_t n) {
  if (given_up_) return;
  uint8_t* at = pending_.get() + pending_size_;
  while (n > 0) {
    const BatchTake t = batch_take(at, n);
    pending_size_ += t.bytes;
    at += t.bytes;
    n -= t.bytes;
    if (t.ends) {
      flush();
      std::memmove(pending_.get(), at, n);
      at = pending_.get();
    }
  }
}

void PrinterPort::flush() {
  if (pending_size_ == 0) return;
  deliver(pending_.get(), pending_size_);
  sent_ += pending_size_;
  pending_size_ = 0;
}

void PrinterPort::name_page(std::string_view document) {
  page_document_ = printed_name(document);
  job_document_ = page_document_;
  job_document_page_ = 1;
}

std::string PrinterPort::job_name() const {
  return pc::job_name(program_invocation_short_name, job_document_, job_document_page_, page_);
}

void PrinterPort::abandon(const std::string& why) {
  if (pending_size_ > 0 || given_up_) {
    if (page_reached_ > 0) {
      note_page("was cut: only its first " + std::to_string(page_reached_) + " bytes reached " + name_ +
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
  end_destination();
  sent_ = 0;  // printing after this opens the destination afresh
  finishing_ = false;
  std::string said = report();
  given_up_ = false;
  return said;
}

// The destination, decided once: LPT1 unset and "cups:" ask the print
// server for the default queue at most once.
void PrinterPort::choose() {
  if (!setting_) return;
  Result<ChosenDestination> chosen = choose_destination(*setting_, [this] { return keep_waiting(); });
  if (!chosen) {
    setting_ = chosen.failure();  // told once, and not asked again
    return;
  }
  chosen_ = std::make_unique<ChosenDestination>(std::move(*chosen));
  if (chosen_->to.kind == PrinterDestination::Kind::File && chosen_->to.target == home_printer_file())
    fallback_problem_ = "there is nowhere else to keep them";
}

void PrinterPort::open_destination() {
  if (!chosen_) {
    fallback_ = home_printer_file();
    if (fallback_.empty()) fallback_problem_ = "there is no home directory for LPT1.PCL";
    choose();
  }
  if (!chosen_) {
    fail_over(setting_.failure());  // a setting that cannot be used, or no default queue
    return;
  }
  destination_ = make_destination(chosen_->to);
  name_ = destination_->name();
  destination_counts_ = destination_->counts_pages();
  const Done opened = destination_->open([this] { return keep_waiting(); });
  if (!opened) {
    fail_over(opened.failure());
    destination_.reset();
    return;
  }
  state_ = State::Open;
}

// The destination is ended (also one that failed: a command is waited
// for), and what only it can say is kept for the report.
void PrinterPort::end_destination() {
  if (!destination_) return;
  const Done ended = destination_->end(job_name(), [this] { return keep_waiting(); });
  if (!ended) fail_over(ended.failure());
  for (std::string& s : destination_->report()) destination_said_.push_back(std::move(s));
  destination_.reset();
  if (state_ == State::Open) state_ = State::Closed;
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

void PrinterPort::deliver(const uint8_t* bytes, size_t n) {
  if (given_up_) return;
  if (state_ == State::Closed) open_destination();
  if (state_ != State::Open) {
    keep_in_fallback(bytes, n);
    page_done(bytes, n);
    return;
  }
  const Taken taken = destination_->take(bytes, n, job_name(), [this] { return keep_waiting(); });
  delivered_ += taken.reached;
  if (taken.stopped) {
    page_reached_ += taken.reached;
    given_up_ = true;  // abandon() names the page
    return;
  }
  if (!taken.done) {
    page_reached_ += taken.reached;
    if (taken.page_cut && page_reached_ > 0)
      note_page("was cut: only its first " + std::to_string(page_reached_) + " bytes reached " + name_);
    fail_over(taken.done.failure());
  }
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
  if (waiting_said_ || !destination_) return;
  waiting_said_ = true;
  std::fputs(visible_lines("LPT1: waiting for " + destination_->waiting_for() + " ...\n").c_str(), stderr);
  std::fflush(stderr);
}

// The destination is given up: what it holds and cannot vouch for goes to
// the fallback file, and so does all that is printed after.
void PrinterPort::fail_over(const Failure& why) {
  state_ = State::Failed;
  problem_ = why.text();
  problem_told_ = false;
  if (!destination_) return;
  const Unkept unkept = destination_->give_back([this](const uint8_t* bytes, size_t n) { keep_in_fallback(bytes, n); });
  if (unkept.bytes > 0) {
    unkept_ += unkept.bytes;
    unkept_problem_ = unkept.why;
  }
}

void PrinterPort::keep_in_fallback(const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  if (fallback_problem_.empty()) {
    const int fd = open_printer_file(fallback_, true);
    if (fd < 0) {
      fallback_problem_ = Failure::of_errno("cannot open " + fallback_).text();
    } else {
      const Written w = write_all(fd, bytes, n);
      ::close(fd);
      if (w.all()) {
        kept_ += n;
        return;
      }
      fallback_problem_ = Failure{"cannot write to " + fallback_, w.error}.text();
    }
  }
  lost_ += n;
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
  if (now == 0 || delivered_ == 0 || destination_counts_ || (chosen_ && chosen_->home_default) ||
      !problem_.empty() || kept_ || lost_)
    return {};
  std::string to = name_;
  const std::string home = home_directory();
  if (home.size() > 1 && to.size() > home.size() && to.compare(0, home.size(), home) == 0)
    to = "~/" + to.substr(home.size());
  return pages_text(now) + " to " + to;
}

std::string PrinterPort::report() {
  std::string r;
  const auto line = [&r](const std::string& s) { r += "LPT1: " + s + "\n"; };
  // A destination that counts its pages (a queue, its jobs) speaks first,
  // in place of the port's line of the pages it passed on; the words of
  // any other (a command's output) come after the port's own.
  std::vector<std::string> said;
  said.swap(destination_said_);
  if (destination_counts_) {
    for (const std::string& s : said) line(s);
    said.clear();
  }
  if (const std::string pages = pages_line(); !pages.empty()) line(pages);
  if (!problem_.empty() && !problem_told_) line(problem_);
  problem_told_ = true;
  for (const std::string& note : page_notes_) line(note);
  if (kept_)
    line("the printer output (" + std::to_string(kept_) + " bytes) was appended to " + fallback_ + " instead");
  if (lost_) line(std::to_string(lost_) + " bytes of printer output were lost: " + fallback_problem_);
  if (unkept_)
    line(std::to_string(unkept_) + " bytes sent to " + name_ + " are not in " + fallback_ + ": " + unkept_problem_);
  for (const std::string& s : said) line(s);
  const bool home_default = chosen_ && chosen_->home_default;
  if (delivered_ && home_default && !chosen_->no_queue.empty()) line("no print queue was used: " + chosen_->no_queue);
  if (delivered_ && home_default)
    line("the printer output (" + std::to_string(delivered_) + " bytes) was appended to " + chosen_->to.target +
         "; set LPT1 to send it to a printer");
  kept_ = lost_ = delivered_ = unkept_ = 0;
  page_notes_.clear();
  return r;
}

}  // namespace pc
