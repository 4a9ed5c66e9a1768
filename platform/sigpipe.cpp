/*
 * Sets SIGPIPE to SIG_IGN; calling it again only repeats the setting.
 */
#include "platform/sigpipe.h"

#include <signal.h>

namespace pc {

void ignore_sigpipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace pc
