// The system's print server (CUPS), as libcups reaches it: CUPS_SERVER, or
// the client configuration, or the local socket. libcups is loaded at the
// first request (cups_library.h); when it cannot be, each request fails
// with why. Each call makes its own connection, and runs it on a thread of
// its own while the caller's thread keeps the clock: connecting has 5
// seconds (libcups's limit), and every answer 10 seconds from the last
// bytes the server took or the request's start, however slowly it trickles
// in. Meanwhile `wait` is called every tenth of a second (the screen is
// kept current), and its false gives up; a request given up or out of time
// has its connection shut, which ends it. A server that asks for a
// password gets none (a prompt on the program's terminal would wait for
// ever). Failures say what the user reads: what was asked, and the real
// cause.
#pragma once

#include <optional>
#include <string>

#include "platform/failure.h"
#include "platform/printer/destination.h"

namespace pc {

// The user's default queue as lp finds it: LPDEST, PRINTER, then the
// server's default (its name as they give it: outside input).
struct DefaultQueue {
  Result<std::string> name;  // or why there is none
  // Nothing listens at the server's address: no print server on the
  // machine (no socket, or a connection refused), not one that failed or
  // did not answer.
  bool no_server = false;
};
DefaultQueue default_print_queue(const KeepWaiting& wait);

// A queue's default paper as its server says it, in points: the size, and
// the margins its printer cannot mark (from its PPD's imageable area).
struct QueueMedia {
  std::string name;  // the media's name: iso_a4_210x297mm, na_letter_8.5x11in, ...
  double width = 0;
  double height = 0;
  double left = 0;
  double right = 0;
  double top = 0;
  double bottom = 0;
};

struct QueueTraits {
  const char* format = nullptr;  // the document format its jobs are sent in
  bool pdf = false;              // that format is PDF, not PCL
  std::string stopped;           // set: the queue is stopped, and its message
  std::optional<QueueMedia> media;
};
// What queue `name` takes: the printer's PCL as it is (a raw queue, or a
// printer whose device ID lists PCL among its command sets), PCL
// (application/vnd.hp-PCL among its formats), otherwise PDF; why not, when
// it cannot be used.
Result<QueueTraits> ask_print_queue(const std::string& name, const KeepWaiting& wait);

// Sends the first `length` bytes of the file `fd` to the queue as one job
// named `title`: its number, or why it did not reach the queue.
Result<int> print_job(const std::string& queue, const std::string& title, const char* format, int fd, long length,
                      const KeepWaiting& wait);

// Whether a printer that says this IEEE 1284 device ID takes PCL as it is:
// its command set (CMD: or COMMAND SET:) lists PCL, PCL 3, 4 or 5.
bool speaks_pcl(const std::string& device_id);

}  // namespace pc
