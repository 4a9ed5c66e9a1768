// Printer output: single bytes and fixed texts to printer 0, the move on
// paper that set_position becomes while output is routed to the printer,
// and the underline controls of the three printer families.
#include "applib/printer/printer.h"

#include "applib/app.h"

namespace {

constexpr uint8_t kEsc = 0x1B;

// Underline bytes of the families other than PCL.
constexpr char kEscPUnderlineOn[] = {kEsc, 0x2D, 0x01};
constexpr char kEscPUnderlineOff[] = {kEsc, 0x2D, 0x00};
constexpr char kOtherUnderlineOn[] = {kEsc, 0x43};
constexpr char kOtherUnderlineOff[] = {kEsc, 0x44};

template <size_t N>
void send_bytes(App& app, const char (&bytes)[N]) {
  for (char c : bytes) printer_put_char(app, static_cast<uint8_t>(c));
}

void send_decimal(App& app, uint8_t n) {
  if (n >= 100) printer_put_char(app, static_cast<uint8_t>('0' + n / 100));
  if (n >= 10) printer_put_char(app, static_cast<uint8_t>('0' + n / 10 % 10));
  printer_put_char(app, static_cast<uint8_t>('0' + n % 10));
}

}  // namespace

void printer_put_char(App& app, uint8_t c) {
  // No time-out: a printer that is never ready holds the program here.
  while (!(app.pc.printer_status() & pc::kPrinterNotBusy)) {
  }
  app.pc.printer_byte(c);
}

void printer_print_text(App& app, const char* text) {
  while (*text != '\0') printer_put_char(app, static_cast<uint8_t>(*text++));
}

void printer_move(App& app, ScreenPos pos) {
  const uint8_t line = pos_row(pos);
  while (app.printer.printer_line < line) {
    printer_put_char(app, 0x0D);
    printer_put_char(app, 0x0A);
    ++app.printer.printer_line;
  }
  // Paper does not go back: a line higher up leaves the head where it is.
  if (app.printer.printer_line > line) return;
  printer_put_char(app, kEsc);
  printer_print_text(app, "&a");
  send_decimal(app, pos_col(pos));
  printer_put_char(app, 'C');
}

void printer_underline_on(App& app, ScreenPos pos) {
  switch (app.printer.printer_family) {
    case kFamilyPcl:
      set_position(app, pos);
      printer_put_char(app, kEsc);
      printer_print_text(app, "&d0D");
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
      printer_put_char(app, kEsc);
      printer_print_text(app, "&d@");
      break;
    case kFamilyEscP:
      send_bytes(app, kEscPUnderlineOff);
      break;
    default:
      send_bytes(app, kOtherUnderlineOff);
      break;
  }
}
