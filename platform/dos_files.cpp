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

// The host's errno as DOS would have reported the failure (kDosErrors);
// path: the host path the failed call was about.
DosError dos_error(int host_errno, const std::string& path) {
  if (host_errno == ENOENT)
    return is_directory(parent_of(path)) ? kErrFileNotFound : kErrPathNotFound;
  return dos_error_for_errno(host_errno);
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
    : drives_(std::move(drives)),
      handles_(kMaxHandles - kFirstHandle),
      page_bytes_(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {}

DosFiles::~DosFiles() {
  for (const OpenFile& f : handles_)
    if (f.fd >= 0) ::close(f.fd);
}

HostFault DosFiles::ask_hook(HostCall call) { return fault_hook_ ? fault_hook_(call) : HostFault{}; }

ssize_t DosFiles::host_read(int fd, void* buffer, size_t count, uint64_t at) {
  const HostFault f = ask_hook(HostCall::Read);
  if (f.error) return errno = f.error, -1;
  return pread(fd, buffer, std::min(count, f.most), static_cast<off_t>(at));
}

ssize_t DosFiles::host_write(int fd, const void* buffer, size_t count, uint64_t at) {
  const HostFault f = ask_hook(HostCall::Write);
  if (f.error) return errno = f.error, -1;
  return pwrite(fd, buffer, std::min(count, f.most), static_cast<off_t>(at));
}

// The handle is gone whatever the hook says, as with the host's own close.
int DosFiles::host_close(int fd) {
  const int r = ::close(fd);
  if (const HostFault f = ask_hook(HostCall::Close); f.error) return errno = f.error, -1;
  return r;
}

ssize_t DosFiles::host_copy(int in, uint64_t in_at, int out, uint64_t out_at, size_t count) {
  const HostFault f = ask_hook(HostCall::Copy);
  if (f.error) return errno = f.error, -1;
  count = std::min(count, f.most);
  if (count == 0) return 0;
  auto from = static_cast<off_t>(in_at);
  auto to = static_cast<off_t>(out_at);
  return copy_file_range(in, &from, out, &to, count, 0);
}

DosFiles::OpenFile* DosFiles::open_file(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kMaxHandles) return nullptr;
  OpenFile& f = handles_[handle - kFirstHandle];
  return f.fd >= 0 ? &f : nullptr;
}

int DosFiles::host_fd(uint16_t handle) const {
  if (handle < kFirstHandle || handle >= kMaxHandles) return -1;
  return handles_[handle - kFirstHandle].fd;
}

std::optional<uint64_t> DosFiles::length_by_reading(int fd) {
  copy_chunk_.resize(kCopyChunkBytes);
  uint64_t length = 0;
  while (length <= kLongestUnsizedFile) {
    const ssize_t n = pread(fd, copy_chunk_.data(), copy_chunk_.size(), static_cast<off_t>(length));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;  // EIO, or EAGAIN from a file that would wait
    if (n == 0) return length;
    length += static_cast<uint64_t>(n);
  }
  return std::nullopt;
}

// Only a plain file is taken: the open does not wait (a FIFO without a
// writer would hold it), and what it reached is checked on the descriptor
// itself, so a name swapped in between cannot slip through. A plain file
// does not wait anyway, so the open costs no call to give the wait back.
DosResult DosFiles::open_handle(int dir, const std::string& path, const std::string& path_named, uint8_t access,
                                int flags, mode_t mode, Opening opening) {
  auto slot = std::find_if(handles_.begin(), handles_.end(), [](const OpenFile& f) { return f.fd < 0; });
  if (slot == handles_.end()) return DosResult::fail(kErrTooManyOpenFiles);
  const int fd = openat(dir, path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
  if (fd < 0) return host_failure(path_named);
  struct stat st;
  const bool plain = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  // Root opens a read-only file for writing too; DOS does not.
  const bool refused = !plain || (opening == Opening::Existing && access != kAccessRead && read_only(st));
  std::optional<uint64_t> length_read;
  if (!refused && opening == Opening::Existing && access != kAccessWrite && st.st_size == 0) {
    // Empty, or a pseudo file that says so whatever it holds: one byte tells.
    uint8_t probe;
    ssize_t n;
    while ((n = pread(fd, &probe, 1, 0)) < 0 && errno == EINTR) {
    }
    if (n != 0) {
      length_read = n > 0 ? length_by_reading(fd) : std::nullopt;
      if (!length_read) {
        ::close(fd);
        return DosResult::fail(kErrAccessDenied);
      }
    }
  }
  if (refused) {
    ::close(fd);
    return DosResult::fail(kErrAccessDenied);
  }
  *slot = {fd, 0, length_read};
  slot->created = opening == Opening::Created;
  return DosResult::success(static_cast<uint32_t>(kFirstHandle + (slot - handles_.begin())));
}

namespace {

constexpr int kHostAccess[] = {O_RDONLY, O_WRONLY, O_RDWR};

}  // namespace

DosResult DosFiles::open_existing(int dir, const std::string& path, const std::string& path_named,
                                  uint8_t access_mode) {
  const uint8_t access = access_mode & 0x07;
  if (access > 2) return DosResult::fail(kErrInvalidAccess);
  return open_handle(dir, path, path_named, access, kHostAccess[access], 0, Opening::Existing);
}

DosResult DosFiles::create(const char* name, uint16_t attribute) {
  const Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  struct stat st;
  if (stat(r.path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || read_only(st)))
    return DosResult::fail(kErrAccessDenied);
  const mode_t mode = (attribute & kAttrReadOnly) ? 0444 : 0666;
  return open_handle(AT_FDCWD, r.path, r.path, kAccessReadWrite, O_RDWR | O_CREAT | O_TRUNC, mode,
                     Opening::Created);
}

DosResult DosFiles::open(const char* name, uint8_t access_mode) {
  if ((access_mode & 0x07) > 2) return DosResult::fail(kErrInvalidAccess);
  // A name whose every component is there as written needs no search of
  // its directories; only one that is not is resolved again, in any case.
  const Resolved written = resolve_as_written(drives_, name);
  if (written.error) return DosResult::fail(written.error);
  const DosResult h = open_existing(AT_FDCWD, written.path, written.path, access_mode);
  if (h.ok() || (h.error != kErrFileNotFound && h.error != kErrPathNotFound)) return h;
  const Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  return open_existing(AT_FDCWD, r.path, r.path, access_mode);
}

DosResult DosFiles::open_found(uint8_t access_mode) {
  if (!search_.matched) return DosResult::fail(kErrNoMoreFiles);
  const std::string& name = search_.names[search_.next - 1];
  return open_existing(dirfd(search_.dir.get()), name, join(search_.path, name), access_mode);
}

DosResult DosFiles::close(uint16_t handle) {
  OpenFile* f = open_file(handle);
  if (!f) return DosResult::fail(kErrInvalidHandle);
  const int fd = f->fd;
  *f = {};
  if (host_close(fd) != 0 && errno != EINTR) return host_failure({});
  return DosResult::success();
}

std::vector<uint16_t> DosFiles::open_created() const {
  std::vector<uint16_t> open;
  for (size_t i = 0; i < handles_.size(); ++i) {
    if (handles_[i].fd >= 0 && handles_[i].created) open.push_back(static_cast<uint16_t>(kFirstHandle + i));
  }
  return open;
}

bool DosFiles::wait_from_now_on(OpenFile& f) {
  if (f.waits) return false;
  f.waits = true;
  return fcntl(f.fd, F_SETFL, 0) == 0;
}

DosResult DosFiles::read_at(OpenFile& f, uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = host_read(f.fd, buffer + done, count - done, f.position);
    if (n < 0) {
      if (errno == EINTR || (errno == EAGAIN && wait_from_now_on(f))) continue;
      return host_failure({});
    }
    if (n == 0) break;  // the end of the file
    done += static_cast<size_t>(n);
    f.position += static_cast<uint64_t>(n);
  }
  return DosResult::success(done);
}

DosResult DosFiles::write_at(OpenFile& f, const uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = host_write(f.fd, buffer + done, count - done, f.position);
    if (n < 0) {
      if (errno == EINTR || (errno == EAGAIN && wait_from_now_on(f))) continue;
      return host_failure({});
    }
    if (n == 0) return DosResult::fail(kErrDiskFull);
    done += static_cast<size_t>(n);
    f.position += static_cast<uint64_t>(n);
    if (f.length_read) f.length_read = std::max(*f.length_read, f.position);
  }
  return DosResult::success(done);
}

