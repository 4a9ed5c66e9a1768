// DOS file services (int 21h 3Ch-42h, 56h, 1Ah/2Fh, 4Eh/4Fh) on a Linux
// file system.
//
// Names:
//  - "X:rest" names drive X; each drive is a host directory (DriveMap, see
//    platform/settings.h). A drive without a directory does not exist:
//    error 3, path not found.
//  - "\" and "/" both separate directories. "C:\DOCS\A.TXT" and "C:A.TXT"
//    both lie under drive C's directory (each drive's current directory is
//    its root). ".." goes up by the name; on a drive it never goes above
//    the drive's root: such a name is error 3, path not found.
//  - A name without a drive is taken as a host path: an absolute one
//    ("/tmp/x") as it stands, a relative one ("A.TXT", "../x") from drive
//    C's directory, which is the process's current directory unless
//    DRIVE_C moves it. A leading "\" without a drive means drive C's root.
//  - Each component is looked up exactly first; when it does not exist, the
//    directory is searched for a name that differs only in case (the first
//    such name in byte order). A create that finds no such name creates the
//    name as given.
//  - A name that goes on past its last component ("A.TXT\", "A.TXT\.")
//    names a directory: it never reaches a file.
//
// A file's length is what it holds: a file of the host's pseudo file
// systems that claims a size of 0 is read through when it is opened, and
// is as long as what came; one that cannot be read so (or goes on past
// kLongestUnsizedFile) does not open. File pointers are kept here, as DOS
// keeps them: a seek asks the host for nothing but a file's end.
//
// Errors come back as DOS error codes, decided from the host's errno in one
// place: 2 file not found (the directory exists, the file does not), 3 path
// not found (a missing directory or drive), 4 too many open files, 5 access
// denied (a directory, anything else that is not a plain file: a FIFO, a
// device, a socket; no permission, or the DOS read-only attribute: a
// file whose owner write bit is clear refuses writing opens, create,
// delete, whoever runs the program), 6 invalid handle, 12 invalid access
// mode, 17 not same device, 18 no more files, 39 disk full (a write the
// disk could not take whole is a failure, never a short count).
//
// Beside DOS's own calls there is one of this PC's: copy, a read and a
// write in one, made inside the host kernel where it can be.
#pragma once

#include <dirent.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_result.h"
#include "platform/settings.h"

namespace pc {

// File attribute bits, as DOS keeps them.
constexpr uint8_t kAttrReadOnly = 0x01;  // owner write bit clear
constexpr uint8_t kAttrHidden = 0x02;    // a name beginning with "."
constexpr uint8_t kAttrSystem = 0x04;
constexpr uint8_t kAttrDirectory = 0x10;
constexpr uint8_t kAttrArchive = 0x20;   // every other regular file

constexpr size_t kFindNameBytes = 256;  // the longest Linux name, 255, and its NUL

// The disk transfer area that find first / find next fill: DOS's layout up
// to the size, then the name in a field of its own that holds any Linux
// name whole (a host name may be longer than 8.3). The DTA given to
// set_dta must point to one of these. The search state is kept in DosFiles,
// not in `reserved`: find next goes on with the last find first.
#pragma pack(push, 1)
struct FindData {
  uint8_t reserved[21];  // zero
  uint8_t attribute;     // kAttr* bits
  uint16_t time;         // DOS packed time of the last change (local)
  uint16_t date;         // DOS packed date, 1980 at the earliest
  uint32_t size;         // low 32 bits of the length
  char name[kFindNameBytes];  // the matched name without a path, NUL-terminated
};
#pragma pack(pop)
static_assert(offsetof(FindData, attribute) == 21);
static_assert(offsetof(FindData, size) == 26);
static_assert(offsetof(FindData, name) == 30);

// Access modes of the 3Dh open, in its low three bits.
inline constexpr uint8_t kAccessRead = 0;
inline constexpr uint8_t kAccessWrite = 1;
inline constexpr uint8_t kAccessReadWrite = 2;

// A test's hand in the host calls behind the file services, to see what
// the programs make of a failing disk: asked before each read, write, seek,
// close and kernel copy of an open file, it may make that call fail with an
// errno or move fewer bytes than asked. Without one the host alone decides.
enum class HostCall : uint8_t { Read, Write, Seek, Close, Copy };
struct HostFault {
  int error = 0;             // the errno the call fails with; 0: it is made
  size_t most = SIZE_MAX;    // a read, write or copy moves at most this many bytes
};
using FaultHook = std::function<HostFault(HostCall call)>;

class DosFiles {
 public:
  // Handles 0-4 are DOS's standard devices and are not served here; files
  // get 5 upwards, at most kMaxHandles - 5 open at once.
  static constexpr uint16_t kFirstHandle = 5;
  static constexpr uint16_t kMaxHandles = 20;

