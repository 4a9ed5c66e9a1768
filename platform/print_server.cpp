/*
 * Talks IPP to the print server through libcups, with a new Connection for each call. The three
 * public calls that need the server build on it: one finds the default queue, one asks what a
 * queue accepts, one sends a job. While libcups waits on the connection it calls Connection::tick,
 * which counts towards the time limit and asks the caller's wait whether to go on. A failed
 * request becomes text through Connection::failure(), which puts a timeout or a caller's giving up
 * before libcups's own error.
 */
#include "platform/print_server.h"

#include <cups/cups.h>
#include <errno.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace pc {

namespace {

// A print server answers a local client at once; these only catch one that
// has stopped answering.
constexpr int kConnectMs = 5000;
constexpr int kAnswerSeconds = 10;
constexpr double kTick = 0.1;  // seconds between calls of the wait
// 10 seconds in steps of 0.1 make 100 ticks.
constexpr int kAnswerTicks = static_cast<int>(kAnswerSeconds / kTick);
constexpr size_t kChunk = 64 * 1024;

// ask_print_queue() hands out these pointers themselves, so a format in QueueTraits stays valid
// after the call and can be compared with kPdf by address.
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

// Falls back on errno when libcups has no text, so call it before anything else can change errno.
std::string last_error() {
  const char* s = cupsLastErrorString();
  return s && *s ? s : std::strerror(errno);
}

// A null password makes libcups drop the authentication instead of prompting.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Writing to a server that has gone gives EPIPE, not SIGPIPE.
class IgnoreSigpipe {
 public:
  // The signal's handling belongs to the whole process, so other threads are affected too while
  // this object lives. The destructor puts the earlier handling back.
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

// A connection to the server with its time limits, for one call.
class Connection {
 public:
  Connection(const KeepWaiting& wait, std::string& why) : wait_(wait) {
    cupsSetPasswordCB2(no_password, nullptr);
    // Connecting has only its own limit of 5 seconds: tick is installed once the connection
    // stands, so wait is not called during this step.
    http_.reset(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr));
    if (!http_) {
      // A local server's socket that is not there says more than libcups.
      const std::string server = server_name();
      // A server name that starts with '/' is the path of a local socket. When access() fails, it
      // leaves in errno the reason that the message gives.
      const bool no_socket = server.rfind('/', 0) == 0 && access(server.c_str(), F_OK) != 0;
      why = "the print server " + server + " cannot be reached: " + (no_socket ? std::strerror(errno) : last_error());
      return;
    }
    httpSetTimeout(http_.get(), kTick, tick, this);
  }
  // libcups holds this object's address for tick, so the object must stay where it was made.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_.get(); }
  explicit operator bool() const { return http_ != nullptr; }
  // The server has moved on: the time limit starts again.
  void progress() { ticks_ = 0; }
  // Why the last request failed.
  std::string failure() const {
    if (gave_up_) return "the program was ended before the print server " + server_name() + " answered";
    if (timed_out_)
      return "the print server " + server_name() + " did not answer within " + std::to_string(kAnswerSeconds) +
             " seconds";
    return last_error();
  }
  bool timed_out() const { return timed_out_ || gave_up_; }

 private:
  // A tenth of a second without an answer: 0 gives up the request.
  static int tick(http_t*, void* self) {
    auto* c = static_cast<Connection*>(self);
    // The count runs on from tick to tick and only progress() sets it back. The hundredth tick in
    // a row ends the request without asking wait again.
    if (++c->ticks_ >= kAnswerTicks) {
      c->timed_out_ = true;
      return 0;
    }
    // An empty wait is allowed: the request then runs until the time limit.
    if (c->wait_ && !c->wait_()) {
      c->gave_up_ = true;
      return 0;
    }
    return 1;
  }

