// The two accept handlers that choose documents: a typed name, or a typed
// number of files of the current directory.
#include "applib/app.h"
#include "headscan/heading_bytes.h"
#include "headscan/headscan.h"

namespace {

constexpr int kNameChars = 13;  // the full stops are counted among these
constexpr int kMostFullStops = 4;

int full_stops(const char* text) {
  int n = 0;
  for (int i = 0; i < kNameChars && text[i] != '\0'; ++i) n += text[i] == '.';
  return n;
}

}  // namespace

void print_name_at_page_top(App& app, const char* name) {
  printer_name_page(app, name);
  app.screen.output_route = kRoutePrinter;
  app.printer.printer_line = 1;
  set_position(app, screen_pos(kNameLine, kNameColumn));
  print_name(app, name);
  app.screen.output_route = kRouteScreen;
}

HandlerAnswer print_named_document(App& app, Headscan& hs, const char* typed) {
  app.files.block_size = kScanBlockSize;
  app.files.pass_number = 0;
  const int stops = full_stops(typed);
  print_name_at_page_top(app, typed);
  if (stops > kMostFullStops) {
    tell_open_failure(app);
    return {};
  }
  if (!print_document_headings(app, hs, typed)) return {};
  return {true, 0};
}

HandlerAnswer take_scan_count(App& app, Headscan& hs, const char* typed) {
  const ParsedNumber n = parse_decimal(typed);
  if (!n.ok) return {};
  hs.scan_count = static_cast<uint16_t>(n.value);
  return {true, scan_directory(app, hs, hs.scan_count)};
}
