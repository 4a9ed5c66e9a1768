// The first parallel printer, LPT1, as a Linux user reaches it: a device
// (/dev/lp0, /dev/usb/lp0), a file appended to, "|command" taking the raw
// bytes on its standard input (run with /bin/sh -c, see print_command.h),
// or "cups:QUEUE", a queue of the print server ("cups:" alone: the user's
// default queue), which gets a job per page (print_queue.h).
//
// Bytes are held until a form feed ends a page, until flush() (the terminal
// machine calls it before every key wait) or until finish(); a page is never
// held back while the program waits for the operator. Bytes come one at a
// time or in runs; either way the destination gets the same batches.
//
// Nothing is lost without a word: when the destination cannot be opened or
// written, or a command fails, the output goes to LPT1.PCL in the user's home
// directory instead (for a command: all of the output, since what sat in the
// pipe is gone with it), and finish() says what happened and where the pages
// are; a page that only partly reached its destination, or not at all
// because the program was ended, is named. The text is for the user once the
// terminal is back; whatever finish() has not handed out, the destructor
// writes on stderr.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print_command.h"

namespace pc {

// LPT1.PCL in $HOME (or the password database's home directory); empty when
// there is no home directory.
std::string home_printer_file();
// Where LPT1 leads when it is not set: /dev/lp0 when it is there and
// writable, otherwise the home directory's LPT1.PCL. Never the current
// directory: the heading printer scans it. The port, when it first prints
// there, asks the print server for a default queue and prints on that
// instead when there is one.
std::string default_printer_destination();

class PrintQueue;

class PrinterPort {
 public:
  // lpt1: the LPT1 setting; unset: default_printer_destination().
  explicit PrinterPort(std::optional<std::string> lpt1);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  uint8_t status();     // BIOS int 17h function 02h
  // A parallel port whose busy line is read: the program polls status()
  // before every byte it sends. Every other destination takes runs whole.
  bool has_busy_line();
  void put(uint8_t c) { put_run(&c, 1); }  // function 00h: buffered, sent at each form feed
  void put_run(const uint8_t* bytes, size_t n);
  void flush();         // before a key wait and at the end
  // The page being printed is the named document's, for what is said of it.
  void name_page(std::string_view document);
  // Called while the destination takes no more for now (a print command
  // that does not keep up), at least every tenth of a second; answering
  // false gives up the page being sent: the program is ending.
  void on_wait(std::function<bool()> wait) { wait_ = std::move(wait); }
  // The program is ended by a signal: what is pending is not sent, nor
  // anything more, and the page it belongs to is named with why.
  void abandon(const std::string& why);
  // Sends what is pending, closes the destination (a command gets the end of
  // its input and is waited for, with a word on stderr when that takes a
  // while) and returns what the user should be told: where the pages went
  // ("LPT1: 6 pages to ~/pages.pcl"), a problem and where they are instead,
  // a cut page, a command's own output, or where the default file is;
  // empty when nothing was printed and there is nothing to say. Printing may go on
  // afterwards; it opens the destination again.
  std::string finish();

  const std::string& destination() const { return destination_; }

 private:
  enum class State { Closed, Open, Failed };

  bool is_command() const { return destination_.size() > 0 && destination_[0] == '|'; }
  std::string command_text() const { return destination_.substr(1); }
  std::string where() const;
  void open_destination();
  void start_command();
  void end_command();
  void open_queue();
  void end_queue();
  void queue_failed(const std::string& why);
  bool keep_waiting();
  void deliver(const uint8_t* bytes, size_t n);
  void page_done(const uint8_t* bytes, size_t n);
  void note_page(const std::string& what);
  void say_waiting();
  std::string job_name() const;
  void fail_over(const std::string& why);
  void keep_in_fallback(const uint8_t* bytes, size_t n);
  void keep_sent_in_fallback();
  std::string pages_line();
  std::string report();

  std::string destination_;      // a path, "|command" or "cups:QUEUE"
  bool default_file_ = false;    // LPT1 unset and no /dev/lp0: the user is told where the pages are
  std::string fallback_;         // LPT1.PCL at home, unless that is the destination
  bool ask_server_ = false;      // LPT1 unset and no /dev/lp0: a default queue, if any, comes first
  std::string server_unused_;    // why the print server gave no default queue
  std::unique_ptr<PrintQueue> queue_;

  State state_ = State::Closed;
  int fd_ = -1;
  bool has_status_ = false;  // a parallel port that answers LPGETSTATUS
  std::unique_ptr<PrintCommand> command_;
  std::string command_broken_;  // why the command's pipe failed; it is waited for at the end
  std::function<bool()> wait_;
  bool finishing_ = false;
  bool waiting_said_ = false;

  std::unique_ptr<uint8_t[]> pending_;
  size_t pending_size_ = 0;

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
  std::vector<std::string> page_notes_;
  std::string command_said_;
  std::string queue_said_;  // the jobs a queue took
  size_t delivered_ = 0;
  size_t kept_ = 0;  // bytes appended to the fallback file
  size_t lost_ = 0;
  std::string fallback_problem_;  // set: the fallback file cannot be used
  size_t unkept_ = 0;             // bytes a failed command was sent that were not kept
  std::string unkept_problem_;
  bool problem_told_ = false;
};

}  // namespace pc
