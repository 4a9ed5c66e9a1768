// One kind of destination for LPT1's pages, as the printer port
// (platform/printer_port.h) drives it. Each kind is a unit of its own in
// this folder: a device or a file (file_destination.h), a print command
// (command_destination.h), a queue of the print server
// (queue_destination.h). The port opens one at the first page, hands it
// the printer bytes in batches (cut after each form feed, before each key
// wait and where the bytes sent reach a multiple of 256 KB), and ends it
// when the program has done printing; what it cannot take, the port files
// in the fallback file, and it says at the end where the pages went.
//
// A new kind: its Kind and its text in platform/settings.h, a class here
// with this surface, and its case in make_destination().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/settings.h"

namespace pc {

// Called while a destination takes no more for now (a full pipe, a print
// server that has not answered), at least every tenth of a second; false:
// give up, the program is ending.
using KeepWaiting = std::function<bool()>;

// What became of a batch.
struct Taken {
  size_t reached = 0;    // its bytes that reached the destination
  bool stopped = false;  // the wait gave up: the rest is neither sent nor filed
  Done done;             // a failure: the destination takes nothing more
  // With a failure: what reached it of the page stays there (a device, a
  // file), so the page is cut; otherwise give_back() has the whole page.
  bool page_cut = false;
};

// Takes bytes for the fallback file, a run at a time.
using Keep = std::function<void(const uint8_t* bytes, size_t n)>;

// Bytes a destination was given and cannot give back, and why.
struct Unkept {
  size_t bytes = 0;
  std::string why;
};

class Destination {
 public:
  virtual ~Destination() = default;

  // How the user is told of it: "/dev/usb/lp0", "the command `lp`", "the
  // print queue RAW".
  virtual std::string name() const = 0;
  // What the program waits for when it takes no more for now.
  virtual std::string waiting_for() const { return name() + " to take the printer output"; }

  // Makes it ready for pages: done, or why it cannot be used.
  virtual Done open(const KeepWaiting& wait) = 0;
  // A parallel port whose busy line is read: the program polls status()
  // before every byte it sends. Every other destination takes batches
  // whole and is always ready.
  virtual bool has_busy_line() const { return false; }
  virtual uint8_t status();
  // Takes a batch of printer bytes; a print queue names the job they end
  // `title`.
  virtual Taken take(const uint8_t* bytes, size_t n, const std::string& title, const KeepWaiting& wait) = 0;
  // The end of the printing: what it holds goes out (a queue's last job
  // named `title`), and it is closed: done, or what went wrong. Also after
  // a failure: a command is still waited for, and its failure then says
  // how it ended too; the others have nothing more to say.
  virtual Done end(const std::string& title, const KeepWaiting& wait) = 0;
  // After a failure: hands to `keep` every byte it was given that it
  // cannot vouch for, and holds none afterwards.
  virtual Unkept give_back(const Keep& keep) = 0;
  // What only it can tell the user at the end, a message a line (a queue's
  // jobs, a command's own output); each said once.
  virtual std::vector<std::string> report() { return {}; }
  // Whether report() says how many pages went where (a queue: by its
  // jobs), instead of the port's line of the pages it passed on.
  virtual bool counts_pages() const { return false; }
};

// The unit for a destination LPT1 leads to: a device, a file, a command or
// a named queue (choose_destination() has decided the others).
std::unique_ptr<Destination> make_destination(const PrinterDestination& to);

}  // namespace pc