DosResult DosFiles::read(uint16_t handle, void* buffer, uint16_t count) {
  OpenFile* f = open_file(handle);
  if (!f) return DosResult::fail(kErrInvalidHandle);
  return read_at(*f, static_cast<uint8_t*>(buffer), count);
}

DosResult DosFiles::write(uint16_t handle, const void* buffer, uint16_t count) {
  OpenFile* f = open_file(handle);
  if (!f) return DosResult::fail(kErrInvalidHandle);
  return write_at(*f, static_cast<const uint8_t*>(buffer), count);
}

DosResult DosFiles::remove(const char* name) {
  const Resolved r = resolve(drives_, name);
  if (r.error) return DosResult::fail(r.error);
  struct stat st;
  if (lstat(r.path.c_str(), &st) != 0) return host_failure(r.path);
  if (S_ISDIR(st.st_mode) || read_only(st)) return DosResult::fail(kErrAccessDenied);
  if (unlink(r.path.c_str()) != 0) return host_failure(r.path);
  return DosResult::success();
}

// Only the end is the host's to tell; the pointer is ours.
DosResult DosFiles::seek(uint16_t handle, uint8_t method, int64_t distance) {
  OpenFile* f = open_file(handle);
  if (!f) return DosResult::fail(kErrInvalidHandle);
  if (method > 2) return DosResult::fail(kErrInvalidFunction);
  if (const HostFault fault = ask_hook(HostCall::Seek); fault.error) {
    errno = fault.error;
    return host_failure({});
  }
  int64_t from = 0;
  if (method == 1) from = static_cast<int64_t>(f->position);
  if (method == 2 && f->length_read) from = static_cast<int64_t>(*f->length_read);
  if (method == 2 && !f->length_read) {
    const off_t end = lseek(f->fd, 0, SEEK_END);
    if (end < 0) return host_failure({});
    from = end;
  }
  int64_t at = 0;
  // Before the start, or past what a host position holds: as the host's lseek.
  if (__builtin_add_overflow(from, distance, &at) || at < 0) return DosResult::fail(kErrInvalidFunction);
  f->position = static_cast<uint64_t>(at);
  return DosResult::success(f->position);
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
  return DosResult::success();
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
  OpenFile* in = open_file(from);
  OpenFile* out = open_file(to);
  if (!in || !out) return DosResult::fail(kErrInvalidHandle);
  uint32_t done = 0;
  // Measured: between positions at different places within a page the
  // kernel copies at about two thirds of the speed of reads and writes of
  // a megabyte; at the same place it copies as fast, or shares the pages.
  bool in_kernel = kernel_copy_ && in->position % page_bytes_ == out->position % page_bytes_;
  while (done < count) {
    if (in_kernel) {
      const ssize_t n = host_copy(in->fd, in->position, out->fd, out->position, count - done);
      if (n > 0) {
        done += static_cast<uint32_t>(n);
        in->position += static_cast<uint64_t>(n);
        out->position += static_cast<uint64_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        const bool in_waits = wait_from_now_on(*in);
        const bool out_waits = wait_from_now_on(*out);
        if (in_waits || out_waits) continue;
      }
      if (n < 0 && !kernel_declines(errno)) return host_failure({});
      // Declined, or nothing more: a special file can say it has ended
      // when it has not, so the read decides where the end is.
      in_kernel = false;
      continue;
    }
    copy_chunk_.resize(kCopyChunkBytes);
    const size_t chunk = std::min<size_t>(count - done, kCopyChunkBytes);
    const DosResult r = read_at(*in, copy_chunk_.data(), chunk);
    if (!r.ok()) return r;
    if (r.value == 0) break;  // the end of the file
    const DosResult w = write_at(*out, copy_chunk_.data(), r.value);
    if (!w.ok()) return w;
    done += static_cast<uint32_t>(r.value);
  }
  return DosResult::success(done);
}