  // Declared before http_ and so destroyed after it: SIGPIPE is still ignored while the connection
  // is closed.
  IgnoreSigpipe quiet_;
  const KeepWaiting& wait_;
  Http http_;
  int ticks_ = 0;
  bool timed_out_ = false;
  bool gave_up_ = false;
};

std::string printer_uri(const std::string& name) {
  char uri[HTTP_MAX_URI];
  // The coding escapes what a path cannot hold, so a % in the name becomes %25. The host is always
  // localhost here; which server gets the request is decided by the connection.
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

// The statuses up to this one mean success, some with attributes ignored or replaced, and count as
// accepted. cupsLastError() tells of the latest request, so this must be asked before another is
// made.
bool refused(ipp_t* answer) { return !answer || cupsLastError() > IPP_STATUS_OK_CONFLICTING; }

// A missing attribute (null) has no values and gives false. Case is ignored, as MIME types are
// compared that way.
bool has_value(ipp_attribute_t* a, const char* value) {
  for (int i = 0; a && i < ippGetCount(a); ++i) {
    const char* v = ippGetString(a, i, nullptr);
    if (v && strcasecmp(v, value) == 0) return true;
  }
  return false;
}

}  // namespace

bool good_queue_name(const std::string& name) {
  if (name.empty() || name.size() > 127) return false;
  // As unsigned char, the bytes of UTF-8 letters are above 0x7F and pass. The first test also
  // catches a zero byte, which strchr would otherwise find as the end of its list.
  for (const unsigned char c : name)
    if (c <= 0x20 || c == 0x7F || std::strchr("/#?\\'\"", c)) return false;
  return true;
}

std::string default_print_queue(const KeepWaiting& wait, std::string& why) {
  Connection server(wait, why);
  if (!server) return {};
  const char* name = cupsGetDefault2(server.get());
  if (name && *name) return name;
  // A null name can mean that no default is set or that the request was ended early; only the
  // connection knows which.
  why = server.timed_out() ? server.failure()
                           : "there is no default print queue (set LPDEST or PRINTER, or name the queue: "
                             "LPT1=cups:QUEUE)";
  return {};
}

bool ask_print_queue(const std::string& name, const KeepWaiting& wait, QueueTraits& traits, std::string& why) {
  Connection server(wait, why);
  if (!server) return false;
  Ipp request(ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printer_uri(name).c_str());
  static const char* const wanted[] = {"document-format-supported", "printer-make-and-model", "printer-state",
                                       "printer-state-message"};
  ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                static_cast<int>(std::size(wanted)), nullptr, wanted);
  // cupsDoRequest frees the request.
  Ipp answer(cupsDoRequest(server.get(), request.release(), "/"));
  if (refused(answer.get())) {
    why = "the print queue " + name + " cannot be used: " + server.failure();
    return false;
  }
  // A queue without a driver passes the bytes to the printer as they are.
  const char* model = ippGetString(ippFindAttribute(answer.get(), "printer-make-and-model", IPP_TAG_TEXT), 0, nullptr);
  // Tested before the formats, so a raw queue gets the bytes raw even if it lists PCL as well. The
  // model is null when the answer does not hold it.
  if (model && std::strcmp(model, "Local Raw Printer") == 0) {
    traits.format = kRaw;
  } else if (has_value(ippFindAttribute(answer.get(), "document-format-supported", IPP_TAG_MIMETYPE), kPcl)) {
    traits.format = kPcl;
  } else {
    traits.format = kPdf;
  }
  traits.pdf = traits.format == kPdf;
  traits.stopped.clear();
  if (ippGetInteger(ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED) {
    const char* message =
        ippGetString(ippFindAttribute(answer.get(), "printer-state-message", IPP_TAG_TEXT), 0, nullptr);
    // The word stands in for an empty message, because callers tell a stopped queue by this text
    // not being empty.
    traits.stopped = message && *message ? message : "stopped";
  }
  return true;
}

bool print_job(const std::string& queue, const std::string& title, const char* format, std::FILE* data, long length,
               const KeepWaiting& wait, int* job, std::string& why) {
  Connection server(wait, why);
  if (!server) return false;
  const std::string uri = printer_uri(queue);
  const std::string resource = printer_resource(uri);
  Ipp request(ippNewRequest(IPP_OP_PRINT_JOB));
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
  // Variable length sends the data in chunks, so no total is announced. Unlike cupsDoRequest, this
  // call leaves the request to its owner, hence get() and not release().
  http_status_t status = cupsSendRequest(server.get(), request.get(), resource.c_str(), CUPS_LENGTH_VARIABLE);
  std::vector<char> chunk(kChunk);
  std::rewind(data);
  // 100000 bytes go as 65536 and then 34464. A status other than CONTINUE ends the loop early, and
  // the answer read below gives the reason.
  for (long left = length; status == HTTP_STATUS_CONTINUE && left > 0;) {
    const size_t want = static_cast<size_t>(std::min<long>(left, static_cast<long>(chunk.size())));
    const size_t got = std::fread(chunk.data(), 1, want, data);
    if (got == 0) {
      why = "the printer output for the print queue " + queue + " cannot be read back: " + std::strerror(errno);
      return false;
    }
    // The time limit counts for each chunk, so a long job may take more than 10 seconds in all as
    // long as the server keeps reading.
    server.progress();
    status = cupsWriteRequestData(server.get(), chunk.data(), got);
    left -= static_cast<long>(got);
  }
  // A refusal can come before all is written: the answer says why.
  server.progress();
  Ipp answer(cupsGetResponse(server.get(), resource.c_str()));
  if (refused(answer.get())) {
    why = "the print queue " + queue + " did not take a job: " + server.failure();
    return false;
  }
  *job = ippGetInteger(ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER), 0);
  return true;
}

}  // namespace pc
