#include "platform/host_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

constexpr int kWaitSliceMs = 100;

}  // namespace

std::string errno_text(int e) { return std::strerror(e); }

Written write_all(int fd, const uint8_t* data, size_t n, const std::function<bool()>& wait) {
  Written w;
  while (w.bytes < n) {
    const ssize_t r = ::write(fd, data + w.bytes, n - w.bytes);
    if (r > 0) {
      w.bytes += static_cast<size_t>(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait && !wait()) {
        w.gave_up = true;
        return w;
      }
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, kWaitSliceMs);
      continue;
    }
    // A write that takes nothing and names no error would loop forever.
    w.error_number = r < 0 ? errno : 0;
    w.error = r < 0 ? errno_text(w.error_number) : "the destination took no bytes";
    return w;
  }
  return w;
}

}  // namespace pc
