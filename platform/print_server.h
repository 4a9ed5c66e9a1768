// The system's print server (CUPS), as libcups reaches it: CUPS_SERVER, or
// the client configuration, or the local socket. Each call makes its own
// connection, with a time limit on connecting (5 seconds) and on every
// answer (10 seconds), so that a server that has stopped answering cannot
// hold the program; while it waits for an answer, `wait` is called every
// tenth of a second (the screen is kept current), and its false gives up.
// A server that asks for a password gets none (a prompt on the program's
// terminal would wait for ever). Failures come back as the text the user
// reads: what was asked, and the server's reason.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace pc {

using KeepWaiting = std::function<bool()>;

// A queue's name as the server allows it: up to 127 bytes, none of them a
// control, a space or / # ? \ ' ". Names from LPT1 and the environment are
// checked before they go into a request.
bool good_queue_name(const std::string& name);

// The user's default queue as lp finds it (LPDEST, PRINTER, then the
// server's default), or empty, with why.
std::string default_print_queue(const KeepWaiting& wait, std::string& why);

struct QueueTraits {
  const char* format = nullptr;  // the document format its jobs are sent in
  bool pdf = false;              // that format is PDF, not PCL
  std::string stopped;           // set: the queue is stopped, and its message
};
// What queue `name` takes: raw PCL (a raw queue), PCL (application/vnd.hp-PCL
// among its formats), otherwise PDF. False, with why, when it cannot be used.
bool ask_print_queue(const std::string& name, const KeepWaiting& wait, QueueTraits& traits, std::string& why);

// Sends the first `length` bytes of `data` to the queue as one job; its
// number in *job. False, with why, when the job did not reach the queue.
bool print_job(const std::string& queue, const std::string& title, const char* format, std::FILE* data, long length,
               const KeepWaiting& wait, int* job, std::string& why);

}  // namespace pc
