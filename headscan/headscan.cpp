// The heading printer's start-up and its home-menu loop.
#include "headscan/headscan.h"

#include "applib/app.h"
#include "headscan/directory_scan.h"
#include "headscan/menu_handlers.h"
#include "headscan/messages.h"

namespace {

constexpr uint8_t kBufferBlocks = 5;
constexpr ScreenPos kMenuTopLeft = screen_pos(4, 14);
constexpr ScreenPos kMenuBottomRight = screen_pos(9, 65);
constexpr uint8_t kFirstField = 1;
constexpr uint8_t kReadyMessage = 0x01;  // group 1: "Press ENTER When Ready"
constexpr uint8_t kCountMessage = 0x02;  // group 1: "Enter Number of Files To Scan"

// A blank screen, the title line with the date, one message.
void draw_menu_screen(App& app, uint8_t message) {
  clear_screen(app);
  draw_title_line(app, app.title.home_caption, 0);
  app.messages.shown_group = 0;
  show_message(app, 1, message);
}

// The home menu and the scan menu, cycle after cycle, until an ending that
// is not a way to the other menu.
void run_home_menus(App& app, Headscan& hs) {
  for (;;) {
    install_home_handlers(app, hs);
    draw_menu_screen(app, kReadyMessage);
    uint16_t r = run_menu(app, kMenuTopLeft, kMenuBottomRight, kHomeMenuGroup, kFirstField);
    // Only ENTER on the first field leads on to the scan menu.
    if (r != 0 || app.forms.form.current_field_number != kFirstField) return;

    install_scan_handlers(app, hs);
    draw_menu_screen(app, kCountMessage);
    r = run_menu(app, kMenuTopLeft, kMenuBottomRight, kScanMenuGroup, kFirstField);
    if (r != 0 && r != kScanExhausted) return;
  }
}

}  // namespace

void take_buffers(App& app, Headscan& hs) {
  hs.document_buffer = block_bytes(app, 0);
  hs.carry_area = block_bytes(app, 1);
  hs.carry_room = hs.carry_area ? static_cast<uint16_t>(kBlockParagraphs * 16) : 0;
}

void headscan_main(App& app) {
  install_messages(app);
  reserve_buffers(app, kBufferBlocks);
  load_basic_files(app);
  Headscan hs;
  take_buffers(app, hs);
  detect_video(app);
  run_home_menus(app, hs);
}
