#include "platform/printer/file_destination.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/host_write.h"
#include "platform/pc.h"
#include "platform/sigpipe.h"

namespace pc {

int open_printer_file(const std::string& path, bool create) {
  // O_NONBLOCK: the lp driver may refuse a blocking open of a printer that
  // is off line; the status poll is where the program waits for it. A FIFO
  // keeps it: one whose reader is behind is waited for as a command's pipe.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (fd < 0) return fd;
  struct stat st {};
  if (fstat(fd, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
    ignore_sigpipe();
  } else {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }
  return fd;
}

FileDestination::~FileDestination() { close(); }

void FileDestination::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Done FileDestination::open(const KeepWaiting&) {
  fd_ = open_printer_file(path_, !device_);
  if (fd_ < 0) return Failure::of_errno("cannot open " + path_);
  struct stat st {};
  int reg = 0;
  has_status_ = fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode) && ioctl(fd_, LPGETSTATUS, &reg) == 0;
  return {};
}

uint8_t FileDestination::status() {
  constexpr uint8_t kReady = kPrinterNotBusy | kPrinterSelected;
  int reg = 0;
  if (!has_status_ || ioctl(fd_, LPGETSTATUS, &reg) != 0) return kReady;
  // The port's status register has BUSY inverted already, as the BIOS
  // reports it; the BIOS inverts acknowledge and error besides.
  const uint8_t bios = static_cast<uint8_t>((reg & 0xF8) ^ (LP_PACK | LP_PERRORP));
  if (!(bios & kPrinterNotBusy)) {
    // The program polls until the printer is ready: let it poll gently.
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
  return bios;
}

Taken FileDestination::take(const uint8_t* bytes, size_t n, const std::string&, const KeepWaiting& wait) {
  const Written w = write_all(fd_, bytes, n, wait);
  Taken taken;
  taken.reached = w.bytes;
  taken.stopped = w.gave_up;
  if (w.all() || w.gave_up) return taken;
  failed_batch_.assign(bytes, bytes + n);
  close();
  taken.done = Failure{"cannot write to " + path_, w.error};
  taken.page_cut = true;
  return taken;
}

Done FileDestination::end(const std::string&, const KeepWaiting&) {
  close();
  return {};
}

Unkept FileDestination::give_back(const Keep& keep) {
  if (!failed_batch_.empty()) keep(failed_batch_.data(), failed_batch_.size());
  failed_batch_.clear();
  return {};
}

}  // namespace pc
