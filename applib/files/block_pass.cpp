// The block engine: one whole-file pass in blocks, with the running block
// counter on the bottom line and write-back of changed blocks.
#include "applib/app.h"

void block_pass(App& app, uint16_t handle, uint8_t* buffer, const RecordVisitor& visitor,
                std::optional<uint32_t> start) {
  FileState& f = app.files;
  const uint32_t length = file_service(app, SeekEnd, {.handle = handle}).position;
  uint32_t position = start.value_or(0);
  uint32_t remaining = length - position;
  for (;;) {
    const uint16_t count = remaining < f.block_size ? static_cast<uint16_t>(remaining) : f.block_size;
    file_service(app, ReadAt, {.handle = handle, .offset = position, .buffer = buffer, .count = count});
    f.block_changed = false;
    set_position(app, screen_pos(24, 0));
    ++f.pass_number;
    if (app.screen.output_route != kRoutePrinter) {
      print_text(app, "Pass ");
      print_number(app, f.pass_number);
    }
    visitor(app, buffer, count, handle);
    if (f.block_changed) {
      file_service(app, WriteAt, {.handle = handle, .offset = position, .buffer = buffer, .count = count});
      f.block_changed = false;
    }
    remaining -= count;
    if (f.stop_requested || remaining == 0) {
      f.stop_requested = false;
      file_service(app, Close, {.handle = handle});
      return;
    }
    position += count;
  }
}
