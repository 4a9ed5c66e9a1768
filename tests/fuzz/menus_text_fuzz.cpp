// Arbitrary text to `menus build`. It never faults; a text it refuses
// leaves no files; the files of a text it accepts load in headscan's
// loader, and both menus are drawn from them without a stop and without a
// byte the screen would act on (no bell); `menus show` of those files
// gives a text that builds the same bytes again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "applib/app.h"
#include "platform/scripted.h"
#include "tests/test_files.h"
#include "tools/menus/menu_text.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto built = menus::build_menus(text);
  if (!built.ok()) {
    check(!built.failure().reason.empty());
    return 0;
  }

  const auto shown = menus::show_menus(*built);
  check(shown.ok());
  const auto again = menus::build_menus(*shown);
  check(again.ok() && again->texts == built->texts && again->records == built->records);

  pc::ScriptedMachine m;
  put_file(m.path_on_c("XDAT115.TXT"), built->texts);
  put_file(m.path_on_c("XDAT116.TXT"), built->records);
  try {
    run_program(m, [](App& app) {
      load_basic_files(app);
      detect_video(app);
      for (const uint8_t menu : {3, 4}) {
        clear_screen(app);
        select_group(app, menu, 1);
        draw_group(app, 1);
      }
    });
  } catch (const pc::ScriptExhausted&) {
    check(false);  // a stop (a damaged file, a missing group) waits for a key
  }
  check(m.key_waits() == 0 && m.bells() == 0);
  return 0;
}
