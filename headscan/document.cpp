// One document's page: open it, scan its blocks for headings, finish the
// page.
#include "headscan/document.h"

#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/heading_visitor.h"
#include "headscan/messages.h"
#include "headscan/scan_ahead.h"

namespace {

// ahead: the document as scanned ahead, if it was; its blocks are taken
// for as long as they are the blocks read.
bool print_open_document(App& app, Headscan& hs, const Opened& open, const DocumentAhead* ahead) {
  if (!open.handle) {
    tell_open_failure(app);
    return false;
  }
  hs.scan = HeadingScan{};
  const BlockPass pass{.handle = *open.handle, .buffer = hs.document_buffer, .block_size = hs.block_size};
  size_t index = 0;
  block_pass(app, pass, [&](uint8_t* buffer, uint16_t length, uint16_t) {
    if (ahead && !ScanAhead::print_block(app, hs, *ahead, index++, buffer, length)) ahead = nullptr;
    if (!ahead) heading_visitor(app, hs, buffer, length);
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
  return print_open_document(app, hs, try_open(app, name), nullptr);
}

bool print_found_document_headings(App& app, Headscan& hs) {
  std::unique_ptr<DocumentAhead> ahead =
      hs.ahead && hs.search_area.size >= ScanAhead::kLeast ? hs.ahead->take(hs.document_name) : nullptr;
  const bool printed = print_open_document(app, hs, try_open_found(app), ahead.get());
  if (hs.ahead) hs.ahead->give_back(std::move(ahead));
  return printed;
}
