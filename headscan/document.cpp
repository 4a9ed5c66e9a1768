// One document's page: open it, scan its blocks for headings, finish the
// page.
#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/headscan.h"

namespace {

constexpr uint8_t kFailureLines = 0x0C;  // group 1: "Unable to Open File", "Press ENTER To Continue"

bool print_open_document(App& app, Headscan& hs, const pc::DosResult& open) {
  if (open.carry) {
    tell_open_failure(app);
    return false;
  }
  hs.scan = HeadingScan{};
  block_pass(app, static_cast<uint16_t>(open.value), hs.document_buffer,
             [&hs](App& a, uint8_t* buffer, uint16_t length, uint16_t) { heading_visitor(a, hs, buffer, length); });
  app.screen.output_route = kRoutePrinter;
  if (!hs.scan.found) {
    set_position(app, screen_pos(kFirstHeadingLine, kHeadingColumn));
    printer_print_text(app, "No Headings");
  }
  printer_put_char(app, kFormFeed);
  app.screen.output_route = kRouteScreen;
  return true;
}

}  // namespace

void tell_open_failure(App& app) {
  beep(app);
  show_message(app, 1, kFailureLines);
  wait_key(app);
}

// Read and write, as the office application opens its documents: a
// read-only file does not open. Nor does anything that is not a plain file.
bool print_document_headings(App& app, Headscan& hs, const char* name) {
  return print_open_document(app, hs, app.pc.files().open(name, pc::kAccessReadWrite));
}

bool print_found_document_headings(App& app, Headscan& hs) {
  return print_open_document(app, hs, app.pc.files().open_found(pc::kAccessReadWrite));
}
