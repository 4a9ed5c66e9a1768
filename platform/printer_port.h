// The first parallel printer, LPT1, as a Linux user reaches it: a device
// (/dev/lp0, /dev/usb/lp0), a file appended to, or "|command" taking the raw
// bytes on its standard input.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

class PrinterPort {
 public:
  // lpt1: the LPT1 setting; unset: /dev/lp0 when it is there and writable,
  // otherwise LPT1.PCL in the user's home directory.
  explicit PrinterPort(std::optional<std::string> lpt1);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  uint8_t status();     // BIOS int 17h function 02h
  void put(uint8_t c);  // function 00h: buffered, sent at each form feed
  void flush();         // before a key wait and at the end

 private:
  std::optional<std::string> setting_;
  std::vector<uint8_t> pending_;
};

}  // namespace pc
