#include "platform/print_queue.h"

#include <cups/cups.h>
#include <errno.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/paper/paper_size.h"
#include "platform/paper/pcl_sheets.h"
#include "platform/paper/pdf_sheets.h"

extern char* program_invocation_short_name;

namespace pc {

namespace {

constexpr const char* kPrefix = "cups:";
// A print server answers a local client at once; these only catch one that
// has stopped answering.
constexpr int kConnectMs = 5000;
constexpr double kAnswerSeconds = 10;
constexpr size_t kChunk = 64 * 1024;

constexpr const char* kRaw = "application/vnd.cups-raw";
constexpr const char* kPcl = "application/vnd.hp-PCL";
constexpr const char* kPdf = "application/pdf";

struct CloseHttp {
  void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, CloseHttp>;
struct DeleteIpp {
  void operator()(ipp_t* p) const { ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, DeleteIpp>;

std::string server_name() { return cupsServer(); }

std::string last_error() {
  const char* s = cupsLastErrorString();
  return s && *s ? s : std::strerror(errno);
}

// A server that asks for a password gets none: the program owns the
// terminal, and a prompt there would wait for ever.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The time limit on every answer: 0 gives up the request.
int give_up(http_t*, void* timed_out) {
  *static_cast<bool*>(timed_out) = true;
  return 0;
}

// A connection with time limits, or null with why. *timed_out is set when
// an answer did not come in time.
Http connect_server(bool* timed_out, std::string& why) {
  cupsSetPasswordCB2(no_password, nullptr);
  Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
  if (!http) {
    // A local server's socket that is not there says more than libcups.
    const std::string server = server_name();
    const bool no_socket = server.rfind('/', 0) == 0 && access(server.c_str(), F_OK) != 0;
    why = "the print server " + server + " cannot be reached: " + (no_socket ? std::strerror(errno) : last_error());
    return nullptr;
  }
  httpSetTimeout(http.get(), kAnswerSeconds, give_up, timed_out);
  return http;
}

std::string request_failed(bool timed_out) {
  if (timed_out)
    return "the print server " + server_name() + " did not answer within " +
           std::to_string(static_cast<int>(kAnswerSeconds)) + " seconds";
  return last_error();
}

// A queue's name as the print server allows it: up to 127 bytes, none of
// them a control, a space or / # ? \ ' ". A name from LPT1 or the
// environment is checked before it goes into a request.
bool good_queue_name(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  for (const unsigned char c : name)
    if (c <= 0x20 || c == 0x7F || std::strchr("/#?\\'\"", c)) return false;
  return true;
}

std::string printer_uri(const std::string& name) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name.c_str());
  return uri;
}

// The URI's path, as the request line carries it (encoded).
std::string printer_resource(const std::string& uri) {
  char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
  int port = 0;
  httpSeparateURI(HTTP_URI_CODING_NONE, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                  &port, resource, sizeof resource);
  return resource;
}

// Writing to a server that has gone gives EPIPE, not SIGPIPE.
class IgnoreSigpipe {
 public:
  IgnoreSigpipe() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &old_);
  }
  ~IgnoreSigpipe() { sigaction(SIGPIPE, &old_, nullptr); }
  IgnoreSigpipe(const IgnoreSigpipe&) = delete;
  IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

 private:
  struct sigaction old_ {};
};

bool has_value(ipp_attribute_t* a, const char* value) {
  for (int i = 0; a && i < ippGetCount(a); ++i) {
    const char* v = ippGetString(a, i, nullptr);
    if (v && strcasecmp(v, value) == 0) return true;
  }
  return false;
}

const char* kind_of(const std::string& format) { return format == kPdf ? "PDF" : "PCL"; }

}  // namespace

bool PrintQueue::names_queue(const std::string& lpt1) { return lpt1.rfind(kPrefix, 0) == 0; }

std::string PrintQueue::default_queue() {
  IgnoreSigpipe quiet;
  bool timed_out = false;
  std::string why;
  Http http = connect_server(&timed_out, why);
  if (!http) return {};
  const char* name = cupsGetDefault2(http.get());
  return name ? name : "";
}

PrintQueue::PrintQueue(const std::string& lpt1) : name_(lpt1.substr(std::strlen(kPrefix))) {}

PrintQueue::~PrintQueue() {
  pdf_.reset();
  if (pdf_file_) std::fclose(pdf_file_);
  if (spool_) std::fclose(spool_);
  // What the queue drew leaves no caches behind.
  if (drew_) release_drawing_caches();
}

