/*
 * Holds printer bytes until a page is complete, then hands them to the print server as a job,
 * either unchanged or drawn as a PDF. open() must succeed first: it settles the format, and for
 * PDF the paper and the sheet maker. take() stores the bytes through spool(), feeds them to the
 * sheets, and calls send_pages() when a form feed came; end() sends the remainder. Stored bytes
 * are dropped only once a job is accepted, so after a failure give_back() can still hand them
 * over, in the order they came.
 */
#include "platform/printer/queue_destination.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/cp437.h"
#include "platform/host_write.h"
#include "platform/paper/pcl_sheets.h"
#include "platform/paper/pdf_sheets.h"
#include "platform/printer/print_server.h"
#include "platform/scratch_file.h"

namespace pc {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr uint8_t kFormFeed = 0x0C;
// IPP's names are at most 255 bytes of UTF-8.
constexpr size_t kMostTitleBytes = 255;

// A job's name as IPP and the PDF's title take it.
std::string ipp_name(const std::string& text) { return as_utf8(text, kMostTitleBytes); }

}  // namespace

// The page within the document is named only from its second page on: the first is "headscan:
// REPORT.TXT", the next "headscan: REPORT.TXT, page 2".
std::string job_name(std::string_view program, std::string_view document, size_t document_page, size_t page) {
  std::string name = std::string(program) + ": ";
  if (document.empty()) return name + "page " + std::to_string(page);
  name += document;
  if (document_page > 1) name += ", page " + std::to_string(document_page);
  return name;
}

QueueDestination::QueueDestination(std::string name) : name_(std::move(name)) {}

QueueDestination::~QueueDestination() {
  // The PDF goes before its file is closed, since its sink writes to pdf_fd_.
  pdf_.reset();
  if (pdf_fd_ >= 0) ::close(pdf_fd_);
  close_spool();
  // What the queue drew leaves no caches behind.
  if (drew_) release_drawing_caches(*drawing_);
}

Done QueueDestination::open(const KeepWaiting& wait) {
  const Result<QueueTraits> traits = ask_print_queue(name_, wait);
  if (!traits) return traits.failure();
  format_ = traits->format;
  as_pdf_ = traits->pdf;
  stopped_ = traits->stopped;
  // A queue that takes PCL needs no drawing library or paper; sheets_ stays null, which take() and
  // end() test.
  if (!as_pdf_) return {};
  const Result<const Drawing*> drawing = drawing_library();
  if (!drawing)
    return Failure{"the print queue " + name_ + " takes no PCL, and " + drawing.failure().what, drawing.failure().why};
  drawing_ = *drawing;
  std::optional<Paper> own;
  if (traits->media) {
    const QueueMedia& m = *traits->media;
    own = queue_paper(m.name, m.width, m.height, m.left, m.right, m.top, m.bottom);
  }
  if (own) {
    paper_ = *own;
  } else {
    const DefaultPaper paper = default_paper();
    paper_ = paper.paper;
    paper_problem_ = paper.note;
  }
  // A PDF is begun only when a sheet comes out, so bytes that print nothing leave pdf_ null and
  // send_pages() has no job to send.
  sheets_ = std::make_unique<PclSheets>(sheet_lines(paper_), [this](const Sheet& sheet) {
    if (!pdf_) start_pdf();
    pdf_->add(sheet);
  });
  return {};
}

Taken QueueDestination::take(const uint8_t* data, size_t n, const std::string& title, const KeepWaiting& wait) {
  // Taken before spool() adds to the count, so that page_end_ is an offset into everything held.
  // With 100 bytes held and a form feed at data[29], page_end_ becomes 130.
  const long before = spooled_ + static_cast<long>(unspooled_.size());
  Done done = spool(data, n);
  if (done) {
    const uint8_t* last_form_feed = nullptr;
    // Searched from the back: with several form feeds in one call, all the pages up to the last go
    // as one job.
    for (size_t i = n; i > 0 && !last_form_feed; --i)
      if (data[i - 1] == kFormFeed) last_form_feed = data + i;
    if (last_form_feed) page_end_ = before + (last_form_feed - data);
    if (sheets_) sheets_->feed(data, n);
    if (last_form_feed) done = send_pages(false, title, wait);
  }
  // Makes a later end() do nothing: the failure has been told here, and the bytes are for
  // give_back().
  failed_ = !done;
  Taken taken;
  taken.reached = done ? n : 0;  // a failure gives it all back
  taken.done = std::move(done);
  return taken;
}

Done QueueDestination::end(const std::string& title, const KeepWaiting& wait) {
  if (failed_) return {};
  // Comes before sending, so that a last sheet without a form feed is still in the PDF.
  if (sheets_) sheets_->end();
  Done done = send_pages(true, title, wait);
  failed_ = !done;
  return done;
}

// Every byte is kept: what the scratch file cannot take stays in memory,
// and the queue is given up (its caller files what was kept).
Done QueueDestination::spool(const uint8_t* data, size_t n) {
  if (n == 0) return {};
  std::string problem;
  // Once bytes are in memory the file is not used again; otherwise later bytes would land ahead of
  // earlier ones when given back.
  if (spool_fd_ < 0 && unspooled_.empty()) {
    const Result<int> fd = open_scratch_file();
    if (fd) spool_fd_ = *fd;
    else problem = fd.failure().text();
  }
  size_t done = 0;
  if (spool_fd_ >= 0 && unspooled_.empty()) {
    const Written w = write_all(spool_fd_, data, n);
    // A partial write counts too: if 60 of 100 bytes are written, the file keeps those and the
    // other 40 go to unspooled_.
    done = w.bytes;
    spooled_ += static_cast<long>(done);
    if (w.all()) return {};
    problem = w.error;
  }
  unspooled_.insert(unspooled_.end(), data + done, data + n);
  return Failure{"the printer output for the print queue " + name_ + " cannot be kept in a temporary file", problem};
}