DosResult DosFiles::find_first(const char* pattern, uint16_t attribute_mask) {
  search_ = Search{};
  std::string p = pattern;
  size_t cut = p.find_last_of("/\\");
  if (cut == std::string::npos) cut = (p.size() >= 2 && p[1] == ':') ? 1 : std::string::npos;
  const std::string dir_part = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  const std::string name_part = cut == std::string::npos ? p : p.substr(cut + 1);
  const Resolved r = resolve(drives_, dir_part);
  if (r.error) return DosResult::fail(r.error);
  search_.dir.reset(opendir(r.path.c_str()));
  if (!search_.dir) return host_failure(join(r.path, name_part));  // a missing directory: 3
  // The directory tells each entry's kind; a link, or an entry of a file
  // system that does not say, is looked at when its turn comes, as every
  // entry is once more then.
  while (const dirent* e = readdir(search_.dir.get())) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (e->d_name[0] == '.' && !(attribute_mask & kAttrHidden)) continue;
    if (!pattern_matches(name_part, e->d_name)) continue;
    const bool may_match = e->d_type == DT_REG || e->d_type == DT_LNK || e->d_type == DT_UNKNOWN ||
                           (e->d_type == DT_DIR && (attribute_mask & kAttrDirectory));
    if (may_match) search_.names.emplace_back(e->d_name);
  }
  std::sort(search_.names.begin(), search_.names.end());
  search_.path = r.path;
  search_.mask = attribute_mask;
  return fill_dta();
}

