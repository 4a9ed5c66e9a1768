// Test-only program for the terminal tests: draws a double-line box and a
// reverse-video text, echoes typed characters and shows every keystroke it
// receives as four hex digits. Ctrl-Q ends it; Ctrl-G rings the bell; Ctrl-X
// changes nothing on the screen; Ctrl-E works for a second without reading
// keys, then ends (keys typed meanwhile are left unread); Ctrl-D ends through
// DOS function 4Ch; Ctrl-T throws an error; Ctrl-K aborts.
//   KEYPROBE_TRACE=path  each keystroke is also appended to the file, and a
//                        line "wait N" before each key wait, so a test can
//                        tell what the probe has seen without the screen.
//   KEYPROBE_FILL=1      fills rows 1-3 with all 256 characters.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "applib/app.h"
#include "applib/runtime/run_on_terminal.h"

namespace {

constexpr uint16_t kCtrlQ = 0x1011;
constexpr uint16_t kCtrlG = 0x2207;
constexpr uint16_t kCtrlX = 0x2D18;
constexpr uint16_t kCtrlE = 0x1205;
constexpr uint16_t kCtrlD = 0x2004;
constexpr uint16_t kCtrlT = 0x1414;
constexpr uint16_t kCtrlK = 0x250B;

void put_cell(uint8_t* text, int row, int col, uint8_t c, uint8_t attr) {
  text[pc::cell_offset(row, col)] = c;
  text[pc::cell_offset(row, col) + 1] = attr;
}

void write_at(pc::Machine& m, int row, int col, const char* s, uint8_t attr) {
  for (int i = 0; s[i] != 0; ++i) {
    m.set_cursor(static_cast<uint8_t>(row), static_cast<uint8_t>(col + i));
    m.write_char_attr(static_cast<uint8_t>(s[i]), attr, 1);
  }
}

void trace(const char* path, const char* line) {
  if (path == nullptr) return;
  if (FILE* f = std::fopen(path, "a")) {
    std::fputs(line, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

void probe(App& app) {
  pc::Machine& m = app.pc;
  const char* trace_path = std::getenv("KEYPROBE_TRACE");
  uint8_t* text = m.video_memory(pc::kColourSegment);
  // The frame: rows 4-8, columns 2-40.
  for (int c = 3; c < 40; ++c) {
    put_cell(text, 4, c, 0xCD, 0x07);
    put_cell(text, 8, c, 0xCD, 0x07);
  }
  for (int r = 5; r < 8; ++r) {
    put_cell(text, r, 2, 0xBA, 0x07);
    put_cell(text, r, 40, 0xBA, 0x07);
  }
  put_cell(text, 4, 2, 0xC9, 0x07);
  put_cell(text, 4, 40, 0xBB, 0x07);
  put_cell(text, 8, 2, 0xC8, 0x07);
  put_cell(text, 8, 40, 0xBC, 0x07);
  write_at(m, 6, 5, "REVERSE VIDEO", 0x70);
  write_at(m, 7, 5, "YELLOW ON BLUE", 0x1E);
  write_at(m, 0, 0, "keyprobe: Ctrl-Q ends", 0x07);
  if (const char* fill = std::getenv("KEYPROBE_FILL"); fill && *fill == '1') {
    for (int b = 0; b < 256; ++b) put_cell(text, 1 + b / 80, b % 80, static_cast<uint8_t>(b), 0x07);
  }
  // Typed characters are echoed on row 10; the keys are listed from row 12.
  int echo_col = 0;
  int logged = 0;
  m.set_cursor(10, 0);
  for (int wait = 1;; ++wait) {
    char line[32];
    std::snprintf(line, sizeof line, "wait %d", wait);
    trace(trace_path, line);
    m.set_cursor(10, static_cast<uint8_t>(echo_col));
    const uint16_t key = m.read_key();
    std::snprintf(line, sizeof line, "%04X", key);
    trace(trace_path, line);
    if (key == kCtrlQ) return;
    if (key == kCtrlE) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      return;
    }
    if (key == kCtrlX) continue;
    if (key == kCtrlD) m.dos_end_program(0);
    if (key == kCtrlT) throw std::runtime_error("the probe's own error");
    if (key == kCtrlK) std::abort();
    if (key == kCtrlG) {
      m.dos_put_char(0x07);
      continue;
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X", key);
    write_at(m, 24, 0, "KEY ", 0x07);
    write_at(m, 24, 4, hex, 0x07);
    if (logged < 8 * 16) {
      write_at(m, 12 + logged / 16, (logged % 16) * 5, hex, 0x07);
      ++logged;
    }
    const uint8_t c = static_cast<uint8_t>(key & 0xFF);
    if (c >= 0x20 && c < 0x7F && echo_col < pc::kCols - 1) {
      m.set_cursor(10, static_cast<uint8_t>(echo_col));
      m.teletype(c);
      ++echo_col;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return run_on_terminal({"keyprobe", "A test probe of the terminal machine.\n"}, argc, argv, probe);
}
