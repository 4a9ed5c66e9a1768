/*
 * Holds printer bytes until the print queue has accepted them, and cuts them into jobs at form
 * feeds. open() must come first, since it settles the queue's name, the job format and whether
 * sheets are drawn. take() then adds bytes to the scratch file and, for a PDF queue, feeds them to
 * sheets_, whose callback draws into pdf_. Both take() and end() finish in send_pages(), which
 * sends the job and carries the rest into a new scratch file. After a failure give_back() hands
 * out the bytes as they came in, not the PDF.
 */
#include "platform/print_queue.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host_write.h"
#include "platform/paper/pcl_sheets.h"
#include "platform/paper/pdf_sheets.h"
#include "platform/scratch_file.h"

namespace pc {

namespace {

constexpr const char* kPrefix = "cups:";
constexpr size_t kChunk = 64 * 1024;
// IPP's names are at most 255 bytes of UTF-8.
constexpr size_t kMostTitleBytes = 255;

// A job's name as IPP and the PDF's title take it.
std::string job_title(const std::string& text) { return as_utf8(text, kMostTitleBytes); }

}  // namespace

bool PrintQueue::names_queue(const std::string& lpt1) { return lpt1.rfind(kPrefix, 0) == 0; }

std::string PrintQueue::default_queue(const KeepWaiting& wait, std::string& why) {
  bool no_server = false;
  std::string name = default_print_queue(wait, why, no_server);
  if (no_server) why.clear();
  return name;
}

// The text must have passed names_queue(), as substr throws on one shorter than the prefix.
// "cups:" alone leaves name_ empty, which open() takes as a wish for the default queue.
PrintQueue::PrintQueue(const std::string& lpt1) : name_(lpt1.substr(std::strlen(kPrefix))) {}

PrintQueue::~PrintQueue() {
  pdf_.reset();
  if (pdf_fd_ >= 0) ::close(pdf_fd_);
  close_spool();
  // What the queue drew leaves no caches behind.
  if (drew_) release_drawing_caches();
}

bool PrintQueue::open(const KeepWaiting& wait, std::string& why) {
  if (name_.empty()) {
    bool no_server = false;
    name_ = default_print_queue(wait, why, no_server);
    if (name_.empty()) return false;
  }
  // An instance (QUEUE/INSTANCE) only names options of lp's own.
  const size_t slash = name_.find('/');
  // "office/draft" becomes "office". A name that starts with the slash is kept whole, so that
  // good_queue_name() refuses it and the message shows what was typed.
  const std::string queue = slash == 0 ? name_ : name_.substr(0, slash);
  if (!good_queue_name(queue)) {
    why = "\"" + name_ + "\" is not the name of a print queue";
    return false;
  }
  name_ = queue;
  QueueTraits traits;
  if (!ask_print_queue(name_, wait, traits, why)) return false;
  format_ = traits.format;
  as_pdf_ = traits.pdf;
  stopped_ = traits.stopped;
  if (as_pdf_) {
    std::optional<Paper> own;
    if (traits.media) {
      const QueueMedia& m = *traits.media;
      own = queue_paper(m.name, m.width, m.height, m.left, m.right, m.top, m.bottom);
    }
    paper_ = own ? *own : system_paper(paper_problem_);
    // The first sheet starts the PDF, so pdf_ stays null while the bytes put nothing on paper, and
    // send_pages() can tell by that.
    sheets_ = std::make_unique<PclSheets>(sheet_lines(paper_), [this](const Sheet& sheet) {
      if (!pdf_) start_pdf();
      pdf_->add(sheet);
    });
  }
  return true;
}

bool PrintQueue::take(const uint8_t* data, size_t n, const std::string& title, const KeepWaiting& wait,
                      std::string& why) {
  // Where this data starts among all bytes held, so it is taken before spool() moves the counts.
  // With 100 bytes held and a form feed at data[29], page_end_ becomes 100 + 30 = 130, just past
  // the form feed.
  const long before = spooled_ + static_cast<long>(unspooled_.size());
  if (!spool(data, n, why)) return false;
  bool page_ended = false;
  // Searching from the back finds the last form feed; pages ended by earlier ones in the same data
  // go in the same job.
  for (size_t i = n; i > 0; --i) {
    if (data[i - 1] == 0x0C) {
      page_end_ = before + static_cast<long>(i);
      page_ended = true;
      break;
    }
  }
  if (sheets_) sheets_->feed(data, n);
  return !page_ended || send_pages(false, title, wait, why);
}

bool PrintQueue::end(const std::string& title, const KeepWaiting& wait, std::string& why) {
  if (sheets_) sheets_->end();
  return send_pages(true, title, wait, why);
}

// Every byte is kept: what the scratch file cannot take stays in memory,
// and the queue is given up (its caller files what was kept).
bool PrintQueue::spool(const uint8_t* data, size_t n, std::string& why) {
  if (n == 0) return true;
  std::string problem;
  // Once bytes wait in memory, later ones must join them there: writing them to the file would put
  // them ahead of older bytes.
  if (spool_fd_ < 0 && unspooled_.empty()) spool_fd_ = open_scratch_file(problem);
  size_t done = 0;
  if (spool_fd_ >= 0 && unspooled_.empty()) {
    const Written w = write_all(spool_fd_, data, n);
    // A write can stop part way: of 1000 bytes with 600 written, spooled_ grows by 600 and the
    // other 400 go to unspooled_.
    done = w.bytes;
    spooled_ += static_cast<long>(done);
    if (w.all()) return true;
    problem = w.error;
  }
  unspooled_.insert(unspooled_.end(), data + done, data + n);
  why = "the printer output for the print queue " + name_ + " cannot be kept in a temporary file: " + problem;
  return false;
}

void PrintQueue::close_spool() {
  if (spool_fd_ >= 0) ::close(spool_fd_);
  spool_fd_ = -1;
  spooled_ = page_end_ = 0;
}

void PrintQueue::start_pdf() {
  drew_ = true;
  pdf_length_ = 0;
  pdf_problem_.clear();
  pdf_fd_ = open_scratch_file(pdf_problem_);
  pdf_ = std::make_unique<PdfSheets>(paper_, [this](const unsigned char* data, size_t n) {
    // After the first failure nothing more is written, so the file gets no gap and pdf_problem_
    // keeps the first cause. This also covers a scratch file that could not be opened.
    if (!pdf_problem_.empty()) return false;
    const Written w = write_all(pdf_fd_, data, n);
    pdf_length_ += static_cast<long>(w.bytes);
    if (!w.all()) pdf_problem_ = w.error;
    return w.all();
  });
  if (font_problem_.empty()) font_problem_ = pdf_->font_problem();
}

void PrintQueue::end_pdf() {
  pdf_.reset();
  if (pdf_fd_ >= 0) ::close(pdf_fd_);
  pdf_fd_ = -1;
}

bool PrintQueue::send_pages(bool all, const std::string& title, const KeepWaiting& wait, std::string& why) {
  // An earlier spool() failed, so the file lacks the newest bytes; a job made from it could be cut
  // short.
  if (!unspooled_.empty()) {
    why = "the printer output for the print queue " + name_ + " cannot be kept in a temporary file";
    return false;
  }
  // With 150 bytes held and page_end_ at 130, a page job covers 130 bytes and the last 20 are
  // carried over.
  const long length = all ? spooled_ : page_end_;
  if (as_pdf_) {
    if (pdf_) {
      std::string failed;
      pdf_->set_title(job_title(title));
      if (!pdf_->finish(failed) || !pdf_problem_.empty()) {
        why = "the PDF for the print queue " + name_ + " cannot be made: " +
              (pdf_problem_.empty() ? failed : pdf_problem_);
        return false;
      }
      // On failure the scratch file is left as it was, so give_back() still has the bytes of this
      // job.
      if (!send_job(pdf_fd_, pdf_length_, title, wait, why)) return false;
      end_pdf();
    }
    // Bytes that put nothing on paper make no job.
  } else if (length > 0) {
    if (!send_job(spool_fd_, length, title, wait, why)) return false;
  }
  // What the job holds is the queue's now; the rest stays.
  std::vector<uint8_t> rest(static_cast<size_t>(spooled_ - length));
  size_t got = 0;
  while (got < rest.size()) {
    const ssize_t r = pread(spool_fd_, rest.data() + got, rest.size() - got, length + static_cast<long>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      why = "the printer output for the print queue " + name_ + " cannot be read back: " +
            (r < 0 ? std::strerror(errno) : "it is shorter than was written");
      return false;
    }
    got += static_cast<size_t>(r);
  }
  // The rest is in memory by now, so the old file can go. spool() then opens a new one and counts
  // from 0; page_end_ stays 0, as no form feed follows the last one.
  close_spool();
  return spool(rest.data(), rest.size(), why);
}

bool PrintQueue::send_job(int fd, long length, const std::string& title, const KeepWaiting& wait,
                          std::string& why) {
  int id = 0;
  if (!print_job(name_, job_title(title), format_.c_str(), fd, length, wait, &id, why)) return false;
  if (jobs_++ == 0) first_job_ = id;
  last_job_ = id;
  return true;
}

void PrintQueue::give_back(const std::function<void(const std::vector<uint8_t>&)>& keep) {
  std::vector<uint8_t> chunk;
  // 150000 bytes come out as 65536, 65536 and 18928. The chunk is sized anew on each pass because
  // a short read shrinks it. The file goes before unspooled_, which keeps the order of arrival.
  for (long at = 0; spool_fd_ >= 0 && at < spooled_;) {
    chunk.resize(static_cast<size_t>(std::min<long>(spooled_ - at, static_cast<long>(kChunk))));
    const ssize_t r = pread(spool_fd_, chunk.data(), chunk.size(), at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // bytes written are there to be read: only a failing disk gets here
    chunk.resize(static_cast<size_t>(r));
    keep(chunk);
    at += r;
  }
  if (!unspooled_.empty()) keep(unspooled_);
  unspooled_.clear();
  close_spool();
  end_pdf();
}

std::string PrintQueue::report() {
  std::string r;
  const auto line = [&r](const std::string& s) { r += "LPT1: " + s + "\n"; };
  // A job a page: "6 pages to the print queue RAW (jobs 11 to 16)".
  if (jobs_ > 0) {
    const std::string jobs = jobs_ == 1 ? "job " + std::to_string(first_job_)
                                        : "jobs " + std::to_string(first_job_) + " to " + std::to_string(last_job_);
    line(std::to_string(jobs_) + (jobs_ == 1 ? " page" : " pages") + " to the print queue " + name_ + " (" +
         (as_pdf_ ? "as PDF, " : "") + jobs + ")");
  }
  if (jobs_ > 0 && !stopped_.empty())
    line("the print queue " + name_ + " is stopped (" + stopped_ + "): the jobs wait there");
  if (jobs_ > 0 && !paper_problem_.empty()) line(paper_problem_);
  if (jobs_ > 0 && !font_problem_.empty()) line(font_problem_);
  // A second call reports nothing until another job is sent, and send_job() then notes a new first
  // job.
  jobs_ = 0;
  return r;
}

}  // namespace pc
