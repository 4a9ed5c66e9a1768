// The heading printer's start-up and its menus.
#include "headscan/headscan.h"

#include "applib/app.h"
#include "headscan/messages.h"

namespace {

constexpr uint8_t kBufferBlocks = 5;

}  // namespace

void take_buffers(App& app, Headscan& hs) {
  hs.document_buffer = block_bytes(app, 0);
  hs.carry_area = block_bytes(app, 1);
  hs.carry_room = hs.carry_area ? static_cast<uint16_t>(kBlockParagraphs * 16) : 0;
}

void headscan_main(App& app) {
  install_messages(app);
  reserve_buffers(app, kBufferBlocks);
  Headscan hs;
  take_buffers(app, hs);
  detect_video(app);
}
