// The directory scan: documents of the current directory in the order of
// their names, as the directory search gives them, each printed on its
// page and listed on the screen.
#include "headscan/directory_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "applib/app.h"
#include "headscan/document.h"
#include "headscan/messages.h"
#include "headscan/names.h"
#include "headscan/scan_ahead.h"

namespace {

constexpr ScreenPos kFirstListed = screen_pos(3, 9);
constexpr uint8_t kLastListedRow = 23;
constexpr char kEveryFile[] = "*.*";
constexpr uint16_t kPlainHiddenSystem = pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem;
// The entries the scan ahead is given at a time.
constexpr size_t kEntriesGiven = 512;

// The scan ahead of a directory scan, and how far into the search's
// entries it has been given them.
struct Ahead {
  std::unique_ptr<ScanAhead> scan;
  size_t given_to = 0;
};

// One match: its page, and its line in the listing. The scan ahead of the
// entries after it begins with the first page, on the line its name
// leaves the printer, and is given more entries when it runs short.
void scan_one_file(App& app, Headscan& hs, Ahead& ahead, bool first) {
  std::memcpy(hs.document_name, hs.search_area.name, sizeof hs.document_name);
  hs.document_name[sizeof hs.document_name - 1] = '\0';
  print_name_at_page_top(app, hs.document_name);
  if (first) {
    const int workers = hs.ahead_workers >= 0 ? hs.ahead_workers : ScanAhead::workers_here();
    if (workers > 0) {
      ahead.scan = std::make_unique<ScanAhead>(hs, app.output.printer_line, workers);
      if (!ahead.scan->running()) ahead.scan.reset();
      hs.ahead = ahead.scan.get();
    }
  }
  if (ahead.scan && ahead.scan->wants_entries()) {
    const pc::DosFiles& files = app.pc.files();
    const size_t from = std::max(files.search_place(), ahead.given_to);
    const std::vector<std::string> entries = files.search_entries(from, kEntriesGiven);
    ahead.given_to = from + entries.size();
    if (!entries.empty()) ahead.scan->add_entries(entries);
  }

  ScreenPos at = hs.listing_pos;
  hs.listing_pos = screen_pos(pos_row(at) + 1, pos_col(at));
  if (pos_row(at) > kLastListedRow) {
    clear_screen(app);
    at = kFirstListed;
    hs.listing_pos = screen_pos(pos_row(kFirstListed) + 1, pos_col(kFirstListed));
  }
  set_position(app, at);
  // Cut at the last column, so that a long name never runs into the next row.
  print_name(app, hs.document_name, static_cast<uint32_t>(pc::kCols - pos_col(at)));

  // The match itself: its name may read as another file's DOS name.
  print_found_document_headings(app, hs);
}

}  // namespace

uint16_t scan_directory(App& app, Headscan& hs, uint16_t count) {
  clear_screen(app);
  hs.listing_pos = kFirstListed;
  pc::FindData* const saved_dta = get_dta(app);
  set_dta(app, &hs.search_area);
  // The next match is looked for before the count: a directory of exactly
  // count files ends as an exhausted one.
  bool more = find_first(app, kEveryFile, kPlainHiddenSystem);
  Ahead ahead;
  struct Unset {
    Headscan& hs;
    ~Unset() { hs.ahead = nullptr; }
  } unset{hs};  // also on a way out of the program
  for (bool first = true; more; first = false) {
    scan_one_file(app, hs, ahead, first);
    more = find_next(app);
    if (more && --count == 0) {
      set_dta(app, saved_dta);
      return 0;
    }
  }
  tell_open_failure(app);
  set_dta(app, saved_dta);
  return kScanExhausted;
}