  explicit DosFiles(DriveMap drives);
  ~DosFiles();  // closes what is still open, as DOS does at the end
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // 3Ch: value = handle, open for reading and writing; an existing file is
  // emptied. Attribute bit 01h makes the new file read-only.
  DosResult create(const char* name, uint16_t attribute);
  // 3Dh: access mode kAccessRead, kAccessWrite or kAccessReadWrite (the
  // sharing bits are ignored); value = handle.
  DosResult open(const char* name, uint8_t access_mode);
  DosResult close(uint16_t handle);                                      // 3Eh
  // 3Fh: value = bytes read; fewer than count only at the end of the file.
  DosResult read(uint16_t handle, void* buffer, uint16_t count);
  // 40h: value = count; a write that cannot be completed whole fails (39).
  // A count of 0 writes nothing.
  DosResult write(uint16_t handle, const void* buffer, uint16_t count);
  DosResult remove(const char* name);                                    // 41h
  // 42h: method 0 from the start, 1 from the current position, 2 from the
  // end; value = new position. Distances and positions are 64-bit, wider
  // than DOS's, so that no file is too long to be walked whole.
  DosResult seek(uint16_t handle, uint8_t method, int64_t distance);
  // 56h: error 5 when the new name exists already.
  DosResult rename(const char* from, const char* to);

  // Copies count bytes from the position of `from` to the position of `to`;
  // both move on by what was copied. value = bytes copied, fewer than count
  // only at the end of from's file; failures as for read and write (39 when
  // the disk cannot take the bytes whole). The host kernel copies
  // (copy_file_range) when the two positions lie at the same place within
  // a page; between others it is slower than reads and writes of
  // kCopyChunkBytes, which the bytes go through instead, as they do where
  // the kernel declines (another file system, a special file, whose size
  // may not be its content) or while kernel copies are off.
  DosResult copy(uint16_t from, uint16_t to, uint32_t count);
  static constexpr size_t kCopyChunkBytes = size_t{1} << 20;
  // On at the start; off sends every copy through the read and write.
  void set_kernel_copy(bool on) { kernel_copy_ = on; }

  void set_dta(FindData* dta) { dta_ = dta; }  // 1Ah
  FindData* get_dta() const { return dta_; }  // 2Fh: the own default until set
  // 4Eh: the pattern's last component may hold "*" and "?" (matched without
  // regard to case; "*.*" matches every name, with or without a dot). The
  // mask adds hidden (02h), system (04h) and directory (10h) entries to the
  // ordinary and read-only files; other kinds of entry never match. Matches
  // come in ascending byte order of their names. Error 18 when nothing
  // matches, 3 when the directory is missing.
  DosResult find_first(const char* pattern, uint16_t attribute_mask);
  DosResult find_next();                                                // 4Fh: 18 at the end
  // Where the search stands among its directory's entries (the entries
  // before it are passed), and the host paths of at most n entries from
  // place `from` on, in the order it comes to them: for work done ahead of
  // the program, which still gets each match as the search decides it.
  size_t search_place() const { return search_.next; }
  std::vector<std::string> search_entries(size_t from, size_t n) const;
  // 3Dh on the entry the last find first or find next matched, in the
  // directory it searched, whatever bytes its name holds: the name is not
  // read again as a DOS name ("..\A", "B:C" and "D\E" are single entries
  // of a host directory). Error 18 when the search has no match now.
  DosResult open_found(uint8_t access_mode);

