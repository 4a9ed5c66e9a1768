// The first parallel printer, LPT1, as a Linux user reaches it: where the
// LPT1 setting leads (settings.h), decided at the first page
// (platform/printer/choose.h), each kind of destination a unit of its own
// behind this port (platform/printer/destination.h). What all kinds share
// is here: the batches, the page being printed, the fallback file and what
// the user is told at the end.
//
// Bytes are held until a form feed ends a page, until flush() (the terminal
// machine calls it before every key wait) or until finish(); a page is never
// held back while the program waits for the operator. Bytes come one at a
// time or in runs; either way the destination gets the same batches.
//
// Nothing is lost without a word: when the destination cannot be opened or
// written, or a command or a queue fails, what it did not take goes to
// LPT1.PCL in the user's home directory instead, and finish() says what
// happened and where the pages are; a page that only partly reached its
// destination, or not at all because the program was ended, is named. The
// text is for the user once the terminal is back; whatever finish() has
// not handed out, the destructor writes on stderr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/settings.h"

namespace pc {

class Destination;
struct ChosenDestination;

class PrinterPort {
 public:
  // lpt1: what the LPT1 setting says.
  explicit PrinterPort(Result<PrinterDestination> lpt1);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  uint8_t status();  // BIOS int 17h function 02h
  // A parallel port whose busy line is read: the program polls status()
  // before every byte it sends. Every other destination takes runs whole.
  bool has_busy_line();
  void put(uint8_t c) { put_run(&c, 1); }  // function 00h: buffered, sent at each form feed
  void put_run(const uint8_t* bytes, size_t n);
  // Room for the next run in place, at least `want` bytes (at most
  // kMostRoomBeyond beyond what a batch still takes): put_gathered(n) puts
  // the first n bytes made there as put_run() would put them, in the same
  // batches, without a copy.
  std::span<uint8_t> room(size_t want);
  void put_gathered(size_t n);
  static constexpr size_t kMostRoomBeyond = 4096;
  void flush();  // before a key wait and at the end
  // The page being printed is the named document's, for what is said of it.
  void name_page(std::string_view document);
  // Called while the destination takes no more for now (a print command
  // that does not keep up, a print server that has not answered), at
  // least every tenth of a second; answering false gives up the page
  // being sent: the program is ending.
  void on_wait(std::function<bool()> wait) { wait_ = std::move(wait); }
  // The program is ended by a signal: what is pending is not sent, nor
  // anything more, and the page it belongs to is named with why.
  void abandon(const std::string& why);
  // Sends what is pending, ends the destination (a command gets the end of
  // its input and is waited for, with a word on stderr when that takes a
  // while; a queue gets its last job) and returns what the user should be
  // told, a line each: where the pages went ("LPT1: 6 pages to
  // ~/pages.pcl"), a problem and where they are instead, a cut page, a
  // command's own output, or where the default file is; empty when nothing
  // was printed and there is nothing to say. Printing may go on
  // afterwards; it opens the destination again.
  std::string finish();

 private:
  enum class State { Closed, Open, Failed };

  void open_destination();
  void choose();
  bool keep_waiting();
  void deliver(const uint8_t* bytes, size_t n);
  void page_done(const uint8_t* bytes, size_t n);
  void note_page(const std::string& what);
  void say_waiting();
  std::string job_name() const;
  void fail_over(const Failure& why);
  void end_destination();
  void keep_in_fallback(const uint8_t* bytes, size_t n);
  std::string pages_line();
  std::string report();

  Result<PrinterDestination> setting_;
  std::unique_ptr<ChosenDestination> chosen_;  // once decided
  std::string fallback_;                       // LPT1.PCL at home, unless that is the destination
  std::unique_ptr<Destination> destination_;
  std::string name_;  // the destination's, as the user is told of it

  State state_ = State::Closed;
  std::function<bool()> wait_;
  bool finishing_ = false;
  bool waiting_said_ = false;

  std::unique_ptr<uint8_t[]> pending_;
  size_t pending_size_ = 0;
  size_t sent_ = 0;  // bytes flushed since the destination was last ended
  size_t batch_bound() const;
  // How much of a run the pending batch takes, and whether the batch ends
  // with it.
  struct BatchTake {
    size_t bytes;
    bool ends;
  };
  BatchTake batch_take(const uint8_t* bytes, size_t n) const;

  // The page the next byte belongs to: its number from 1, its document and
  // how many of its bytes reached the destination.
  size_t page_ = 1;
  std::string page_document_;
  size_t page_reached_ = 0;
  // The document a print queue's job is named for, and its page.
  std::string job_document_;
  size_t job_document_page_ = 1;
  bool given_up_ = false;  // a page was given up or abandoned: nothing more is sent
  size_t pages_told_ = 0;  // the pages the end has said where they went

  // What finish() reports.
  std::string problem_;  // why the destination was given up
  bool problem_told_ = false;
  std::vector<std::string> page_notes_;
  std::vector<std::string> destination_said_;
  bool destination_counts_ = false;  // its own words say where the pages went
  size_t delivered_ = 0;
  size_t kept_ = 0;  // bytes appended to the fallback file
  size_t lost_ = 0;
  std::string fallback_problem_;  // set: the fallback file cannot be used
  size_t unkept_ = 0;             // bytes a failed destination was given that were not kept
  std::string unkept_problem_;
};

}  // namespace pc
