// DOS file services (int 21h 3Ch-42h, 56h, 1Ah/2Fh, 4Eh/4Fh) on a Linux
// file system. A name may carry a drive prefix "X:"; each drive is a host
// directory (see platform/settings.h); "\" and "/" both separate
// directories; a name is looked up exactly first and then without regard to
// case, one component at a time. Errors come back as DOS error codes,
// decided from the real failure in one place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dos_result.h"
#include "platform/settings.h"

namespace pc {

// The disk transfer area as DOS find first / find next fill it.
struct FindData {
  uint8_t reserved[21];
  uint8_t attribute;
  uint16_t time;
  uint16_t date;
  uint32_t size;
  char name[13];  // 8.3 form, NUL-terminated
};

class DosFiles {
 public:
  explicit DosFiles(DriveMap drives);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  DosResult create(const char* name, uint16_t attribute);     // 3Ch: value = handle
  DosResult open(const char* name, uint8_t access_mode);      // 3Dh: value = handle
  DosResult close(uint16_t handle);                           // 3Eh
  DosResult read(uint16_t handle, void* buffer, uint16_t count);         // 3Fh: value = bytes
  DosResult write(uint16_t handle, const void* buffer, uint16_t count);  // 40h: value = bytes
  DosResult remove(const char* name);                                    // 41h
  // 42h: method 0 from the start, 1 from the current position, 2 from the end.
  DosResult seek(uint16_t handle, uint8_t method, int32_t distance);     // value = new position
  DosResult rename(const char* from, const char* to);                    // 56h

  void set_dta(void* dta) { dta_ = dta; }     // 1Ah
  void* get_dta() const { return dta_; }      // 2Fh
  DosResult find_first(const char* pattern, uint16_t attribute_mask);  // 4Eh
  DosResult find_next();                                                // 4Fh

  // The host path a DOS name stands for (for callers that must compare two
  // names for the same file); error 3 when its drive or directory is missing.
  DosResult host_path(const char* name, std::string& path) const;

 private:
  DriveMap drives_;
  std::vector<int> handles_;  // DOS handle - 5 -> host fd, -1 when free
  void* dta_ = nullptr;
  std::vector<std::string> found_;  // names matched by the last find first
  size_t found_next_ = 0;
  std::string found_dir_;
};

}  // namespace pc
