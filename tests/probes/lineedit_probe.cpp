// Line editor on the real terminal: a framed field with a value shown in
// it; the accepted text and its length appear below, then any key ends.
//
//   row 6  col 13  "Line Editor"
//   row 8  col 13  "Value:" with the field at col 20, width 10, showing 12345
//   row 10 col 13  "Text=<typed> Length=<n>" and, ended by a key, " Key=<code>"
//   row 11 col 13  "Press any key"
#include "applib/app.h"
#include "launch/run_on_terminal.h"

namespace {

void probe(App& app) {
  clear_screen(app);
  detect_video(app);
  draw_box(app, screen_pos(5, 11), screen_pos(12, 60));
  set_position(app, screen_pos(6, 13));
  print_text(app, "Line Editor");
  set_position(app, screen_pos(8, 13));
  print_text(app, "Value:");
  const ScreenPos field = screen_pos(8, 20);
  set_position(app, field);
  print_text(app, "12345");
  set_position(app, field);
  const LineResult r = read_line(app, 10, field);

  const LineBuffer& line = app.keyboard.line_buffer;
  set_position(app, screen_pos(10, 13));
  print_text(app, "Text=");
  const int typed = !r.accepted ? line.length : line.length - 1;
  for (int i = 0; i < typed; ++i) put_char(app, line.text[i]);
  print_text(app, " Length=");
  print_number(app, line.length);
  if (!r.accepted) {
    print_text(app, " Key=");
    print_number(app, r.key);
  }
  set_position(app, screen_pos(11, 13));
  print_text(app, "Press any key");
  wait_key(app);
}

}  // namespace

int main(int argc, char** argv) {
  return run_on_terminal({"lineedit_probe", "A test probe of the terminal machine.\n"}, argc, argv, probe);
}
