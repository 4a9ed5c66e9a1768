// A machine with nothing but a printer, which keeps what it is sent: for a
// program's work done ahead on another thread, whose printed bytes the
// program's own machine prints later. It has no drives, no keys and no
// screen that anyone sees; a key asked of it ends the work (ProgramEnd).
#pragma once

#include <cstdint>
#include <span>

#include "platform/byte_room.h"
#include "platform/pc.h"

namespace pc {

class PrinterOnlyMachine : public Machine {
 public:
  // Its DOS memory is all but none: the work done on it takes none.
  PrinterOnlyMachine() : Machine(DriveMap{}, 1) {}
  // Where it prints from now on, after what `to` holds.
  void print_into(ByteRoom& to) { printed_ = &to; }

  DosDate dos_get_date() override { return {1980, 1, 1, 2}; }
  uint16_t read_key() override { throw ProgramEnd{0}; }
  uint8_t printer_status() override { return kPrinterNotBusy | kPrinterSelected; }
  void printer_byte(uint8_t c) override { printer_bytes(&c, 1); }
  void printer_bytes(const uint8_t* bytes, size_t n) override;
  // The room is where the next bytes are kept: they stay where they were
  // made, as the host's printer takes them.
  std::span<uint8_t> printer_room(size_t want) override;
  void printer_gathered(size_t n) override { printed_->resize(printed_->size() + n); }

 protected:
  void bell() override {}

 private:
  ByteRoom* printed_ = nullptr;
};

}  // namespace pc
