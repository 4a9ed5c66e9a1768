// The heading printer's state, at the bottom of its files: the scan of
// one document, carried from block to block, and the program's own state
// beside the library's.
#pragma once

#include <cstdint>

#include "applib/3_output/output.h"
#include "platform/dos_files.h"

constexpr uint16_t kScanBlockSize = 64000;

// A page's headings from line 3 at column 5.
constexpr uint8_t kFirstHeadingLine = 3;
constexpr uint8_t kHeadingColumn = 5;

// Where the next heading goes on paper. The line is counted wide, so that a
// document with more heading lines than a byte counts still gets each one on
// a line of its own; the column never changes.
struct PaperPos {
  uint32_t line = kFirstHeadingLine;
  static constexpr uint8_t column = kHeadingColumn;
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

class ScanAhead;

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
  // What the scan of a block prints is made in the printer's room
  // (printer_room) and handed over as one run when the block is done or
  // the room is full.
  uint8_t* printed = nullptr;
  size_t printed_room = 0;
  size_t printed_size = 0;
  // While a directory scan runs on a machine of several processors: the
  // documents it comes to next, scanned ahead (scan_ahead.h).
  ScanAhead* ahead = nullptr;
  int ahead_workers = -1;  // the threads it may take; -1: as many as the machine has to spare
};