  // The host path a DOS name stands for; nothing when its drive or
  // directory is missing (where DOS would say error 3).
  std::optional<std::string> host_path(const char* name) const;
  // The host path of the file open on handle, as the host names it now;
  // nothing for a handle that is not open.
  std::optional<std::string> open_file_path(uint16_t handle) const;
  void set_fault_hook(FaultHook hook) { fault_hook_ = std::move(hook); }

  // The longest file whose host size is not its content that opens.
  static constexpr uint64_t kLongestUnsizedFile = uint64_t{16} << 20;

  // The handles of the files this run created (3Ch) that are still open:
  // files being written, such as a copy, which a program cut off leaves
  // unfinished.
  std::vector<uint16_t> open_created() const;

  // Whether the file open on handle is the file the name stands for,
  // whatever name reached it (another case, a link, another drive onto the
  // same directory); not when the name is missing or the handle is not open.
  bool same_file(uint16_t handle, const char* name) const;

 private:
  // What DOS keeps of an open file.
  struct OpenFile {
    int fd = -1;            // -1 when the handle is free
    uint64_t position = 0;  // the file pointer
    // A file whose host size is not its content: its length as read at the
    // open, grown by writes past it.
    std::optional<uint64_t> length_read;
    // The open did not wait, and a plain file's reads and writes do not
    // either; only one that said it would (EAGAIN) waits from then on.
    bool waits = false;
    bool created = false;  // by 3Ch, in this run
  };
  // The state of the last find first.
  struct Search {
    std::unique_ptr<DIR, int (*)(DIR*)> dir{nullptr, closedir};  // open while the search lasts
    std::string path;                // its host path
    std::vector<std::string> names;  // entries that may match, in byte order
    size_t next = 0;
    uint16_t mask = 0;
    bool matched = false;  // names[next - 1] is in the DTA
  };

  OpenFile* open_file(uint16_t handle);  // nullptr when the handle is not open
  int host_fd(uint16_t handle) const;  // -1 when the handle is not open
  DosResult fill_dta();
  // Opens path (relative to the directory dir) with the host flags and
  // takes a free handle for it; path_named: the whole path, for the errors.
  enum class Opening { Existing, Created };
  DosResult open_handle(int dir, const std::string& path, const std::string& path_named, uint8_t access,
                        int flags, mode_t mode, Opening opening);
  DosResult open_existing(int dir, const std::string& path, const std::string& path_named, uint8_t access_mode);
  // The length of what the file holds, read through; nullopt when it
  // cannot be read or goes on too long.
  std::optional<uint64_t> length_by_reading(int fd);
  // At most count bytes at the file pointer, fewer only at the end; and
  // all of count bytes, or a failure.
  // Gives the wait back to a file that said it would wait; false when it
  // already had it, and the call has truly failed.
  static bool wait_from_now_on(OpenFile& f);
  DosResult read_at(OpenFile& f, uint8_t* buffer, size_t count);
  DosResult write_at(OpenFile& f, const uint8_t* buffer, size_t count);
  // The host calls, through the fault hook when there is one.
  HostFault ask_hook(HostCall call);
  ssize_t host_read(int fd, void* buffer, size_t count, uint64_t at);
  ssize_t host_write(int fd, const void* buffer, size_t count, uint64_t at);
  int host_close(int fd);
  ssize_t host_copy(int in, uint64_t in_at, int out, uint64_t out_at, size_t count);
  FaultHook fault_hook_;

  DriveMap drives_;
  std::vector<OpenFile> handles_;  // indexed by DOS handle - 5
  size_t page_bytes_;
  bool kernel_copy_ = true;
  std::vector<uint8_t> copy_chunk_;  // the read and write copy's buffer, made on first use
  FindData default_dta_{};
  FindData* dta_ = &default_dta_;
  Search search_;
};

}  // namespace pc
