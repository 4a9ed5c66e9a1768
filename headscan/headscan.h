// The heading printer: its own state, the document selection of its menus
// and the heading scan.
#pragma once

#include <cstdint>

#include "applib/forms/forms.h"
#include "applib/screen/screen.h"
#include "platform/dos_files.h"

struct App;

// Where the next heading goes on paper. The line is counted wide, so that a
// document with more heading lines than a byte counts still gets each one on
// a line of its own; the column never changes.
struct PaperPos {
  uint32_t line = 3;
  uint8_t column = 5;
};

// The scan of one document, reset when it is opened and carried from block
// to block.
struct HeadingScan {
  bool found = false;       // a heading has been printed
  bool title_done = false;  // the title phase has run (first block only)
  PaperPos print_pos;
  uint8_t caps_count = 0;    // capitals in the current run, 0 to 4
  uint16_t caps_start = 0;   // where the run began, in this block
  uint8_t marker_hold = 0;   // while above 0 a marker is ignored
  uint8_t space_count = 0;   // spaces to pass before the extra line
  uint8_t line_feeds = 0;    // counted to 255 and held there: only 0 matters
  // A run of capitals still open when its block ended is kept in the carry
  // area, from its first capital to its first stop byte (or the block's end).
  uint16_t carried = 0;          // bytes kept; 0: the run (if any) began in this block
  bool carried_ended = false;    // the kept bytes end where the run met a stop byte
};

// The program's own state beside the library's.
struct Headscan {
  HeadingScan scan;
  // DocumentName: the name being printed by a scan, whole, however long the
  // host's name is.
  char document_name[pc::kFindNameBytes] = {};
  ScreenPos listing_pos = 0;  // ListingPos
  uint16_t scan_count = 0;
  pc::FindData search_area{};      // SearchArea, the scan's disk transfer area
  uint8_t* document_buffer = nullptr;  // the first reserved block
  uint8_t* carry_area = nullptr;       // the second: the open run of capitals
  uint16_t carry_room = 0;
  // What the scan of a block prints, handed to the printer as one run when
  // the block is done or the room is full.
  uint8_t printed[8192] = {};
  uint16_t printed_size = 0;
};

// The whole program, from start-up to its end.
void headscan_main(App& app);
// The reserved blocks the program works in: documents in the first, an
// open run of capitals carried over in the second.
void take_buffers(App& app, Headscan& hs);
// The home menu and the scan menu, cycle after cycle, until an ending that
// is not a way to the other menu.
void run_home_menus(App& app, Headscan& hs);

// --- the menus' handlers ---
HandlerAnswer end_menu_zero(App& app, DataBlock base, uint8_t offset);
PreEntryAnswer choose_on_enter(App& app);
PreEntryAnswer prompt_for_filename(App& app);
// Slots 1 to 5 for each menu.
void install_home_handlers(App& app, Headscan& hs);
void install_scan_handlers(App& app, Headscan& hs);

// --- document selection ---
constexpr uint16_t kScanBlockSize = 64000;
constexpr uint16_t kScanExhausted = 0xFFFF;

// The accept handlers behind slots 3 and 1 (scan menu), given the typed text.
HandlerAnswer print_named_document(App& app, Headscan& hs, const char* typed);
HandlerAnswer take_scan_count(App& app, Headscan& hs, const char* typed);
uint16_t scan_directory(App& app, Headscan& hs, uint16_t count);
void scan_one_file(App& app, Headscan& hs);
// A name on the screen or paper: control bytes (00h-1Fh, 7Fh) as '?', at
// most max_chars of it.
void print_name(App& app, const char* name, uint32_t max_chars = UINT32_MAX);

// The name on line 2 from column 20 of a new page.
void print_name_at_page_top(App& app, const char* name);
// The bell, "Unable to Open File" and "Press ENTER To Continue", and a key.
void tell_open_failure(App& app);

// --- heading extraction ---
enum class TextClass : uint8_t { Stop, Text, Letter };

bool print_document_headings(App& app, Headscan& hs, const char* name);
// The same for the directory search's match, opened as the entry it is.
bool print_found_document_headings(App& app, Headscan& hs);
void heading_visitor(App& app, Headscan& hs, const uint8_t* buffer, uint16_t length);
uint16_t print_heading(App& app, Headscan& hs, const uint8_t* buffer, uint16_t length, uint16_t s);
TextClass classify_text_byte(HeadingScan& scan, uint8_t b);