void QueueDestination::close_spool() {
  if (spool_fd_ >= 0) ::close(spool_fd_);
  spool_fd_ = -1;
  // Both are offsets into the file just closed; bytes in unspooled_ are left alone.
  spooled_ = page_end_ = 0;
}

void QueueDestination::start_pdf() {
  drew_ = true;
  pdf_length_ = 0;
  pdf_problem_.clear();
  const Result<int> fd = open_scratch_file();
  pdf_fd_ = fd ? *fd : -1;
  if (!fd) pdf_problem_ = fd.failure().text();
  // When the scratch file could not be opened, pdf_problem_ is already set, so the sink refuses
  // before it would write to descriptor -1. send_pages() reports the problem.
  pdf_ = std::make_unique<PdfSheets>(*drawing_, paper_, [this](const unsigned char* data, size_t n) {
    if (!pdf_problem_.empty()) return false;
    const Written w = write_all(pdf_fd_, data, n);
    pdf_length_ += static_cast<long>(w.bytes);
    if (!w.all()) pdf_problem_ = w.error;
    return w.all();
  });
  if (font_problem_.empty()) font_problem_ = pdf_->font_problem();
}

void QueueDestination::end_pdf() {
  pdf_.reset();
  if (pdf_fd_ >= 0) ::close(pdf_fd_);
  pdf_fd_ = -1;
}

Done QueueDestination::send_pages(bool all, const std::string& title, const KeepWaiting& wait) {
  if (!unspooled_.empty())
    return Failure{"the printer output for the print queue " + name_ + " cannot be kept in a temporary file", {}};
  const long length = all ? spooled_ : page_end_;
  if (as_pdf_) {
    if (pdf_) {
      pdf_->set_title(ipp_name(title));
      const Done made = pdf_->finish();
      if (!made || !pdf_problem_.empty())
        return Failure{"the PDF for the print queue " + name_ + " cannot be made",
                       pdf_problem_.empty() ? made.failure().text() : pdf_problem_};
      // Returning here leaves the spool whole, so the page's PCL can still be given back.
      if (Done sent = send_job(pdf_fd_, pdf_length_, title, wait); !sent) return sent;
      end_pdf();
    }
    // Bytes that put nothing on paper make no job.
  } else if (length > 0) {
    if (Done sent = send_job(spool_fd_, length, title, wait); !sent) return sent;
  }
  // What the job holds is the queue's now; the rest stays.
  std::vector<uint8_t> rest(static_cast<size_t>(spooled_ - length));
  size_t got = 0;
  while (got < rest.size()) {
    // Reads at an explicit offset past what was sent, and goes on after a short read. With nothing
    // left over, the loop is skipped and no descriptor is needed.
    const ssize_t r = pread(spool_fd_, rest.data() + got, rest.size() - got, length + static_cast<long>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0)
      return Failure{"the printer output for the print queue " + name_ + " cannot be read back",
                     r < 0 ? errno_text(errno) : "it is shorter than was written"};
    got += static_cast<size_t>(r);
  }
  // The remainder starts a new scratch file at offset 0. It was copied to memory first, because
  // closing drops the old file.
  close_spool();
  return spool(rest.data(), rest.size());
}

Done QueueDestination::send_job(int fd, long length, const std::string& title, const KeepWaiting& wait) {
  const Result<int> id = print_job(name_, ipp_name(title), format_, fd, length, wait);
  if (!id) return id.failure();
  // report() sets jobs_ back to 0, so the next accepted job starts a new range.
  if (jobs_++ == 0) first_job_ = *id;
  last_job_ = *id;
  return {};
}

Unkept QueueDestination::give_back(const Keep& keep) {
  std::vector<uint8_t> chunk;
  for (long at = 0; spool_fd_ >= 0 && at < spooled_;) {
    // The last piece is only what remains: 150000 bytes are read as 65536, 65536 and 18928.
    chunk.resize(static_cast<size_t>(std::min<long>(spooled_ - at, static_cast<long>(kChunk))));
    const ssize_t r = pread(spool_fd_, chunk.data(), chunk.size(), at);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // bytes written are there to be read: only a failing disk gets here
    keep(chunk.data(), static_cast<size_t>(r));
    at += r;
  }
  if (!unspooled_.empty()) keep(unspooled_.data(), unspooled_.size());
  unspooled_.clear();
  close_spool();
  end_pdf();
  return {};
}

std::vector<std::string> QueueDestination::report() {
  std::vector<std::string> said;
  if (jobs_ == 0) return said;
  // A job a page: "6 pages to the print queue RAW (jobs 11 to 16)".
  const std::string jobs = jobs_ == 1 ? "job " + std::to_string(first_job_)
                                      : "jobs " + std::to_string(first_job_) + " to " + std::to_string(last_job_);
  // Each job counts as one page. Job numbers are shared by the whole server, so a range may span
  // other users' jobs: two pages can be "jobs 11 to 13".
  said.push_back(std::to_string(jobs_) + (jobs_ == 1 ? " page" : " pages") + " to the print queue " + name_ + " (" +
                 (as_pdf_ ? "as PDF, " : "") + jobs + ")");
  if (!stopped_.empty()) said.push_back("the print queue " + name_ + " is stopped (" + stopped_ + "): the jobs wait there");
  if (!paper_problem_.empty()) said.push_back(paper_problem_);
  if (!font_problem_.empty()) said.push_back(font_problem_);
  jobs_ = 0;
  return said;
}

}  // namespace pc
