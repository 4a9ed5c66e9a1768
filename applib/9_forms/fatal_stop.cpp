// The fatal stop: a basic file or a menu group the program cannot do
// without is missing or damaged.
#include "applib/9_forms/forms.h"

void fatal_stop_saying(App& app, const char* what, uint8_t number, const char* detail) {
  clear_screen(app);
  set_position(app, screen_pos(0, 0));
  print_text(app, what);
  print_number(app, number);
  if (detail) {
    set_position(app, screen_pos(1, 0));
    print_text(app, detail);
  }
  fatal_stop(app);
}

void fatal_stop(App& app) {
  set_position(app, screen_pos(2, 0));
  print_text(app, "Check with Kestrelon Rep");
  set_position(app, screen_pos(3, 0));
  print_text(app, "Press ENTER");
  wait_key(app);
  end_program(app);
}
