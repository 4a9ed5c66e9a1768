#include "platform/byte_room.h"

#include <cstring>

namespace pc {

void ByteRoom::reserve(size_t n) {
  if (n <= room_) return;
  // Half as much again, so that growing a little at a time costs few
  // copies and little room beyond what is used.
  const size_t room = room_ + room_ / 2 > n ? room_ + room_ / 2 : n;
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(room);
  if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  room_ = room;
}

}  // namespace pc
