// The heading printer's messages and title texts.
#include "headscan/messages.h"

#include "applib/app.h"

namespace {

constexpr uint8_t kFailureLines = 0x0C;  // group 1: "Unable to Open File", "Press ENTER To Continue"

}  // namespace

// Group 1 goes with both menus and a failed document, group 2 with the
// file name field.
const uint8_t kMessageTable[] =
    "<"
    "Press ENTER When Ready\0"
    "Enter Number of Files To Scan\0"
    "Unable to Open File\0"
    "Press ENTER To Continue\0"
    "<"
    "Enter Filename\0"
    "Press ENTER To Continue\0"
    "\x1A";

// Row, column, two zero bytes: one entry per line above, in the same order.
const uint8_t kMessagePlaces[] = {
    20, 39, 0, 0,  //
    21, 39, 0, 0,  //
    22, 39, 0, 0,  //
    23, 39, 0, 0,  //
    20, 39, 0, 0,  //
    21, 39, 0, 0,  //
};

const char kProductTitle[] = "Tollbrook E.5";
const char kHomeCaption[] = "Home Base";

void tell_open_failure(App& app) {
  beep(app);
  show_message(app, 1, kFailureLines);
  wait_key(app);
}

void install_messages(App& app) {
  app.messages.table = kMessageTable;
  app.messages.places = kMessagePlaces;
  app.title.product_title = kProductTitle;
  app.title.home_caption = kHomeCaption;
}
