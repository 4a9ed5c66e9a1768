#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/dos_names.h"

namespace pc {

static_assert(sizeof(off_t) == 8, "files of 4 GB and more need 64-bit host positions");

namespace {

// The host's errno as DOS would have reported the failure. The one place
// where host errors become DOS codes.
struct ErrnoCode {
  int host;
  DosError dos;
};
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOTDIR, kErrPathNotFound},      {ENAMETOOLONG, kErrPathNotFound},
    {ELOOP, kErrPathNotFound},        {EACCES, kErrAccessDenied},
    {EPERM, kErrAccessDenied},        {EISDIR, kErrAccessDenied},
    {EROFS, kErrAccessDenied},        {ETXTBSY, kErrAccessDenied},
    {EEXIST, kErrAccessDenied},       {ENOTEMPTY, kErrAccessDenied},
    // A handle we hold is valid; the host refuses it only for the wrong
    // access mode.
    {EBADF, kErrAccessDenied},        {EMFILE, kErrTooManyOpenFiles},
    {ENFILE, kErrTooManyOpenFiles},   {ENOSPC, kErrDiskFull},
    {EFBIG, kErrDiskFull},            {EDQUOT, kErrDiskFull},
    {EXDEV, kErrNotSameDevice},       {EINVAL, kErrInvalidFunction},
    {EBUSY, kErrSharingViolation},    {EIO, kErrGeneralFailure},
    // A FIFO without a reader, a device without its hardware.
    {ENXIO, kErrAccessDenied},        {ENODEV, kErrAccessDenied},
};

// path: the host path the failed call was about.
DosError dos_error(int host_errno, const std::string& path) {
  if (host_errno == ENOENT)
    return is_directory(parent_of(path)) ? kErrFileNotFound : kErrPathNotFound;
  for (const ErrnoCode& e : kErrnoCodes)
    if (e.host == host_errno) return e.dos;
  return kErrGeneralFailure;
}

DosResult host_failure(const std::string& path) { return DosResult::fail(dos_error(errno, path)); }

// DOS's read-only attribute is the owner write bit; root must not write
// through it either.
bool read_only(const struct stat& st) { return S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR); }

// "*" any run, "?" any one character, the rest without regard to case.
bool glob_match(const char* pat, const char* name) {
  if (*pat == '\0') return *name == '\0';
  if (*pat == '*') {
    for (const char* n = name;; ++n) {
      if (glob_match(pat + 1, n)) return true;
      if (*n == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  if (*pat != '?' && fold(*pat) != fold(*name)) return false;
  return glob_match(pat + 1, name + 1);
}

// DOS lets "X.*" match a name without any extension.
bool pattern_matches(const std::string& pat, const char* name) {
  if (glob_match(pat.c_str(), name)) return true;
  if (pat.size() >= 2 && pat.compare(pat.size() - 2, 2, ".*") == 0 && !std::strchr(name, '.'))
    return glob_match(pat.substr(0, pat.size() - 2).c_str(), name);
  return false;
}

// DOS dates run from 1980 to 2107; a time outside them shows as the nearest end.
uint16_t dos_time(const std::tm& t) {
  if (t.tm_year < 80) return 0;
  if (t.tm_year > 207) return 23 << 11 | 59 << 5 | 29;
  return static_cast<uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
}

uint16_t dos_date(const std::tm& t) {
  if (t.tm_year < 80) return 1 << 5 | 1;
  if (t.tm_year > 207) return 127 << 9 | 12 << 5 | 31;
  return static_cast<uint16_t>((t.tm_year + 1900 - 1980) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
}

}  // namespace

DosFiles::DosFiles(DriveMap drives)
    : drives_(std::move(drives)), handles_(kMaxHandles - kFirstHandle, -1) {}

DosFiles::~DosFiles() {
  for (int fd : handles_)
    if (fd >= 0) ::close(fd);
}

ssize_t DosFiles::host_read(int fd, void* buffer, size_t count) {
  if (fault_hook_) {
    const HostFault f = fault_hook_(HostCall::Read);
    if (f.error) return errno = f.error, -1;
    count = std::min(count, f.most);
  }
  return ::read(fd, buffer, count);
}

ssize_t DosFiles::host_write(int fd, const void* buffer, size_t count) {
  if (fault_hook_) {
    const HostFault f = fault_hook_(HostCall::Write);
    if (f.error) return errno = f.error, -1;
    count = std::min(count, f.most);
  }
  return ::write(fd, buffer, count);
}

off_t DosFiles::host_seek(int fd, off_t distance, int whence) {
  if (fault_hook_) {
    if (const HostFault f = fault_hook_(HostCall::Seek); f.error) return errno = f.error, -1;
  }
  return lseek(fd, distance, whence);
}

// The handle is gone whatever the hook says, as with the host's own close.
int DosFiles::host_close(int fd) {
  const int r = ::close(fd);
  if (fault_hook_) {
    if (const HostFault f = fault_hook_(HostCall::Close); f.error) return errno = f.error, -1;
  }
  return r;
}

ssize_t DosFiles::host_copy(int in, int out, size_t count) {
  if (fault_hook_) {
    const HostFault f = fault_hook_(HostCall::Copy);
    if (f.error) return errno = f.error, -1;
    count = std::min(count, f.most);
    if (count == 0) return 0;
  }
  return copy_file_range(in, nullptr, out, nullptr, count, 0);
}

int DosFiles::host_fd(uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kMaxHandles) return -1;
  return handles_[handle - kFirstHandle];
}

namespace {

// Opens path with the host flags and takes a free DOS handle for it. Only
// a plain file is taken: the open does not wait (a FIFO without a writer
// would hold it), and what it reached is checked on the descriptor itself,
// so a name swapped in between cannot slip through.
DosResult open_handle(std::vector<int>& handles, const std::string& path, int flags, mode_t mode) {
  auto slot = std::find(handles.begin(), handles.end(), -1);
  if (slot == handles.end()) return DosResult::fail(kErrTooManyOpenFiles);
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) return host_failure(path);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return DosResult::fail(kErrAccessDenied);
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  *slot = fd;
  return DosResult::ok(static_cast<uint32_t>(DosFiles::kFirstHandle + (slot - handles.begin())));
}

}  // namespace

DosResult DosFiles::create(const char* name, uint16_t attribute) {
  const Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  struct stat st;
  if (stat(r.path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || read_only(st)))
    return DosResult::fail(kErrAccessDenied);
  const mode_t mode = (attribute & kAttrReadOnly) ? 0444 : 0666;
  return open_handle(handles_, r.path, O_RDWR | O_CREAT | O_TRUNC, mode);
}

DosResult DosFiles::open(const char* name, uint8_t access_mode) {
  constexpr int kHostAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};
  const uint8_t access = access_mode & 0x07;
  if (access > 2) return DosResult::fail(kErrInvalidAccess);
  const Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  struct stat st;
  if (stat(r.path.c_str(), &st) != 0) return host_failure(r.path);
  if (S_ISDIR(st.st_mode) || (access != 0 && read_only(st))) return DosResult::fail(kErrAccessDenied);
  return open_handle(handles_, r.path, kHostAccess[access], 0);
}

