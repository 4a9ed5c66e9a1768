// The system's print server (CUPS), as libcups reaches it: CUPS_SERVER, or
// the client configuration, or the local socket. Each call makes its own
// connection, and runs it on a thread of its own while the caller's thread
// keeps the clock: connecting has 5 seconds (libcups's limit), and every
// answer 10 seconds from the last bytes the server took or the request's
// start, however slowly it trickles in. Meanwhile `wait` is called every
// tenth of a second (the screen is kept current), and its false gives up;
// a request given up or out of time has its connection shut, which ends it.
// A server that asks for a password gets none (a prompt on the program's
// terminal would wait for ever). Failures come back as the text the user
// reads: what was asked, and the real cause.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace pc {

using KeepWaiting = std::function<bool()>;

// A queue's name as the server allows it: up to 127 bytes, none of them a
// control, a space or / # ? \ ' ". Names from LPT1 and the environment are
// checked before they go into a request.
bool good_queue_name(const std::string& name);

// The user's default queue as lp finds it (LPDEST, PRINTER, then the
// server's default), or empty, with why. `no_server` is set when nothing
// listens at the server's address (no print server on the machine: no
// socket, or a connection refused), not when a server failed or did not
// answer.
std::string default_print_queue(const KeepWaiting& wait, std::string& why, bool& no_server);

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
// (application/vnd.hp-PCL among its formats), otherwise PDF. False, with
// why, when it cannot be used.
bool ask_print_queue(const std::string& name, const KeepWaiting& wait, QueueTraits& traits, std::string& why);

// Sends the first `length` bytes of the file `fd` to the queue as one job
// named `title`; its number in *job. False, with why, when the job did not
// reach the queue.
bool print_job(const std::string& queue, const std::string& title, const char* format, int fd, long length,
               const KeepWaiting& wait, int* job, std::string& why);

// Whether a printer that says this IEEE 1284 device ID takes PCL as it is:
// its command set (CMD: or COMMAND SET:) lists PCL, PCL 3, 4 or 5.
bool speaks_pcl(const std::string& device_id);

}  // namespace pc
