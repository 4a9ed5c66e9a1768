// The heading printer: its own state, the layout of its page, and its
// start-up and home-menu loop (headscan.cpp). What each of its other files
// does is declared in the header of the same name.
#pragma once

#include <cstdint>

#include "applib/3_output/output.h"
#include "platform/dos_files.h"

struct App;

constexpr uint16_t kScanBlockSize = 64000;

// The page: the document's name on line 2 from column 20, its headings from
// line 3 at column 5.
constexpr uint8_t kNameLine = 2;
constexpr uint8_t kNameColumn = 20;
constexpr uint8_t kFirstHeadingLine = 3;
constexpr uint8_t kHeadingColumn = 5;

// Where the next heading goes on paper. The line is counted wide, so that a
// document with more heading lines than a byte counts still gets each one on
// a line of its own; the column never changes.
struct PaperPos {
  uint32_t line = kFirstHeadingLine;
  uint8_t column = kHeadingColumn;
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
  // The name being printed by a scan, whole, however long the
  // host's name is.
  char document_name[pc::kFindNameBytes] = {};
  ScreenPos listing_pos = 0;  // where the scan lists its next document
  uint16_t scan_count = 0;
  pc::FindData search_area{};      // the scan's disk transfer area
  uint8_t* document_buffer = nullptr;  // the first reserved block
  uint16_t block_size = kScanBlockSize;  // what each block of a document's pass holds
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
