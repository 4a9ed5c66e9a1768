#include "platform/print_queue.h"

#include <errno.h>

#include <cstring>

#include "platform/paper/pcl_sheets.h"
#include "platform/paper/pdf_sheets.h"

extern char* program_invocation_short_name;

namespace pc {

namespace {

constexpr const char* kPrefix = "cups:";
constexpr size_t kChunk = 64 * 1024;

}  // namespace

bool PrintQueue::names_queue(const std::string& lpt1) { return lpt1.rfind(kPrefix, 0) == 0; }

std::string PrintQueue::default_queue(const KeepWaiting& wait) {
  std::string why;
  return default_print_queue(wait, why);
}

PrintQueue::PrintQueue(const std::string& lpt1) : name_(lpt1.substr(std::strlen(kPrefix))) {}

PrintQueue::~PrintQueue() {
  pdf_.reset();
  if (pdf_file_) std::fclose(pdf_file_);
  if (spool_) std::fclose(spool_);
  // What the queue drew leaves no caches behind.
  if (drew_) release_drawing_caches();
}

bool PrintQueue::open(const KeepWaiting& wait, std::string& why) {
  if (name_.empty()) {
    name_ = default_print_queue(wait, why);
    if (name_.empty()) return false;
  }
  // An instance (QUEUE/INSTANCE) only names options of lp's own.
  name_ = name_.substr(0, name_.find('/'));
  if (!good_queue_name(name_)) {
    why = "\"" + name_ + "\" is not the name of a print queue";
    return false;
  }
  QueueTraits traits;
  if (!ask_print_queue(name_, wait, traits, why)) return false;
  format_ = traits.format;
  as_pdf_ = traits.pdf;
  stopped_ = traits.stopped;
  if (as_pdf_) {
    paper_ = system_paper(paper_problem_);
    sheets_ = std::make_unique<PclSheets>(sheet_lines(paper_), [this](const Sheet& sheet) {
      if (!pdf_) start_pdf();
      pdf_->add(sheet);
    });
  }
  return true;
}

bool PrintQueue::take(const uint8_t* data, size_t n, const KeepWaiting& wait, std::string& why) {
  const long before = spooled_;
  if (!spool(data, n, why)) return false;
  bool page_ended = false;
  for (size_t i = n; i > 0; --i) {
    if (data[i - 1] == 0x0C) {
      page_end_ = before + static_cast<long>(i);
      page_ended = true;
      break;
    }
  }
  if (sheets_) sheets_->feed(data, n);
  return !page_ended || send_pages(false, wait, why);
}

bool PrintQueue::end(const KeepWaiting& wait, std::string& why) {
  if (sheets_) sheets_->end();
  return send_pages(true, wait, why);
}

bool PrintQueue::spool(const uint8_t* data, size_t n, std::string& why) {
  if (n == 0) return true;
  if (!spool_ && unspooled_.empty()) spool_ = std::tmpfile();
  if (spool_ && unspooled_.empty() && std::fwrite(data, 1, n, spool_) == n) {
    spooled_ += static_cast<long>(n);
    return true;
  }
  // Kept in memory, to be handed back: no byte may go missing.
  unspooled_.insert(unspooled_.end(), data, data + n);
  why = "the printer output for the print queue " + name_ + " cannot be kept in a temporary file: " +
        std::strerror(errno);
  return false;
}

void PrintQueue::start_pdf() {
  drew_ = true;
  pdf_file_ = std::tmpfile();
  pdf_write_failed_ = !pdf_file_;
  pdf_ = std::make_unique<PdfSheets>(paper_, [this](const unsigned char* data, size_t n) {
    pdf_write_failed_ = pdf_write_failed_ || std::fwrite(data, 1, n, pdf_file_) != n;
    return !pdf_write_failed_;
  });
}

bool PrintQueue::send_pages(bool all, const KeepWaiting& wait, std::string& why) {
  const long length = all ? spooled_ : page_end_;
  if (as_pdf_) {
    if (pdf_) {
      std::string failed;
      if (!pdf_->finish(failed) || pdf_write_failed_ || std::fflush(pdf_file_) != 0) {
        why = "the PDF for the print queue " + name_ + " cannot be made: " +
              (failed.empty() ? std::strerror(errno) : failed);
        return false;
      }
      if (!send_job(pdf_file_, std::ftell(pdf_file_), wait, why)) return false;
      pdf_.reset();
      std::fclose(pdf_file_);
      pdf_file_ = nullptr;
    }
    // Bytes that put nothing on paper make no job.
  } else if (length > 0) {
    if (std::fflush(spool_) != 0) {
      why = "the printer output for the print queue " + name_ + " cannot be read back: " + std::strerror(errno);
      return false;
    }
    if (!send_job(spool_, length, wait, why)) return false;
  }
  // What the job holds is the queue's now; the rest stays.
  std::vector<uint8_t> rest;
  if (length < spooled_) {
    std::fseek(spool_, length, SEEK_SET);
    rest.resize(static_cast<size_t>(spooled_ - length));
    rest.resize(std::fread(rest.data(), 1, rest.size(), spool_));
  }
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
  spooled_ = page_end_ = 0;
  return spool(rest.data(), rest.size(), why);
}

bool PrintQueue::send_job(std::FILE* data, long length, const KeepWaiting& wait, std::string& why) {
  const std::string title = std::string(program_invocation_short_name) + " page " + std::to_string(jobs_ + 1);
  int id = 0;
  if (!print_job(name_, title, format_.c_str(), data, length, wait, &id, why)) return false;
  if (jobs_++ == 0) first_job_ = id;
  last_job_ = id;
  return true;
}

void PrintQueue::give_back(const std::function<void(const std::vector<uint8_t>&)>& keep) {
  if (spool_ && std::fflush(spool_) == 0) {
    std::rewind(spool_);
    std::vector<uint8_t> chunk(kChunk);
    size_t got;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), spool_)) > 0) {
      chunk.resize(got);
      keep(chunk);
      chunk.resize(kChunk);
    }
  }
  if (!unspooled_.empty()) keep(unspooled_);
  unspooled_.clear();
  if (spool_) std::fclose(spool_);
  spool_ = nullptr;
  spooled_ = page_end_ = 0;
  pdf_.reset();
  if (pdf_file_) std::fclose(pdf_file_);
  pdf_file_ = nullptr;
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
  jobs_ = 0;
  return r;
}

}  // namespace pc
