// A device or a file as LPT1: a parallel port (/dev/lp0) or a USB printer
// (/dev/usb/lp0), whose busy line is read where it has one; a file the
// pages are appended to; a FIFO, whose reader is waited for as a
// command's pipe. A device is never created: a printer that is not
// plugged in is a device that cannot be opened.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer/destination.h"

namespace pc {

class FileDestination : public Destination {
 public:
  FileDestination(std::string path, bool device) : path_(std::move(path)), device_(device) {}
  ~FileDestination() override;

  std::string name() const override { return path_; }
  Done open(const KeepWaiting& wait) override;
  bool has_busy_line() const override { return has_status_; }
  uint8_t status() override;
  Taken take(const uint8_t* bytes, size_t n, const std::string& title, const KeepWaiting& wait) override;
  Done end(const std::string& title, const KeepWaiting& wait) override;
  // The batch it could not write, whole; the batches before it stay written.
  Unkept give_back(const Keep& keep) override;

 private:
  void close();

  std::string path_;
  bool device_;
  int fd_ = -1;
  bool has_status_ = false;  // a parallel port that answers LPGETSTATUS
  std::vector<uint8_t> failed_batch_;
};

// Opens a file for appending as LPT1 and its fallback file are: created
// unless it is a device, a FIFO or socket without blocking (a reader that
// has gone away gives EPIPE), any other file blocking. -1 with errno.
int open_printer_file(const std::string& path, bool create);

}  // namespace pc
