/*
 * Loads cairo, fontconfig and libpaper on demand into tables of function pointers. Each table is a
 * function-local static, so the pointers handed out stay valid for later callers.
 */
#include "platform/paper/paper_libraries.h"

#include "platform/host_library.h"

namespace pc {

namespace {

// cairo, and then fontconfig, into the one table.
Result<Drawing> load_drawing() {
  const Result<Drawing> cairo =
      load_table(Drawing{}, "libcairo.so.2", "PDF pages need libcairo2",
                 [](HostLibrary& lib, Drawing& table) { PC_DRAWING_FUNCTIONS(PC_HOST_FUNCTION) });
  if (!cairo) return cairo;
  // Starts from a copy of the table cairo has filled, so the result holds both libraries'
  // functions.
  return load_table(*cairo, "libfontconfig.so.1", "PDF pages need libfontconfig1",
                    [](HostLibrary& lib, Drawing& table) { PC_FONT_FUNCTIONS(PC_HOST_FUNCTION) });
}

}  // namespace

Result<const Drawing*> drawing_library() {
  // A failed load is kept as well: later calls give the same failure without trying again.
  static const Result<Drawing> loaded = load_drawing();
  return kept_table(loaded);
}

Result<const PaperSizes*> paper_library() {
  static const Result<PaperSizes> loaded =
      load_table(PaperSizes{}, "libpaper.so.1", "paper sizes need libpaper1",
                 [](HostLibrary& lib, PaperSizes& table) { PC_PAPER_FUNCTIONS(PC_HOST_FUNCTION) });
  return kept_table(loaded);
}

}  // namespace pc
