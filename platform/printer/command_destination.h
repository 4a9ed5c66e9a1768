// A print command, LPT1="|command": /bin/sh -c command with the printer
// output on its standard input.
//
// It runs in a process group of its own, so that the terminal's signals
// (Ctrl-C) reach the program alone: pages already handed over are printed
// even when the program is interrupted. Its own output (such as lp's request
// id) would land on the program's screen; it is kept for the end. What it is
// sent is kept in a scratch file, unlinked at once, until it has ended well:
// a command that fails takes its pages with it, and they are given back
// whole. The bytes are written once, into the scratch file, and moved from
// there into the pipe by the kernel; on a disk, the scratch file is given
// its blocks a few MB ahead, and gives them back before its bytes are.
//
// A command has failed when it ends badly, and also when its input was
// closed (it ended, or closed it) with bytes sent to it still unread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/printer/destination.h"

namespace pc {

class CommandDestination : public Destination {
 public:
  explicit CommandDestination(std::string command) : command_(std::move(command)) {}
  ~CommandDestination() override;

  std::string name() const override { return "the command `" + command_ + "`"; }
  std::string waiting_for() const override { return "the print command `" + command_ + "`"; }
  // Starts it.
  Done open(const KeepWaiting& wait) override;
  // Sends the bytes to it, keeping a copy; `wait` while its pipe is full.
  Taken take(const uint8_t* bytes, size_t n, const std::string& title, const KeepWaiting& wait) override;
  // Waits until it has read all it was sent or no longer can, ends its
  // input and waits for it to end, calling `wait` once when that takes a
  // while. A failure when it did not read everything ("stopped reading
  // with ... unread") or did not end with status 0 ("ended with exit
  // status 3").
  Done end(const std::string& title, const KeepWaiting& wait) override;
  // What it has been sent, from the scratch file; what that could not keep.
  Unkept give_back(const Keep& keep) override;
  // What it wrote on its standard output and error, up to a few KB.
  std::vector<std::string> report() override;

 private:
  void close_input();
  size_t keep(const uint8_t* bytes, size_t n);
  void allocate_for(size_t n);
  size_t unread_at_end(const std::function<void()>& pause) const;

  std::string command_;
  pid_t pid_ = -1;
  int input_ = -1;               // the pipe to its standard input, written without blocking
  std::FILE* output_ = nullptr;  // its stdout and stderr
  int kept_fd_ = -1;             // the scratch file
  size_t kept_ = 0;              // the bytes it holds
  size_t allocated_ = 0;         // its length with the blocks given ahead
  bool allocate_ahead_ = false;  // on a disk, until it has no more to give
  bool splice_ = true;           // it can be spliced into the pipe
  size_t unkept_ = 0;            // once set, the scratch file takes no more
  std::string keep_problem_;
  std::string broken_;  // why its pipe failed; it is waited for at the end
  std::string said_;
};

}  // namespace pc
