// Names of documents on the screen and on paper. A host file name may hold
// any byte but "/" and NUL; a control byte in it would move the cursor,
// ring the bell or start a printer command, so it shows as '?'.
#include "headscan/names.h"

#include "applib/app.h"
#include "platform/visible_text.h"

namespace {

// A page's document name on line 2 from column 20.
constexpr uint8_t kNameLine = 2;
constexpr uint8_t kNameColumn = 20;

}  // namespace

void print_name(App& app, const char* name, uint32_t max_chars) {
  // In runs of a screen line's width: on paper each goes out whole.
  uint8_t run[80];
  size_t n = 0;
  for (uint32_t i = 0; i < max_chars && name[i] != '\0'; ++i) {
    run[n++] = pc::name_byte(static_cast<uint8_t>(name[i]));
    if (n == sizeof run) {
      put_chars(app, run, n);
      n = 0;
    }
  }
  put_chars(app, run, n);
}

void print_name_at_page_top(App& app, const char* name) {
  printer_name_page(app, name);
  const PrinterRoute on_paper(app);
  app.output.printer_line = 1;
  set_position(app, screen_pos(kNameLine, kNameColumn));
  print_name(app, name);
}