DosResult DosFiles::find_next() { return fill_dta(); }

std::vector<std::string> DosFiles::search_entries(size_t from, size_t n) const {
  std::vector<std::string> paths;
  for (size_t i = from; i < search_.names.size() && paths.size() < n; ++i)
    paths.push_back(join(search_.path, search_.names[i]));
  return paths;
}

// Each entry as it is now: one gone since the search, a dangling link, or
// one that is no longer of a kind asked for is passed over.
DosResult DosFiles::fill_dta() {
  search_.matched = false;
  while (search_.dir && search_.next < search_.names.size()) {
    const std::string& name = search_.names[search_.next++];
    struct stat st;
    if (fstatat(dirfd(search_.dir.get()), name.c_str(), &st, 0) != 0) continue;
    if (!S_ISREG(st.st_mode) && !(S_ISDIR(st.st_mode) && (search_.mask & kAttrDirectory))) continue;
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
    search_.matched = true;
    return DosResult::success();
  }
  return DosResult::fail(kErrNoMoreFiles);
}

std::optional<std::string> DosFiles::host_path(const char* name) const {
  Resolved r = resolve(drives_, name);
  if (r.error || !is_directory(parent_of(r.path))) return std::nullopt;
  return std::move(r.path);
}

std::optional<std::string> DosFiles::open_file_path(uint16_t handle) const {
  const int fd = host_fd(handle);
  if (fd < 0) return std::nullopt;
  char target[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = readlink(link.c_str(), target, sizeof target);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<size_t>(n));
}

bool DosFiles::same_file(uint16_t handle, const char* name) const {
  const int fd = host_fd(handle);
  struct stat open_file {};
  if (fd < 0 || fstat(fd, &open_file) != 0) return false;
  const std::optional<std::string> path = host_path(name);
  struct stat named {};
  if (!path || stat(path->c_str(), &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace pc
