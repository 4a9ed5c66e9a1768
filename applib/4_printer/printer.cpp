// Printer output: fixed texts to printer 0 and the underline controls of the
// three printer families, each sent as one run.
#include "applib/4_printer/printer.h"

#include <cstring>

#include "platform/ascii.h"
#include "platform/pc.h"

namespace {

// Underline bytes of each family.
constexpr uint8_t kPclUnderlineOn[] = {pc::kEscapeByte, '&', 'd', '0', 'D'};
constexpr uint8_t kPclUnderlineOff[] = {pc::kEscapeByte, '&', 'd', '@'};
constexpr uint8_t kEscPUnderlineOn[] = {pc::kEscapeByte, 0x2D, 0x01};
// The closing zero is part of the command, so these sequences are sent by array length; a strlen
// would stop short of it.
constexpr uint8_t kEscPUnderlineOff[] = {pc::kEscapeByte, 0x2D, 0x00};
constexpr uint8_t kOtherUnderlineOn[] = {pc::kEscapeByte, 0x43};
constexpr uint8_t kOtherUnderlineOff[] = {pc::kEscapeByte, 0x44};

// N comes from the array itself, so a sequence can change length without a count to keep in step.
template <size_t N>
void send_bytes(PrinterLevel& app, const uint8_t (&bytes)[N]) {
  printer_put_bytes(app, bytes, N);
}

}  // namespace

// The NUL is not sent, and an empty text sends nothing.
void printer_print_text(PrinterLevel& app, const char* text) {
  printer_put_bytes(app, reinterpret_cast<const uint8_t*>(text), std::strlen(text));
}

void printer_name_page(PrinterLevel& app, const char* document) { app.pc.printer_page_for(document); }

void printer_underline_on(PrinterLevel& app, ScreenPos pos) {
  switch (app.printer.printer_family) {
    case kFamilyPcl:
      set_position(app, pos);
      send_bytes(app, kPclUnderlineOn);
      break;
    case kFamilyEscP:
      send_bytes(app, kEscPUnderlineOn);
      break;
    // Any family but 2 and 3 lands here, the initial 0 included; pos is not used.
    default:
      send_bytes(app, kOtherUnderlineOn);
      break;
  }
}

void printer_underline_off(PrinterLevel& app) {
  // The family is read afresh here, so it must not change between on and off, or the wrong off
  // sequence goes out.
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
