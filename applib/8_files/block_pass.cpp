// The block engine: one whole-file pass in blocks, with the running block
// counter on the bottom line and write-back of changed blocks. The counter
// is the sign of life of a long pass: the machine is told of each block, so
// that the screen shows it between key waits too. The rest of a file that
// the visitor has sent to a copy as it stands goes there without being
// read, and each of its blocks is still counted and handed over, so that
// the counter runs on as it would have.
//
// The file's true length and the bytes really read rule: positions are
// 64-bit, a start beyond a file that has shrunk since is its end, and the
// visitor is handed the count read or copied. A short read or copy is the
// end of the file, wherever the length said it would be.
#include "applib/8_files/files.h"

#include <algorithm>

#include "platform/pc.h"

namespace {

// The rest of a file sent to another is copied ahead of the counter in runs
// that end on a multiple of this many bytes of the file: the kernel copies
// a run between page boundaries far faster than one that begins or ends
// inside a page, as a run of whole blocks mostly would.
constexpr uint64_t kRestRunBytes = uint64_t{4} << 20;

}  // namespace

void block_pass(FilesLevel& app, const BlockPass& pass, const RecordVisitor& visitor) {
  const uint16_t handle = pass.handle;
  const uint64_t length = file_length(app, handle);
  uint64_t position = pass.start.value_or(0);
  uint64_t remaining = length > position ? length - position : 0;
  std::optional<uint16_t> rest_to;
  uint64_t copied_ahead = 0;  // bytes of the rest copied for blocks not yet handed over
  uint16_t& counter = app.files.pass_number;
  counter = pass.counted;
  for (;;) {
    const uint16_t asked = remaining < pass.block_size ? static_cast<uint16_t>(remaining) : pass.block_size;
    uint8_t* block = pass.buffer;
    uint16_t count = 0;
    if (rest_to) {
      // Each block is counted and handed over once its bytes are all in
      // the copy, or the file has ended.
      const uint64_t end = position + remaining;
      while (copied_ahead < asked) {
        const uint64_t from = position + copied_ahead;
        const uint64_t to = std::min(end, (from / kRestRunBytes + 1) * kRestRunBytes);
        const auto run = static_cast<uint32_t>(to - from);
        const uint32_t got = append_from(app, *rest_to, handle, from, run);
        copied_ahead += got;
        if (got < run) break;
      }
      block = nullptr;
      count = static_cast<uint16_t>(std::min<uint64_t>(asked, copied_ahead));
      copied_ahead -= count;
    } else {
      count = read_at(app, handle, position, pass.buffer, asked);
    }
    set_position(app, screen_pos(24, 0));
    ++counter;
    if (app.output.route != OutputRoute::Printer) {
      print_text(app, "Pass ");
      print_number(app, counter);
    }
    app.pc.show_progress();
    const BlockAnswer answer = visitor(block, count, handle);
    if (answer.write_back && block) {
      write_at(app, handle, position, pass.buffer, count);
    }
    if (answer.next == PassNext::RestTo) rest_to = answer.rest_handle;
    remaining -= count;
    if (answer.next == PassNext::Stop || remaining == 0 || count < asked) {
      close_file(app, handle);
      return;
    }
    position += asked;
  }
}