bool PrintQueue::open(std::string& why) {
  IgnoreSigpipe quiet;
  bool timed_out = false;
  Http http = connect_server(&timed_out, why);
  if (!http) return false;
  if (name_.empty()) {
    const char* name = cupsGetDefault2(http.get());
    if (!name || !*name) {
      why = timed_out ? request_failed(true)
                      : "there is no default print queue (set LPDEST or PRINTER, or name the queue: "
                        "LPT1=cups:QUEUE)";
      return false;
    }
    name_ = name;
  }
  // An instance (QUEUE/INSTANCE) only names options of lp's own.
  name_ = name_.substr(0, name_.find('/'));
  if (!good_queue_name(name_)) {
    why = "\"" + name_ + "\" is not the name of a print queue";
    return false;
  }
  Ipp request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
  const std::string uri = printer_uri(name_);
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  static const char* const wanted[] = {"document-format-supported", "printer-make-and-model", "printer-state",
                                       "printer-state-message", "printer-state-reasons"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  // cupsDoRequest frees the request.
  Ipp answer(cupsDoRequest(http.get(), request.release(), "/"));
  if (!answer || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    why = "the print queue " + name_ + " cannot be used: " + request_failed(timed_out);
    return false;
  }
  // A queue without a driver passes the bytes to the printer as they are.
  const char* model = ippGetString(ippFindAttribute(answer.get(), "printer-make-and-model", IPP_TAG_TEXT), 0, nullptr);
  if (model && std::strcmp(model, "Local Raw Printer") == 0) {
    format_ = kRaw;
  } else if (has_value(ippFindAttribute(answer.get(), "document-format-supported", IPP_TAG_MIMETYPE), kPcl)) {
    format_ = kPcl;
  } else {
    format_ = kPdf;
  }
  as_pdf_ = format_ == kPdf;
  if (ippGetInteger(ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED) {
    const char* message =
        ippGetString(ippFindAttribute(answer.get(), "printer-state-message", IPP_TAG_TEXT), 0, nullptr);
    stopped_ = message && *message ? message : "stopped";
  }
  if (as_pdf_) {
    paper_ = system_paper(paper_problem_);
    sheets_ = std::make_unique<PclSheets>(sheet_lines(paper_), [this](const Sheet& sheet) {
      if (!pdf_) start_pdf();
      pdf_->add(sheet);
    });
  }
  return true;
}

bool PrintQueue::take(const uint8_t* data, size_t n, std::string& why) {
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
  return !page_ended || send_pages(false, why);
}

bool PrintQueue::end(std::string& why) {
  if (sheets_) sheets_->end();
  return send_pages(true, why);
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

bool PrintQueue::send_pages(bool all, std::string& why) {
  const long length = all ? spooled_ : page_end_;
  if (as_pdf_) {
    if (pdf_) {
      std::string failed;
      if (!pdf_->finish(failed) || pdf_write_failed_ || std::fflush(pdf_file_) != 0) {
        why = "the PDF for the print queue " + name_ + " cannot be made: " +
              (failed.empty() ? std::strerror(errno) : failed);
        return false;
      }
      if (!send_job(pdf_file_, std::ftell(pdf_file_), kPdf, why)) return false;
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
    if (!send_job(spool_, length, format_.c_str(), why)) return false;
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

bool PrintQueue::send_job(std::FILE* data, long length, const char* format, std::string& why) {
  IgnoreSigpipe quiet;
  bool timed_out = false;
  Http http = connect_server(&timed_out, why);
  if (!http) return false;
  const std::string uri = printer_uri(name_);
  const std::string resource = printer_resource(uri);
  const std::string title = std::string(program_invocation_short_name) + " page " + std::to_string(jobs_ + 1);
  Ipp request(ippNewRequest(IPP_OP_PRINT_JOB));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
  http_status_t status = cupsSendRequest(http.get(), request.get(), resource.c_str(), CUPS_LENGTH_VARIABLE);
  std::vector<char> chunk(kChunk);
  std::rewind(data);
  for (long left = length; status == HTTP_STATUS_CONTINUE && left > 0;) {
    const size_t want = static_cast<size_t>(std::min<long>(left, static_cast<long>(chunk.size())));
    const size_t got = std::fread(chunk.data(), 1, want, data);
    if (got == 0) {
      why = "the printer output for the print queue " + name_ + " cannot be read back: " + std::strerror(errno);
      return false;
    }
    status = cupsWriteRequestData(http.get(), chunk.data(), got);
    left -= static_cast<long>(got);
  }
  // A refusal can come before all is written: the answer says why.
  Ipp answer(cupsGetResponse(http.get(), resource.c_str()));
  if (!answer || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
    why = "the print queue " + name_ + " did not take a job: " + request_failed(timed_out);
    return false;
  }
  const int id = ippGetInteger(ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER), 0);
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
  if (jobs_ == 1) {
    line("a job (" + std::string(kind_of(format_)) + ") went to the print queue " + name_ + ": job " +
         std::to_string(first_job_));
  } else if (jobs_ > 1) {
    line(std::to_string(jobs_) + " jobs (" + kind_of(format_) + ") went to the print queue " + name_ + ": jobs " +
         std::to_string(first_job_) + " to " + std::to_string(last_job_));
  }
  if (jobs_ > 0 && !stopped_.empty())
    line("the print queue " + name_ + " is stopped (" + stopped_ + "): the jobs wait there");
  if (jobs_ > 0 && !paper_problem_.empty()) line(paper_problem_);
  jobs_ = 0;
  return r;
}

}  // namespace pc
