/*
 * Turns a host error number into the C library's message text.
 */
#include "platform/failure.h"

#include <cstring>

namespace pc {

std::string errno_text(int e) { return std::strerror(e); }

}  // namespace pc
