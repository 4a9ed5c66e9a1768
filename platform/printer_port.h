// The first parallel printer, LPT1, as a Linux user reaches it: a device
// (/dev/lp0, /dev/usb/lp0), a file appended to, "|command" taking the raw
// bytes on its standard input (run with /bin/sh -c), or "cups:QUEUE", a
// queue of the print server ("cups:" alone: the user's default queue),
// which gets a job per page (platform/print_queue.h).
//
// Bytes are held until a form feed ends a page, until flush() (the terminal
// machine calls it before every key wait) or until finish(); a page is never
// held back while the program waits for the operator.
//
// Nothing is lost without a word: when the destination cannot be opened or
// written, or a command fails, the output goes to LPT1.PCL in the user's home
// directory instead (for a command: all of the output, since what sat in the
// pipe is gone with it), and finish() says what happened and where the pages
// are. The text is for the user once the terminal is back; whatever finish()
// has not handed out, the destructor writes on stderr.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
  void put(uint8_t c);  // function 00h: buffered, sent at each form feed
  void flush();         // before a key wait and at the end
  // Sends what is pending, closes the destination (a command gets the end of
  // its input and is waited for) and returns what the user should be told:
  // a problem and where the pages went, a command's own output, or where the
  // default file is; empty when there is nothing to say. Printing may go on
  // afterwards; it opens the destination again.
  std::string finish();

  const std::string& destination() const { return destination_; }

 private:
  enum class State { Closed, Open, Failed };

  bool is_command() const { return destination_.size() > 0 && destination_[0] == '|'; }
  void open_destination();
  void open_queue();
  void end_queue();
  void queue_failed(const std::string& why);
  void start_command();
  std::string end_command();
  void deliver(const std::vector<uint8_t>& bytes);
  void fail_over(const std::string& why);
  void keep_in_fallback(const std::vector<uint8_t>& bytes);
  std::string report();

  std::string destination_;      // a path, "|command" or "cups:QUEUE"
  bool default_file_ = false;    // LPT1 unset and no /dev/lp0: the user is told where the pages are
  std::string fallback_;         // LPT1.PCL at home, unless that is the destination
  bool ask_server_ = false;      // LPT1 unset and no /dev/lp0: a default queue, if any, comes first
  std::unique_ptr<PrintQueue> queue_;

  State state_ = State::Closed;
  int fd_ = -1;
  bool has_status_ = false;  // a parallel port that answers LPGETSTATUS
  pid_t command_pid_ = -1;
  std::FILE* command_output_ = nullptr;  // the command's stdout and stderr
  std::vector<uint8_t> sent_to_command_;  // kept until the command has succeeded

  std::vector<uint8_t> pending_;

  // What finish() reports.
  std::string problem_;  // why the destination was given up
  std::string command_said_;
  std::string queue_said_;  // the jobs a queue took
  size_t delivered_ = 0;
  size_t kept_ = 0;  // bytes appended to the fallback file
  size_t lost_ = 0;
  std::string fallback_problem_;  // set: the fallback file cannot be used
  bool problem_told_ = false;
};

}  // namespace pc