DosResult DosFiles::close(uint16_t handle) {
  const int fd = host_fd(handle);
  if (fd < 0) return DosResult::fail(kErrInvalidHandle);
  handles_[handle - kFirstHandle] = -1;
  if (host_close(fd) != 0 && errno != EINTR) return host_failure({});
  return DosResult::ok();
}

DosResult DosFiles::read(uint16_t handle, void* buffer, uint16_t count) {
  const int fd = host_fd(handle);
  if (fd < 0) return DosResult::fail(kErrInvalidHandle);
  auto* p = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = host_read(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return host_failure({});
    }
    if (n == 0) break;  // the end of the file
    done += static_cast<uint32_t>(n);
  }
  return DosResult::ok(done);
}

DosResult DosFiles::write(uint16_t handle, const void* buffer, uint16_t count) {
  const int fd = host_fd(handle);
  if (fd < 0) return DosResult::fail(kErrInvalidHandle);
  const auto* p = static_cast<const uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = host_write(fd, p + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return host_failure({});
    }
    if (n == 0) return DosResult::fail(kErrDiskFull);
    done += static_cast<uint32_t>(n);
  }
  return DosResult::ok(done);
}

DosResult DosFiles::remove(const char* name) {
  const Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  struct stat st;
  if (lstat(r.path.c_str(), &st) != 0) return host_failure(r.path);
  if (S_ISDIR(st.st_mode) || read_only(st)) return DosResult::fail(kErrAccessDenied);
  if (unlink(r.path.c_str()) != 0) return host_failure(r.path);
  return DosResult::ok();
}

DosResult DosFiles::seek(uint16_t handle, uint8_t method, int64_t distance) {
  const int fd = host_fd(handle);
  if (fd < 0) return DosResult::fail(kErrInvalidHandle);
  constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (method > 2) return DosResult::fail(kErrInvalidFunction);
  const off_t at = host_seek(fd, static_cast<off_t>(distance), kWhence[method]);
  if (at < 0) return host_failure({});
  return DosResult::ok(static_cast<uint64_t>(at));
}

DosResult DosFiles::rename(const char* from, const char* to) {
  const Resolved f = resolve(drives_, from);
  if (f.error) return DosResult::fail(f.error);
  const Resolved t = resolve(drives_, to);
  if (t.error) return DosResult::fail(t.error);
  struct stat st;
  if (lstat(f.path.c_str(), &st) != 0) return host_failure(f.path);
  if (lstat(t.path.c_str(), &st) == 0) return DosResult::fail(kErrAccessDenied);
  if (::rename(f.path.c_str(), t.path.c_str()) != 0) return host_failure(t.path);
  return DosResult::ok();
}

