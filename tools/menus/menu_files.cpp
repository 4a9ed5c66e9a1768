// The files of the menus tool, on the host's own calls: a read that fails
// or a write that does not land is reported, never taken for an end.
#include "tools/menus/menu_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "applib/9_forms/forms.h"
#include "platform/host_write.h"
#include "platform/visible_text.h"

namespace menus {

namespace {

constexpr size_t kTextLimit = 1 << 20;

pc::Failure cannot(const char* what, const std::string& name, std::string cause) {
  return {std::string("cannot ") + what + " " + pc::visible_text(name), std::move(cause)};
}

pc::Failure cannot(const char* what, const std::string& name, int error) {
  return cannot(what, name, pc::errno_text(error));
}

// A descriptor closed on every way out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Reads to the end, but no more than `most` + 1 bytes; 0 or the error.
int read_all(int fd, size_t most, std::string& bytes) {
  bytes.clear();
  char chunk[1 << 16];
  while (bytes.size() <= most) {
    const ssize_t n = ::read(fd, chunk, std::min(sizeof chunk, most + 1 - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return 0;
}

// Writes all of bytes; 0, or the errno of the failure (EIO for a
// destination that takes nothing).
int write_all(int fd, std::string_view bytes) {
  const pc::Written w = pc::write_all(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (w.all()) return 0;
  return w.error_number != 0 ? w.error_number : EIO;
}

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The entry of dir called `name`: the exact name, else the first in name
// order that differs only in case, else `name` itself.
std::string entry_name(const std::string& dir, const char* name) {
  struct stat st;
  if (lstat(in_dir(dir, name).c_str(), &st) == 0) return name;
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d))
      if (strcasecmp(e->d_name, name) == 0 && (found.empty() || found > e->d_name)) found = e->d_name;
    closedir(d);
  }
  return found.empty() ? name : found;
}

pc::Result<std::string> read_basic_file(const std::string& dir, const char* name, size_t area) {
  const std::string path = in_dir(dir, entry_name(dir, name));
  // The open does not wait (a FIFO without a writer would hold it), and
  // what it reached is checked on the descriptor itself.
  Descriptor f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
  struct stat st;
  if (f.fd < 0 || fstat(f.fd, &st) != 0) return cannot("read", path, errno);
  if (!S_ISREG(st.st_mode)) return cannot("read", path, "not a regular file");
  fcntl(f.fd, F_SETFL, fcntl(f.fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  if (const int error = read_all(f.fd, area, bytes)) return cannot("read", path, error);
  return bytes;
}

// The new file beside the old one: a name of its own in the same
// directory, the old file's permissions (a new file's otherwise), its
// bytes on the disk before it replaces anything.
pc::Result<std::string> write_aside(const std::string& target, const std::string& bytes) {
  struct stat old;
  const bool replaces = lstat(target.c_str(), &old) == 0;
  if (replaces && S_ISDIR(old.st_mode)) return cannot("write", target, EISDIR);
  mode_t mode = 0;
  if (replaces && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 0777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temp = "." + target + ".XXXXXX";
  Descriptor f{mkostemp(temp.data(), O_CLOEXEC)};
  if (f.fd < 0) return cannot("write", target, errno);
  int error = fchmod(f.fd, mode) != 0 ? errno : write_all(f.fd, bytes);
  if (error == 0 && fsync(f.fd) != 0) error = errno;
  const int closed = ::close(f.fd);
  f.fd = -1;
  if (error == 0 && closed != 0) error = errno;
  if (error == 0) return temp;
  unlink(temp.c_str());
  return cannot("write", target, error);
}

}  // namespace

pc::Result<BasicFileBytes> read_basic_files(const std::string& dir) {
  pc::Result<std::string> texts = read_basic_file(dir, "XDAT115.TXT", kFieldTextArea);
  if (!texts) return texts.failure();
  pc::Result<std::string> records = read_basic_file(dir, "XDAT116.TXT", kFieldRecordArea);
  if (!records) return records.failure();
  return BasicFileBytes{std::move(*texts), std::move(*records)};
}

std::string text_name(const char* path) {
  return path == nullptr || std::strcmp(path, "-") == 0 ? "standard input" : pc::visible_text(path);
}

pc::Result<std::string> read_text(const char* path) {
  const bool from_stdin = path == nullptr || std::strcmp(path, "-") == 0;
  Descriptor f;
  if (!from_stdin) {
    f.fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (f.fd < 0) return cannot("read", text_name(path), errno);
  }
  std::string text;
  if (const int error = read_all(from_stdin ? STDIN_FILENO : f.fd, kTextLimit, text))
    return cannot("read", text_name(path), error);
  if (text.size() > kTextLimit) return pc::Failure{text_name(path), "over a megabyte, far more than any text of menus"};
  return text;
}

pc::Done write_basic_files(const BasicFileBytes& files) {
  const std::string targets[] = {entry_name(".", "XDAT115.TXT"), entry_name(".", "XDAT116.TXT")};
  const std::string* bytes[] = {&files.texts, &files.records};
  std::string temps[2];
  for (int i = 0; i < 2; ++i) {
    pc::Result<std::string> temp = write_aside(targets[i], *bytes[i]);
    if (!temp) {
      if (i == 1) unlink(temps[0].c_str());
      return temp.failure();
    }
    temps[i] = std::move(*temp);
  }
  for (int i = 0; i < 2; ++i)
    if (rename(temps[i].c_str(), targets[i].c_str()) != 0) {
      const int error = errno;
      for (int j = i; j < 2; ++j) unlink(temps[j].c_str());
      pc::Failure failure = cannot("write", targets[i], error);
      if (i == 1) failure.why += " (" + pc::visible_text(targets[0]) + " is the new one already)";
      return failure;
    }
  return {};
}

pc::Done write_output(std::string_view text) {
  if (const int error = write_all(STDOUT_FILENO, text)) return cannot("write", "standard output", error);
  return {};
}

}  // namespace menus
