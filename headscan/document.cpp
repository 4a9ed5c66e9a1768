// One document's page: open it, scan its blocks for headings, finish the
// page.
#include "headscan/document.h"

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_visitor.h"
#include "headscan/messages.h"

namespace {

bool print_open_document(App& app, Headscan& hs, const Opened& open) {
  if (!open.handle) {
    tell_open_failure(app);
    return false;
  }
  hs.scan = HeadingScan{};
  const BlockPass pass{.handle = *open.handle, .buffer = hs.document_buffer, .block_size = hs.block_size};
  block_pass(app, pass, [&app, &hs](uint8_t* buffer, uint16_t length, uint16_t) {
    heading_visitor(app, hs, buffer, length);
    return BlockAnswer{};
  });
  const PrinterRoute on_paper(app);
  if (!hs.scan.found) {
    set_position(app, screen_pos(kFirstHeadingLine, kHeadingColumn));
    printer_print_text(app, "No Headings");
  }
  printer_put_char(app, kFormFeed);
  return true;
}

}  // namespace

// Read and write, as the office application opens its documents: a
// read-only file does not open. Nor does anything that is not a plain file.
bool print_document_headings(App& app, Headscan& hs, const char* name) {
  return print_open_document(app, hs, try_open(app, name));
}

bool print_found_document_headings(App& app, Headscan& hs) {
  return print_open_document(app, hs, try_open_found(app));
}
