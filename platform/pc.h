// The stand-in PC: the services the programs ask of DOS and the BIOS.
//
// The text buffer, the cursor and DOS memory are emulated here for every
// machine; what differs between machines (where keys come from, how the
// screen is shown, where printer bytes go, the date) sits behind the
// virtual hooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "platform/dos_files.h"
#include "platform/dos_memory.h"

namespace pc {

constexpr int kRows = 25;
constexpr int kCols = 80;
constexpr int kTextBufferBytes = kRows * kCols * 2;

// Where a cell's character sits in the text buffer; its attribute follows.
constexpr int cell_offset(int row, int col) { return (row * kCols + col) * 2; }

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

// DOS function 4Ch unwinds to the program's entry as this exception.
struct ProgramEnd {
  uint8_t exit_code;
};

struct DosDate {
  uint16_t year;  // 1980-2099
  uint8_t month;  // 1-12
  uint8_t day;    // 1-31
  uint8_t weekday;  // 0 = Sunday
};

// Printer status bits as BIOS int 17h function 02h reports them.
constexpr uint8_t kPrinterNotBusy = 0x80;
constexpr uint8_t kPrinterSelected = 0x10;

class Machine {
 public:
  // Every machine has its drives from the start, and DOS memory of 640 KB
  // unless it says otherwise (paragraphs above the prefix segment).
  explicit Machine(DriveMap drives, uint32_t memory_paragraphs = DosMemory::kPoolEnd - DosMemory::kPrefixSegment);
  virtual ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // --- DOS (int 21h) ---
  // 02h: BEL rings the bell; CR, LF and BS move the cursor; anything else is
  // written at the cursor keeping the cell's attribute.
  void dos_put_char(uint8_t c);
  virtual DosDate dos_get_date() = 0;  // 2Ah
  DosMemory& memory() { return memory_; }
  DosFiles& files() { return *files_; }
  // 4Ch: never returns; unwinds to the program's entry.
  [[noreturn]] void dos_end_program(uint8_t exit_code);

  // --- video BIOS (int 10h) ---
  virtual uint8_t video_mode() { return 3; }             // 0Fh
  void set_cursor(uint8_t row, uint8_t col);             // 02h
  uint8_t cursor_row() const { return cursor_row_; }
  uint8_t cursor_col() const { return cursor_col_; }
  // 06h: scroll rows top..bottom, columns left..right up by n (0 = blank all).
  void scroll_up(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right,
                 uint8_t n, uint8_t attr);
  void write_char_attr(uint8_t c, uint8_t attr, uint16_t count);  // 09h
  void teletype(uint8_t c);                                       // 0Eh
  // FEh, the multitasker's shadow buffer query: without a multitasker the
  // presumed segment comes back unchanged. A segment the multitasker names
  // answers to the text buffer from then on.
  uint16_t multitasker_buffer(uint16_t presumed);
  // The text buffer at a segment, for direct writes: the adapter's segment
  // for the current mode or the segment the multitasker answered. Any other
  // segment has no text buffer behind it (nullptr).
  uint8_t* video_memory(uint16_t segment);
  const uint8_t* text_buffer() const { return text_; }

  // --- keyboard BIOS (int 16h) ---
  // 00h: waits for one keystroke, scan code high, character low. The screen
  // is brought up to date before the wait.
  virtual uint16_t read_key() = 0;

  // --- printer BIOS (int 17h), printer 0 ---
  virtual uint8_t printer_status() = 0;      // 02h
  virtual void printer_byte(uint8_t c) = 0;  // 00h
  // A run of bytes, each printed with 00h once 02h says the printer is not
  // busy. A machine whose printer has no busy line to wait on takes the run
  // whole.
  virtual void printer_bytes(const uint8_t* bytes, size_t n);
  // Room where the next printer bytes are made in place, at least `want`
  // of them: printer_gathered(n) prints the first n made there, as
  // printer_bytes() prints a run. The room lasts until then; nothing else is
  // printed in between. A machine whose printer holds what it is sent lends
  // its own room and takes the bytes without a copy; this one gathers them
  // in a room of the machine's.
  virtual std::span<uint8_t> printer_room(size_t want);
  virtual void printer_gathered(size_t n);
  // The program begins a page for the named document. No service of the
  // PC: the host's printer names the page by it in what it reports.
  virtual void printer_page_for(std::string_view /*document*/) {}

  // The program is at work between key waits (a block of a long pass): a
  // machine that shows the screen brings it up to date now and then, so
  // that the pass counter is seen to move.
  virtual void show_progress() {}

  // Called once on every way out of a program (normal end, 4Ch, an
  // uncaught error): hand back the terminal; the printer's pending bytes
  // follow once it is back.
  virtual void end_session() {}

 protected:
  virtual void bell() = 0;
  // The multitasker's answer to FEh; none runs unless a machine says so.
  virtual uint16_t multitasker_answer(uint16_t presumed) { return presumed; }

 private:
  void advance_cursor();
  uint8_t text_[kTextBufferBytes];
  uint8_t cursor_row_ = 0;
  uint8_t cursor_col_ = 0;
  // The segment the text buffer answers to besides the adapter's.
  uint16_t shadow_segment_ = 0;
  DosMemory memory_;
  std::unique_ptr<DosFiles> files_;
  std::vector<uint8_t> printer_room_;
};

}  // namespace pc
