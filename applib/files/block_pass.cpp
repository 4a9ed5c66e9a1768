// The block engine: one whole-file pass in blocks, with the running block
// counter on the bottom line and write-back of changed blocks. The counter
// is the sign of life of a long pass: the machine is told of each block, so
// that the screen shows it between key waits too.
//
// The file's true length and the bytes really read rule: positions are
// 64-bit, a start beyond a file that has shrunk since is its end, and the
// visitor is handed the count read. A short read is the end of the file,
// wherever the length said it would be.
#include "applib/app.h"

void block_pass(App& app, uint16_t handle, uint8_t* buffer, const RecordVisitor& visitor,
                std::optional<uint32_t> start) {
  FileState& f = app.files;
  const uint64_t length = file_service(app, SeekEnd, {.handle = handle}).position;
  uint64_t position = start.value_or(0);
  uint64_t remaining = length > position ? length - position : 0;
  for (;;) {
    const uint16_t asked = remaining < f.block_size ? static_cast<uint16_t>(remaining) : f.block_size;
    const uint16_t count =
        file_service(app, ReadAt, {.handle = handle, .offset = position, .buffer = buffer, .count = asked})
            .count;
    f.block_changed = false;
    set_position(app, screen_pos(24, 0));
    ++f.pass_number;
    if (app.screen.output_route != kRoutePrinter) {
      print_text(app, "Pass ");
      print_number(app, f.pass_number);
    }
    app.pc.show_progress();
    visitor(app, buffer, count, handle);
    if (f.block_changed) {
      file_service(app, WriteAt, {.handle = handle, .offset = position, .buffer = buffer, .count = count});
      f.block_changed = false;
    }
    remaining -= count;
    if (f.stop_requested || remaining == 0 || count < asked) {
      f.stop_requested = false;
      file_service(app, Close, {.handle = handle});
      return;
    }
    position += count;
  }
}
