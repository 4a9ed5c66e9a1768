#include "platform/printer_only_machine.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// What the room grows by at the least, once what it holds is used.
constexpr size_t kLeastRoom = size_t{64} << 10;

}  // namespace

void PrinterOnlyMachine::printer_bytes(const uint8_t* bytes, size_t n) {
  const std::span<uint8_t> room = printer_room(n);
  std::memcpy(room.data(), bytes, n);
  printer_gathered(n);
}

std::span<uint8_t> PrinterOnlyMachine::printer_room(size_t want) {
  const size_t used = printed_->size();
  printed_->reserve(used + std::max(want, kLeastRoom));
  return {printed_->data() + used, printed_->room() - used};
}

}  // namespace pc
