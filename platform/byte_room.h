// A buffer of bytes that grows without clearing what it adds and keeps its
// room when emptied: the large buffers that threads fill one after
// another, used again rather than freed, so that the C library's heap
// neither clears them each time nor keeps a freed one for every thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace pc {

class ByteRoom {
 public:
  // Room for at least n bytes, the first `size()` kept.
  void reserve(size_t n);
  void resize(size_t n) { size_ = n; }  // within the room reserved
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }
  size_t room() const { return room_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
  size_t room_ = 0;
};

}  // namespace pc
