#include "platform/printer/print_server.h"

#include <errno.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/printer/cups_library.h"
#include "platform/quiet_thread.h"
#include "platform/sigpipe.h"

namespace pc {

namespace {

using Clock = std::chrono::steady_clock;

// A print server answers a local client at once; these only catch one that
// has stopped answering.
constexpr int kConnectMs = 5000;
constexpr int kAnswerSeconds = 10;
constexpr auto kTick = std::chrono::milliseconds(100);  // between calls of the wait
constexpr double kTickSeconds = 0.1;
constexpr size_t kChunk = 64 * 1024;

constexpr const char* kRaw = "application/vnd.cups-raw";
constexpr const char* kPcl = "application/vnd.hp-PCL";
constexpr const char* kPdf = "application/pdf";
// The command sets of a device ID that print PCL as it is sent.
constexpr const char* kPclCommandSets[] = {"PCL", "PCL3", "PCL4", "PCL5", "PCL5E", "PCL5C"};

struct CloseHttp {
  const Cups* cups;
  void operator()(http_t* h) const { cups->httpClose(h); }
};
using Http = std::unique_ptr<http_t, CloseHttp>;
struct DeleteIpp {
  const Cups* cups;
  void operator()(ipp_t* p) const { cups->ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, DeleteIpp>;

const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// Why nothing answers at the server's address (libcups says "Host is down"
// for every failure to connect): what connecting to it says, given a
// second at most; no error when it answers, or is only slow to.
struct Unreachable {
  int error = 0;    // errno
  std::string why;  // in words
};

Unreachable unreachable(int e) { return {e, e == 0 ? "" : errno_text(e)}; }

Unreachable connect_error(const std::string& server, int port) {
  if (server.rfind('/', 0) == 0) {
    sockaddr_un addr{};
    if (server.size() >= sizeof addr.sun_path) return unreachable(ENAMETOOLONG);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, server.c_str(), server.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return unreachable(errno);
    const int r = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int e = r == 0 ? 0 : errno;
    ::close(fd);
    return unreachable(e);
  }
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int r = getaddrinfo(server.c_str(), std::to_string(port).c_str(), &hints, &found); r != 0 || !found)
    return {EHOSTUNREACH, r == 0 ? "it has no address" : gai_strerror(r)};
  int e = 0;
  for (const addrinfo* a = found; a; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      e = errno;
      continue;
    }
    e = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (e == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      socklen_t len = sizeof e;
      e = poll(&p, 1, 1000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) == 0 ? e : 0;
    }
    ::close(fd);
    if (e == 0) break;
  }
  freeaddrinfo(found);
  return unreachable(e);
}

// One call's connection to the server. Its requests run on a thread of
// their own (talk()); this thread keeps the clock and the wait meanwhile,
// and shuts the connection when the time is up or the wait gives up. libcups
// keeps its errors per thread: the talking thread notes them.
class Exchange {
 public:
  // Writing to a server that has gone gives EPIPE, not SIGPIPE.
  Exchange(const Cups& cups, const KeepWaiting& wait) : cups_(cups), wait_(wait), http_(nullptr, {&cups}) {
    ignore_sigpipe();
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Runs talk() to its end.
  void run(const std::function<void()>& talk) {
    {
      std::lock_guard<std::mutex> lock(m_);
      deadline_ = Clock::now() + std::chrono::seconds(kAnswerSeconds);
    }
    // Signals are the program's: they reach this thread, not the talking one.
    std::thread talker = quiet_thread([this, &talk] {
      talk();
      std::lock_guard<std::mutex> lock(m_);
      done_ = true;
      done_cv_.notify_all();
    });
    try {
      keep_watch();
    } catch (...) {
      stop();
      talker.join();
      throw;
    }
    talker.join();
  }

  // On the talking thread: the connection, or why there is none.
  Result<http_t*> connect() {
    cups_.cupsSetPasswordCB2(no_password, nullptr);
    http_t* h = cups_.httpConnect2(cups_.cupsServer(), cups_.ippPort(), nullptr, AF_UNSPEC, cups_.cupsEncryption(), 1,
                                   kConnectMs, &cancel_);
    if (!h) {
      if (ended()) return failure();
      const int e = errno;
      const std::string server = server_name();
      const char* said = cups_.cupsLastErrorString();
      std::string cause = said && *said ? said : errno_text(e);
      if (const Unreachable there = connect_error(server, cups_.ippPort()); there.error != 0) {
        cause = there.why;
        nothing_there_ = there.error == ENOENT || there.error == ECONNREFUSED;
      } else if (server.rfind('/', 0) == 0) {
        cause = "it took the connection and then closed it";
      }
      return Failure{"the print server " + server + " cannot be reached", cause};
    }
    std::lock_guard<std::mutex> lock(m_);
    http_.reset(h);
    if (stopping_) ::shutdown(cups_.httpGetFd(h), SHUT_RDWR);
    cups_.httpSetTimeout(
        h, kTickSeconds, [](http_t*, void* self) { return static_cast<Exchange*>(self)->stopping_ ? 0 : 1; }, this);
    return h;
  }
  // The server has taken more: its answer's time starts again.
  void progress() {
    std::lock_guard<std::mutex> lock(m_);
    deadline_ = Clock::now() + std::chrono::seconds(kAnswerSeconds);
  }
  // Why the last request on the connection failed, on the talking thread.
  std::string cause() const {
    if (gave_up_) return "the program was ended before the print server " + server_name() + " answered";
    if (timed_out_)
      return "the print server " + server_name() + " did not answer within " + std::to_string(kAnswerSeconds) +
             " seconds";
    const http_status_t status = http_ ? cups_.httpGetStatus(http_.get()) : HTTP_STATUS_ERROR;
    const ipp_status_t ipp = cups_.cupsLastError();
    const char* said = cups_.cupsLastErrorString();
    const char* type = http_ ? cups_.httpGetField(http_.get(), HTTP_FIELD_CONTENT_TYPE) : nullptr;
    if (type && *type && strncasecmp(type, "application/ipp", 15) != 0)
      return "the print server " + server_name() + " gave an answer that is not IPP (" + type + ")";
    if (status != HTTP_STATUS_OK && status != HTTP_STATUS_ERROR && status != HTTP_STATUS_CONTINUE)
      return "the print server " + server_name() + " answered HTTP " + std::to_string(status) + " (" +
             cups_.httpStatus(status) + ")";
    // libcups says strerror(0), or an errno left from before, for a
    // connection that ended without an answer.
    if (ipp >= IPP_STATUS_ERROR_INTERNAL && status == HTTP_STATUS_ERROR)
      return "the print server " + server_name() + " closed the connection without an answer";
    return said && *said ? said : cups_.ippErrorString(ipp);
  }
  // The request `what` failed ("the print queue RAW cannot be used").
  Failure failed(std::string what) const { return {std::move(what), cause()}; }
  // The connection's own failure: a program that gave up, a server out of
  // time.
  Failure failure() const { return {cause(), {}}; }
  // Whether the last request was refused or had no answer.
  bool refused(ipp_t* answer) const { return !answer || cups_.cupsLastError() > IPP_STATUS_OK_CONFLICTING; }
  const Cups& cups() const { return cups_; }
  std::string server_name() const { return cups_.cupsServer(); }
  bool ended() const { return timed_out_ || gave_up_; }
  bool nothing_there() const { return nothing_there_; }

 private:
  void keep_watch() {
    std::unique_lock<std::mutex> lock(m_);
    while (!done_) {
      done_cv_.wait_for(lock, kTick);
      if (done_ || stopping_) continue;
      if (Clock::now() >= deadline_) {
        timed_out_ = true;
      } else {
        lock.unlock();
        const bool go_on = !wait_ || wait_();
        lock.lock();
        if (!go_on) gave_up_ = true;
      }
      if (timed_out_ || gave_up_) stop_locked();
    }
  }
  void stop() {
    std::lock_guard<std::mutex> lock(m_);
    if (!timed_out_) gave_up_ = true;
    stop_locked();
  }
  // The request ends: connecting gives up, a read or write fails.
  void stop_locked() {
    stopping_ = true;
    cancel_ = 1;
    if (http_) ::shutdown(cups_.httpGetFd(http_.get()), SHUT_RDWR);
  }

  const Cups& cups_;
  const KeepWaiting& wait_;
  std::mutex m_;
  std::condition_variable done_cv_;
  bool done_ = false;
  Clock::time_point deadline_;
  Http http_;
  std::atomic<bool> stopping_{false};
  int cancel_ = 0;  // libcups's connect looks at it every quarter second
  // Set here, read on the talking thread.
  std::atomic<bool> timed_out_{false};
  std::atomic<bool> gave_up_{false};
  bool nothing_there_ = false;  // the talking thread's
};


std::string printer_uri(const Cups& cups, const std::string& name) {
  char uri[HTTP_MAX_URI];
  cups.httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cups.ippPort(),
                        "/printers/%s", name.c_str());
  return uri;
}

// The URI's path, as the request line carries it (encoded).
std::string printer_resource(const Cups& cups, const std::string& uri) {
  char scheme[32], user[256], host[256], resource[HTTP_MAX_URI];
  int port = 0;
  cups.httpSeparateURI(HTTP_URI_CODING_NONE, uri.c_str(), scheme, sizeof scheme, user, sizeof user, host, sizeof host,
                       &port, resource, sizeof resource);
  return resource;
}

bool has_value(const Cups& cups, ipp_attribute_t* a, const char* value) {
  for (int i = 0; a && i < cups.ippGetCount(a); ++i) {
    const char* v = cups.ippGetString(a, i, nullptr);
    if (v && strcasecmp(v, value) == 0) return true;
  }
  return false;
}

// Hundredths of a millimetre, as IPP gives media, in points.
double points(int hundredths_mm) { return hundredths_mm * 72.0 / 2540.0; }

std::optional<QueueMedia> default_media(const Cups& cups, ipp_t* answer) {
  ipp_t* col =
      cups.ippGetCollection(cups.ippFindAttribute(answer, "media-col-default", IPP_TAG_BEGIN_COLLECTION), 0);
  ipp_t* size =
      col ? cups.ippGetCollection(cups.ippFindAttribute(col, "media-size", IPP_TAG_BEGIN_COLLECTION), 0) : nullptr;
  if (!size) return std::nullopt;
  const auto value = [&cups](ipp_t* c, const char* name) {
    ipp_attribute_t* a = cups.ippFindAttribute(c, name, IPP_TAG_INTEGER);
    return a ? cups.ippGetInteger(a, 0) : -1;
  };
  QueueMedia m;
  const int x = value(size, "x-dimension"), y = value(size, "y-dimension");
  if (x <= 0 || y <= 0) return std::nullopt;
  m.width = points(x);
  m.height = points(y);
  const int margins[] = {value(col, "media-left-margin"), value(col, "media-right-margin"),
                         value(col, "media-top-margin"), value(col, "media-bottom-margin")};
  double* sides[] = {&m.left, &m.right, &m.top, &m.bottom};
  for (int i = 0; i < 4; ++i) *sides[i] = margins[i] > 0 ? points(margins[i]) : 0;
  const char* name = cups.ippGetString(cups.ippFindAttribute(answer, "media-default", IPP_TAG_ZERO), 0, nullptr);
  m.name = name ? name : "";
  return m;
}

// What the queue's attributes say it takes.
QueueTraits traits_of(const Cups& cups, ipp_t* answer) {
  ipp_attribute_t* formats = cups.ippFindAttribute(answer, "document-format-supported", IPP_TAG_MIMETYPE);
  const char* model =
      cups.ippGetString(cups.ippFindAttribute(answer, "printer-make-and-model", IPP_TAG_TEXT), 0, nullptr);
  const char* device_id =
      cups.ippGetString(cups.ippFindAttribute(answer, "printer-device-id", IPP_TAG_TEXT), 0, nullptr);
  QueueTraits traits;
  // A queue without a driver passes the bytes to the printer as they are;
  // so does one whose printer speaks PCL: it prints the page as the
  // program made it, in its own font, as on LPT1.
  if (model && std::strcmp(model, "Local Raw Printer") == 0) {
    traits.format = kRaw;
  } else if (has_value(cups, formats, kPcl)) {
    traits.format = kPcl;
  } else if (device_id && speaks_pcl(device_id) && has_value(cups, formats, kRaw)) {
    traits.format = kRaw;
  } else {
    traits.format = kPdf;
  }
  traits.pdf = traits.format == kPdf;
  if (cups.ippGetInteger(cups.ippFindAttribute(answer, "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED) {
    const char* message =
        cups.ippGetString(cups.ippFindAttribute(answer, "printer-state-message", IPP_TAG_TEXT), 0, nullptr);
    traits.stopped = message && *message ? message : "stopped";
  }
  traits.media = default_media(cups, answer);
  return traits;
}

// Runs talk(exchange) to its end on a connection of its own; the answer
// is what talk gives, or why there was none. Nothing is asked when
// libcups cannot be loaded.
template <class T, class Talk>
Result<T> exchange(const KeepWaiting& wait, Talk talk) {
  const Result<const Cups*> cups = cups_library();
  if (!cups) return cups.failure();
  Exchange server(**cups, wait);
  std::optional<Result<T>> answer;
  server.run([&] { answer.emplace(talk(server)); });
  return answer ? std::move(*answer) : Result<T>(server.failure());
}

}  // namespace

bool speaks_pcl(const std::string& device_id) {
  for (size_t at = 0; at < device_id.size();) {
    const size_t end = std::min(device_id.find(';', at), device_id.size());
    const std::string field = device_id.substr(at, end - at);
    at = end + 1;
    const size_t colon = field.find(':');
    if (colon == std::string::npos) continue;
    std::string key = field.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    if (strcasecmp(key.c_str(), "CMD") != 0 && strcasecmp(key.c_str(), "COMMAND SET") != 0) continue;
    const std::string sets = field.substr(colon + 1);
    for (size_t s = 0; s <= sets.size();) {
      const size_t e = std::min(sets.find(',', s), sets.size());
      std::string set = sets.substr(s, e - s);
      set.erase(0, set.find_first_not_of(' '));
      set.erase(set.find_last_not_of(' ') + 1);
      for (const char* pcl : kPclCommandSets)
        if (strcasecmp(set.c_str(), pcl) == 0) return true;
      s = e + 1;
    }
  }
  return false;
}

DefaultQueue default_print_queue(const KeepWaiting& wait) {
  bool no_server = false;
  Result<std::string> name = exchange<std::string>(wait, [&no_server](Exchange& server) -> Result<std::string> {
    const Result<http_t*> http = server.connect();
    if (!http) {
      no_server = server.nothing_there();
      return http.failure();
    }
    const Cups& cups = server.cups();
    const char* found = cups.cupsGetDefault2(*http);
    if (found && *found) return std::string(found);
    if (server.ended() ||
        (cups.cupsLastError() > IPP_STATUS_OK_CONFLICTING && cups.cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND))
      return server.failed("the default print queue could not be looked up");
    return Failure{"there is no default print queue (set LPDEST or PRINTER, or name the queue: LPT1=cups:QUEUE)", {}};
  });
  return {std::move(name), no_server};
}

Result<QueueTraits> ask_print_queue(const std::string& name, const KeepWaiting& wait) {
  return exchange<QueueTraits>(wait, [&name](Exchange& server) -> Result<QueueTraits> {
    const Result<http_t*> http = server.connect();
    if (!http) return http.failure();
    const Cups& cups = server.cups();
    Ipp request(cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES), {&cups});
    cups.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                      printer_uri(cups, name).c_str());
    static const char* const wanted[] = {"document-format-supported", "printer-make-and-model", "printer-state",
                                         "printer-state-message",     "printer-device-id",      "media-col-default",
                                         "media-default"};
    cups.ippAddStrings(request.get(), IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                       static_cast<int>(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest frees the request.
    const Ipp answer(cups.cupsDoRequest(*http, request.release(), "/"), {&cups});
    if (server.refused(answer.get())) return server.failed("the print queue " + name + " cannot be used");
    return traits_of(cups, answer.get());
  });
}

Result<int> print_job(const std::string& queue, const std::string& title, const char* format, int fd, long length,
                      const KeepWaiting& wait) {
  return exchange<int>(wait, [&](Exchange& server) -> Result<int> {
    const Result<http_t*> http = server.connect();
    if (!http) return http.failure();
    const Cups& cups = server.cups();
    const std::string uri = printer_uri(cups, queue);
    const std::string resource = printer_resource(cups, uri);
    Ipp request(cups.ippNewRequest(IPP_OP_PRINT_JOB), {&cups});
    cups.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    cups.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                      cups.cupsUser());
    cups.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
    cups.ippAddString(request.get(), IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format);
    http_status_t status = cups.cupsSendRequest(*http, request.get(), resource.c_str(), CUPS_LENGTH_VARIABLE);
    std::vector<char> chunk(kChunk);
    for (long done = 0; status == HTTP_STATUS_CONTINUE && done < length;) {
      const size_t want = static_cast<size_t>(std::min<long>(length - done, static_cast<long>(chunk.size())));
      const ssize_t got = pread(fd, chunk.data(), want, done);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        return Failure{"the printer output for the print queue " + queue + " cannot be read back",
                       got < 0 ? errno_text(errno) : "it is shorter than was written"};
      }
      server.progress();
      status = cups.cupsWriteRequestData(*http, chunk.data(), static_cast<size_t>(got));
      done += got;
    }
    // A refusal can come before all is written: the answer says why.
    server.progress();
    const Ipp answer(cups.cupsGetResponse(*http, resource.c_str()), {&cups});
    if (server.refused(answer.get())) return server.failed("the print queue " + queue + " did not take a job");
    return cups.ippGetInteger(cups.ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER), 0);
  });
}

}  // namespace pc
