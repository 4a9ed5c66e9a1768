#include "platform/host_write.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

namespace {

constexpr int kWaitSliceMs = 100;

// Moves n bytes to fd, step(done) at a time (a write or a splice of what
// is left), with the waits write_all describes.
template <typename Step>
Written move_all(int fd, size_t n, const std::function<bool()>& wait, Step step) {
  Written w;
  while (w.bytes < n) {
    const ssize_t r = step(w.bytes);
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

}  // namespace

Written write_all(int fd, const uint8_t* data, size_t n, const std::function<bool()>& wait) {
  return move_all(fd, n, wait, [&](size_t done) { return ::write(fd, data + done, n - done); });
}

Written splice_all(int from, off_t at, int pipe, size_t n, const std::function<bool()>& wait) {
  return move_all(pipe, n, wait, [&](size_t done) {
    loff_t off = at + static_cast<off_t>(done);
    return ::splice(from, &off, pipe, nullptr, n - done, SPLICE_F_NONBLOCK);
  });
}

}  // namespace pc
