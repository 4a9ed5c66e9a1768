// Printer output: single bytes, runs and fixed texts to printer 0, the move
// on paper that set_position becomes while output is routed to the
// printer, and the underline controls of the three printer families. What
// belongs together goes to the machine as one run.
#include "applib/printer/printer.h"

#include <cstring>

#include "applib/app.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

// Underline bytes of each family.
constexpr uint8_t kPclUnderlineOn[] = {kEsc, '&', 'd', '0', 'D'};
constexpr uint8_t kPclUnderlineOff[] = {kEsc, '&', 'd', '@'};
constexpr uint8_t kEscPUnderlineOn[] = {kEsc, 0x2D, 0x01};
constexpr uint8_t kEscPUnderlineOff[] = {kEsc, 0x2D, 0x00};
constexpr uint8_t kOtherUnderlineOn[] = {kEsc, 0x43};
constexpr uint8_t kOtherUnderlineOff[] = {kEsc, 0x44};

template <size_t N>
void send_bytes(App& app, const uint8_t (&bytes)[N]) {
  printer_put_bytes(app, bytes, N);
}

}  // namespace

void printer_put_char(App& app, uint8_t c) {
  // No time-out: a printer that is never ready holds the program here.
  while (!(app.pc.printer_status() & pc::kPrinterNotBusy)) {
  }
  app.pc.printer_byte(c);
}

void printer_put_bytes(App& app, const uint8_t* bytes, size_t n) {
  if (n > 0) app.pc.printer_bytes(bytes, n);
}

void printer_print_text(App& app, const char* text) {
  printer_put_bytes(app, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void printer_name_page(App& app, const char* document) { app.pc.printer_page_for(document); }

size_t printer_move_bytes(App& app, ScreenPos pos, uint8_t* out) {
  const uint8_t line = pos_row(pos);
  size_t n = 0;
  while (app.printer.printer_line < line) {
    out[n++] = 0x0D;
    out[n++] = 0x0A;
    ++app.printer.printer_line;
  }
  // Paper does not go back: a line higher up leaves the head where it is.
  if (app.printer.printer_line != line) return n;
  const uint8_t col = pos_col(pos);
  out[n++] = kEsc;
  out[n++] = '&';
  out[n++] = 'a';
  if (col >= 100) out[n++] = static_cast<uint8_t>('0' + col / 100);
  if (col >= 10) out[n++] = static_cast<uint8_t>('0' + col / 10 % 10);
  out[n++] = static_cast<uint8_t>('0' + col % 10);
  out[n++] = 'C';
  return n;
}

void printer_move(App& app, ScreenPos pos) {
  uint8_t sent[kMostMoveBytes];
  printer_put_bytes(app, sent, printer_move_bytes(app, pos, sent));
}

void printer_underline_on(App& app, ScreenPos pos) {
  switch (app.printer.printer_family) {
    case kFamilyPcl:
      set_position(app, pos);
      send_bytes(app, kPclUnderlineOn);
      break;
    case kFamilyEscP:
      send_bytes(app, kEscPUnderlineOn);
      break;
    default:
      send_bytes(app, kOtherUnderlineOn);
      break;
  }
}

void printer_underline_off(App& app) {
  switch (app.printer.printer_family) {
    case kFamilyPcl:
      send_bytes(app, kPclUnderlineOff);
      break;
    case kFamilyEscP:
      send_bytes(app, kEscPUnderlineOff);
      break;
    default:
      send_bytes(app, kOtherUnderlineOff);
      break;
  }
}
