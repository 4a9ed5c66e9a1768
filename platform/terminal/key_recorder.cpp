/*
 * Keeps a key file current by writing the line in progress again at a fixed offset. open writes
 * the heading at the end of the file and hands on the offset after it. key adds to the line and
 * rewrites it, moving the offset only when a waited key begins another line. The first failed
 * write stops the recording for good.
 */
#include "platform/terminal/key_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host_write.h"
#include "platform/terminal/key_file.h"
#include "platform/visible_text.h"

namespace pc {
namespace {

// All of text at offset, or the host's error.
Done write_at(int fd, const std::string& text, off_t offset) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes written counts as a failure, or the loop could spin forever.
    if (n <= 0) return Failure{{}, n < 0 ? errno_text(errno) : "the file took no bytes"};
    done += static_cast<size_t>(n);
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<KeyRecorder>> KeyRecorder::open(const std::string& path, std::string_view heading) {
  // O_NONBLOCK keeps a device from holding up the open before fstat can refuse it.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return Failure{{}, errno_text(errno)};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return Failure{{}, "not a plain file"};
  }
  off_t end = st.st_size;
  // A file that does not end its last line gets its line end first.
  char last = '\n';
  if (end > 0 && pread(fd, &last, 1, end - 1) != 1) last = '\n';
  std::string start = last == '\n' ? "" : "\n";
  start += "# " + visible_text(heading) + "\n";
  if (const Done written = write_at(fd, start, end); !written) {
    close(fd);
    return written.failure();
  }
  // With a 10 byte file lacking its last line end and the heading x, start takes 5 bytes and the
  // first key line begins at 15.
  return std::unique_ptr<KeyRecorder>(new KeyRecorder(fd, end + static_cast<off_t>(start.size())));
}

KeyRecorder::~KeyRecorder() { close(fd_); }

void KeyRecorder::key(uint16_t key, bool waited) {
  if (!recorded_) return;
  if (waited && !line_.empty()) {
    // Measured before the clear; the 1 is the line end.
    line_start_ += static_cast<off_t>(key_file_line(line_).size() + 1);
    line_.clear();
  }
  line_.push_back(key);
  write_line(key_file_line(line_) + "\n");
}

void KeyRecorder::write_line(const std::string& text) {
  recorded_ = write_at(fd_, text, line_start_);
  // The lines before stay whole; this one goes.
  if (!recorded_ && ftruncate(fd_, line_start_) != 0) {
    recorded_ = Failure{{}, recorded_.failure().why + "; a line of it may be cut"};
  }
}

}  // namespace pc
