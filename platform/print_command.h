// A print command, LPT1="|command": /bin/sh -c command with the printer
// output on its standard input.
//
// It runs in a process group of its own, so that the terminal's signals
// (Ctrl-C) reach the program alone: pages already handed over are printed
// even when the program is interrupted. Its own output (such as lp's request
// id) would land on the program's screen; it is kept for the end. What it is
// sent is kept in a scratch file, unlinked at once, until it has ended well:
// a command that fails takes its pages with it, and they are filed
// elsewhere whole. The bytes are written once, into the scratch file, and
// moved from there into the pipe by the kernel.
//
// A command has failed when it ends badly, and also when its input was
// closed (it ended, or closed it) with bytes sent to it still unread.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/host_write.h"

namespace pc {

class PrintCommand {
 public:
  explicit PrintCommand(std::string command) : command_(std::move(command)) {}
  ~PrintCommand();
  PrintCommand(const PrintCommand&) = delete;
  PrintCommand& operator=(const PrintCommand&) = delete;

  // Starts it: empty, or why it could not be started.
  std::string start();
  const std::string& command() const { return command_; }

  // The pipe to its standard input, written without blocking; -1 once closed.
  int input() const { return input_; }
  void close_input();

  // Sends bytes to it, keeping a copy; wait() as for write_all().
  Written send(const uint8_t* bytes, size_t n, const std::function<bool()>& wait);
  // What it has been sent and the scratch file holds, in runs, to sink.
  void each_kept(const std::function<void(const uint8_t*, size_t)>& sink);
  // Bytes it was sent that the scratch file could not keep, and why.
  size_t unkept() const { return unkept_; }
  const std::string& keep_problem() const { return keep_problem_; }

  // Waits until it has read all it was sent or no longer can, ends its
  // input and waits for it to end; before_waiting() once when that takes a
  // while. Empty when it read everything and ended with status 0, otherwise
  // what went wrong ("ended with exit status 3", "stopped reading with ...
  // unread").
  std::string end(const std::function<void()>& before_waiting);
  // What it wrote on its standard output and error, up to a few KB.
  const std::string& said() const { return said_; }

 private:
  size_t keep(const uint8_t* bytes, size_t n);
  size_t unread_at_end(const std::function<void()>& pause) const;

  std::string command_;
  pid_t pid_ = -1;
  int input_ = -1;
  std::FILE* output_ = nullptr;  // its stdout and stderr
  int kept_fd_ = -1;             // the scratch file
  size_t kept_ = 0;              // the bytes it holds
  bool splice_ = true;           // it can be spliced into the pipe
  size_t unkept_ = 0;            // once set, the scratch file takes no more
  std::string keep_problem_;
  std::string said_;
};

}  // namespace pc