namespace {

// How the kernel says it will not make a copy itself: another file system,
// a file that is not a regular one, an old kernel. Any other error is the
// copy's failure.
bool kernel_declines(int host_errno) {
  return host_errno == EXDEV || host_errno == EINVAL || host_errno == EOPNOTSUPP || host_errno == ENOSYS;
}

}  // namespace

DosResult DosFiles::copy(uint16_t from, uint16_t to, uint32_t count) {
  const int in = host_fd(from);
  const int out = host_fd(to);
  if (in < 0 || out < 0) return DosResult::fail(kErrInvalidHandle);
  uint32_t done = 0;
  bool in_kernel = kernel_copy_;
  while (done < count) {
    if (in_kernel) {
      const ssize_t n = host_copy(in, out, count - done);
      if (n > 0) {
        done += static_cast<uint32_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && !kernel_declines(errno)) return host_failure({});
      // Declined, or nothing more: a special file can say it has ended
      // when it has not, so the read decides where the end is.
      in_kernel = false;
      continue;
    }
    copy_chunk_.resize(UINT16_MAX);
    const auto chunk = static_cast<uint16_t>(std::min<uint32_t>(count - done, UINT16_MAX));
    const DosResult r = read(from, copy_chunk_.data(), chunk);
    if (r.carry) return r;
    if (r.value == 0) break;  // the end of the file
    const DosResult w = write(to, copy_chunk_.data(), static_cast<uint16_t>(r.value));
    if (w.carry) return w;
    done += static_cast<uint32_t>(r.value);
  }
  return DosResult::ok(done);
}

DosResult DosFiles::find_first(const char* pattern, uint16_t attribute_mask) {
  found_.clear();
  found_next_ = 0;
  std::string p = pattern;
  size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos) cut = (p.size() >= 2 && p[1] == ':') ? 1 : std::string::npos;
  const std::string dir_part = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  const std::string name_part = cut == std::string::npos ? p : p.substr(cut + 1);
  const Resolved r = resolve(drives_, dir_part);
  if (r.error) return DosResult::fail(r.error);
  DIR* d = opendir(r.path.c_str());
  if (!d) return host_failure(join(r.path, name_part));  // a missing directory: 3
  while (const dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (!pattern_matches(name_part, e->d_name)) continue;
    struct stat st;
    if (stat(join(r.path, e->d_name).c_str(), &st) != 0) continue;  // a dangling link
    if (e->d_name[0] == '.' && !(attribute_mask & kAttrHidden)) continue;
    if (S_ISREG(st.st_mode) || (S_ISDIR(st.st_mode) && (attribute_mask & kAttrDirectory)))
      found_.emplace_back(e->d_name);
  }
  closedir(d);
  std::sort(found_.begin(), found_.end());
  found_dir_ = r.path;
  return fill_dta();
}

DosResult DosFiles::find_next() { return fill_dta(); }

DosResult DosFiles::fill_dta() {
  while (found_next_ < found_.size()) {
    const std::string& name = found_[found_next_++];
    struct stat st;
    if (stat(join(found_dir_, name).c_str(), &st) != 0) continue;  // gone since the search
    FindData& out = *dta_;
    std::memset(&out, 0, sizeof out);
    uint8_t attr = S_ISDIR(st.st_mode) ? kAttrDirectory : read_only(st) ? kAttrReadOnly : 0;
    if (name[0] == '.') attr |= kAttrHidden;
    out.attribute = attr ? attr : kAttrArchive;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    out.time = dos_time(t);
    out.date = dos_date(t);
    out.size = static_cast<uint32_t>(st.st_size);
    std::strncpy(out.name, name.c_str(), kFindNameBytes - 1);
    return DosResult::ok();
  }
  return DosResult::fail(kErrNoMoreFiles);
}

DosResult DosFiles::host_path(const char* name, std::string& path) const {
  Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  if (!is_directory(parent_of(r.path))) return DosResult::fail(kErrPathNotFound);
  path = std::move(r.path);
  return DosResult::ok();
}

DosResult DosFiles::open_file_path(uint16_t handle, std::string& path) const {
  const int fd = host_fd(handle);
  if (fd < 0) return DosResult::fail(kErrInvalidHandle);
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return DosResult::fail(kErrInvalidHandle);
  path.assign(target, static_cast<size_t>(n));
  return DosResult::ok();
}

DosResult DosFiles::same_file(uint16_t handle, const char* name) const {
  const int fd = host_fd(handle);
  struct stat open_file {};
  if (fd < 0 || fstat(fd, &open_file) != 0) return DosResult::fail(kErrInvalidHandle);
  std::string path;
  struct stat named {};
  if (host_path(name, path).carry || stat(path.c_str(), &named) != 0) return DosResult::ok(0);
  return DosResult::ok(open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino);
}

}  // namespace pc
