// The record view: cuts each block into records, shows the records at or
// after the view offset as a dump, offers the change byte, and sends the
// records that are not deleted to the copy: a block whose records are all
// kept goes from the input buffer as it is, only a block with a deleted
// record is gathered in the copy buffer. Once nothing more can be shown,
// deleted or changed, the rest of the file goes to the copy as it stands.
// The input file is never written: no block is written back.
#include "recpatch/record_view.h"

#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "applib/app.h"
#include "platform/scan_codes.h"
#include "platform/visible_text.h"

namespace {

constexpr uint8_t kStatusRow = 24;
constexpr uint32_t kLineBytes = 80;
constexpr uint32_t kDumpLines = 8;  // rows 0-23; bytes past the 640th are not shown

void put_at(App& app, uint32_t row, uint32_t col, uint8_t c) {
  set_position(app, screen_pos(static_cast<uint8_t>(row), static_cast<uint8_t>(col)));
  put_char(app, c);
}

// Byte j of the record: character row, high digit row, low digit row.
void show_byte(App& app, uint32_t j, uint8_t b) {
  const uint32_t line = j / kLineBytes;
  if (line >= kDumpLines) return;
  const uint32_t row = line * 3;
  const uint32_t col = j % kLineBytes;
  put_at(app, row + 1, col, static_cast<uint8_t>(pc::kHexDigits[b >> 4]));
  put_at(app, row + 2, col, static_cast<uint8_t>(pc::kHexDigits[b & 0x0F]));
  if (b >= 0x20 && b <= 0x7A) put_at(app, row, col, b);
}

// An offset or record number, unsigned, in decimal.
void print_unsigned(App& app, uint64_t v) {
  if (v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
    print_number(app, static_cast<int32_t>(v));
    return;
  }
  print_unsigned(app, v / 10);
  put_char(app, static_cast<uint8_t>('0' + v % 10));
}

void print_at(App& app, uint8_t col, const char* text) {
  set_position(app, screen_pos(kStatusRow, col));
  print_text(app, text);
}

enum class Choice { Keep, Delete, Stop };

Choice ask_operator(App& app, const PatchJob& job, RecordView& view) {
  print_at(app, 10, "ENTER=Continue");
  print_at(app, 26, "F5=Delete");
  print_at(app, 37, "F10=Go to End");
  print_at(app, 52, "ESC=Abort");
  if (job.record_mode) {
    print_at(app, 63, "Record: ");
    print_unsigned(app, view.record_number);
  }
  print_at(app, 0, "ENTRY:");
  switch (key_scan(wait_key(app))) {
    case pc::scan::kF5:
      if (job.record_mode) return Choice::Delete;
      beep(app);
      return Choice::Keep;
    case pc::scan::kF10:
      view.view_offset = kNoOffset;
      return Choice::Keep;
    case pc::scan::kEsc:
      return Choice::Stop;
    default:
      return Choice::Keep;
  }
}

// A block the engine sent to the copy as it stands: nothing is shown, the
// screen is cleared as its first record would have cleared it, and the
// counts move on as if its records had been walked.
void pass_copied_block(App& app, RecordView& view, uint16_t length) {
  view.copy_fill = length;
  if (length == 0) return;
  clear_screen(app);
  const uint32_t size = view.record_size;
  const uint32_t records = (length + size - 1) / size;
  // Only the file's last record can be short; the shorter size stays.
  view.record_size = static_cast<uint16_t>(length - (records - 1) * size);
  view.record_number += records;
  view.block_base += length;
}

// Offers byte for change on row 24: its new value, or nothing when the
// operator refused.
std::optional<uint8_t> patch_dialogue(App& app, const PatchJob& job, uint8_t byte, uint64_t pass_offset) {
  print_at(app, 10, "Change Byte ");
  print_unsigned(app, job.start_offset + pass_offset);
  print_at(app, 30, "Equal To ");
  print_number(app, byte);
  print_at(app, 43, "CHANGE TO:");
  const ScreenPos field = screen_pos(kStatusRow, 54);
  set_position(app, field);
  const LineResult typed = read_line(app, 4, field);
  if (!typed.accepted) return std::nullopt;  // as Esc in the view: nothing to tell
  const std::string& text = typed.text;
  const std::string refused = "new value of byte " + std::to_string(job.start_offset + pass_offset) + ": ";
  const std::string copy_kept = job.write_copy ? "; the copy keeps the records of the earlier blocks" : "";
  if (text.empty()) {
    note_end(app, refused + "none typed" + copy_kept);
    return std::nullopt;
  }
  const std::optional<uint32_t> n = parse_decimal(text.c_str());
  // Tested on the low 16 bits, so that a negative value is refused too.
  if (!n || (*n & 0xFFFF) > 255) {
    note_end(app, refused + text + " is not a number from 0 to 255" + copy_kept);
    return std::nullopt;
  }
  return static_cast<uint8_t>(*n);
}

}  // namespace

BlockAnswer record_view(App& app, const PatchJob& job, RecordView& view, uint8_t* buffer, uint16_t length) {
  if (!buffer) {
    pass_copied_block(app, view, length);
    return {};
  }
  view.copy_fill = 0;
  // Set at the block's first deleted record: from then on the kept records
  // are gathered in copy_buffer. Until then they are the block's first
  // copy_fill bytes, as they stand in the input buffer.
  bool gathering = false;
  uint16_t p = 0;
  uint16_t left = length;
  bool clear_next = true;
  while (left > 0) {
    if (clear_next) clear_screen(app);
    // Only the file's last record can be short; the shorter size stays.
    if (left <= view.record_size) view.record_size = left;
    const uint16_t size = view.record_size;
    const uint64_t first = view.block_base + p;
    const bool displayed = first >= view.view_offset;
    Choice choice = Choice::Keep;
    if (displayed) {
      for (uint16_t j = 0; j < size; ++j) {
        const uint64_t offset = first + j;
        show_byte(app, j, buffer[p + j]);
        if (offset == job.change_offset && job.change_offset != kNoOffset) {
          const std::optional<uint8_t> changed = patch_dialogue(app, job, buffer[p + j], offset);
          if (!changed) return {.next = PassNext::Stop};
          buffer[p + j] = *changed;
          view.byte_changed = true;
        }
      }
      if (view.byte_changed) {
        view.view_offset = kNoOffset;  // as F10, without a key
      } else {
        choice = ask_operator(app, job, view);
      }
      if (choice == Choice::Stop) return {.next = PassNext::Stop};
    }
    if (job.write_copy && choice == Choice::Delete && !gathering) {
      std::memcpy(view.copy_buffer, buffer, view.copy_fill);
      gathering = true;
    }
    if (job.write_copy && choice == Choice::Keep) {
      if (gathering) std::memcpy(view.copy_buffer + view.copy_fill, buffer + p, size);
      view.copy_fill = static_cast<uint16_t>(view.copy_fill + size);
    }
    p = static_cast<uint16_t>(p + size);
    left = static_cast<uint16_t>(left - size);
    ++view.record_number;
    clear_next = displayed;
  }
  view.block_base += length;
  if (!job.write_copy) return {};
  append_to_file(app, job.copy_handle, gathering ? view.copy_buffer : buffer, view.copy_fill);
  // Running to the end: no later record can be shown, deleted or changed.
  if (view.view_offset == kNoOffset) return {.next = PassNext::RestTo, .rest_handle = job.copy_handle};
  return {};
}
