// Placeholder until the Linux file services land: every call fails.
#include "platform/dos_files.h"

namespace pc {
DosFiles::DosFiles(DriveMap drives) : drives_(std::move(drives)) {}
DosFiles::~DosFiles() = default;
DosResult DosFiles::create(const char*, uint16_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::open(const char*, uint8_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::close(uint16_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::read(uint16_t, void*, uint16_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::write(uint16_t, const void*, uint16_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::remove(const char*) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::seek(uint16_t, uint8_t, int32_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::rename(const char*, const char*) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::find_first(const char*, uint16_t) { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::find_next() { return DosResult::fail(kErrInvalidFunction); }
DosResult DosFiles::host_path(const char*, std::string&) const { return DosResult::fail(kErrInvalidFunction); }
}  // namespace pc
