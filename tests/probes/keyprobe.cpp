// Test-only program for the terminal tests: draws a double-line box and a
// reverse-video text, echoes typed characters and shows every keystroke it
// receives as four hex digits. Ctrl-Q ends it; Ctrl-G rings the bell; Ctrl-X
// changes nothing on the screen; Ctrl-E is busy without reading keys until
// three more keys are typed ahead, then ends (leaving them unread); Ctrl-D
// ends through DOS function 4Ch; Ctrl-T throws an error; Ctrl-K aborts.
//   KEYPROBE_TRACE=path  each keystroke is also appended to the file, after
//                        a line "out N" (the bytes written to the terminal
//                        so far), a line "wait N" before each key wait and
//                        "busy" when Ctrl-E begins, so that a test can tell
//                        what the probe has seen and sent without the screen.
//   KEYPROBE_FILL=1      fills rows 1-3 with all 256 characters.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "applib/app.h"
#include "launch/run_on_terminal.h"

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

// The trace file, and its own bytes, so that they can be told from the
// terminal's.
struct Trace {
  const char* path = nullptr;
  long long bytes = 0;

  void line(const char* text) {
    if (path == nullptr) return;
    if (FILE* f = std::fopen(path, "a")) {
      std::fputs(text, f);
      std::fputc('\n', f);
      if (std::fclose(f) == 0) bytes += static_cast<long long>(std::strlen(text)) + 1;
    }
  }

  // Bytes written to the terminal so far: all the probe wrote, less the
  // trace; -1 where the kernel does not count them.
  long long terminal_bytes() const {
    long long written = -1;
    if (FILE* f = std::fopen("/proc/self/io", "r")) {
      char text[64];
      while (std::fgets(text, sizeof text, f)) {
        if (std::sscanf(text, "wchar: %lld", &written) == 1) break;
      }
      std::fclose(f);
    }
    return written < 0 ? -1 : written - bytes;
  }
};

// Busy without reading keys until this many are typed ahead, waiting for
// them for a minute at most.
void busy_until_typed_ahead(int bytes) {
  for (int i = 0; i < 6000; ++i) {
    int pending = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending >= bytes) return;
    poll(nullptr, 0, 10);
  }
}

void probe(App& app) {
  pc::Machine& m = app.pc;
  Trace trace{std::getenv("KEYPROBE_TRACE")};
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
    trace.line(line);
    m.set_cursor(10, static_cast<uint8_t>(echo_col));
    const uint16_t key = m.read_key();
    if (trace.path) {
      std::snprintf(line, sizeof line, "out %lld", trace.terminal_bytes());
      trace.line(line);
    }
    std::snprintf(line, sizeof line, "%04X", key);
    trace.line(line);
    if (key == kCtrlQ) return;
    if (key == kCtrlE) {
      trace.line("busy");
      busy_until_typed_ahead(3);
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
