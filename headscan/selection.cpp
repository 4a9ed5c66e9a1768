// The two accept handlers that choose documents: a typed name, or a typed
// number of files of the current directory.
#include "headscan/selection.h"

#include "applib/app.h"
#include "headscan/directory_scan.h"
#include "headscan/document.h"
#include "headscan/messages.h"
#include "headscan/names.h"

namespace {

constexpr int kNameChars = 13;  // the full stops are counted among these
constexpr int kMostFullStops = 4;

int full_stops(const char* text) {
  int n = 0;
  for (int i = 0; i < kNameChars && text[i] != '\0'; ++i) n += text[i] == '.';
  return n;
}

}  // namespace

HandlerAnswer print_named_document(App& app, Headscan& hs, const char* typed) {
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
  const std::optional<uint32_t> n = parse_decimal(typed);
  if (!n) return {};
  hs.scan_count = static_cast<uint16_t>(*n);
  return {true, scan_directory(app, hs, hs.scan_count)};
}
