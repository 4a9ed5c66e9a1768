// A thread of the program's own that no signal reaches: the ending signals
// (Ctrl-C, SIGTERM) are the program's main thread's to take, where the way
// out is.
#pragma once

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace pc {

template <typename F>
std::thread quiet_thread(F&& body) {
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);  // the new thread takes the mask
  // Put back also when the system gives no thread (std::system_error).
  struct Restore {
    const sigset_t& old;
    ~Restore() { pthread_sigmask(SIG_SETMASK, &old, nullptr); }
  } restore{old};
  return std::thread(std::forward<F>(body));
}

}  // namespace pc
