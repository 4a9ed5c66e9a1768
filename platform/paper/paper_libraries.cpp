#include "platform/paper/paper_libraries.h"

#include "platform/host_library.h"

namespace pc {

namespace {

Result<Drawing> load_drawing() {
  Drawing table;
  Done loaded = load_functions("libcairo.so.2", "PDF pages need libcairo2",
                               [&table](HostLibrary& lib) { PC_DRAWING_FUNCTIONS(PC_HOST_FUNCTION) });
  if (loaded)
    loaded = load_functions("libfontconfig.so.1", "PDF pages need libfontconfig1",
                            [&table](HostLibrary& lib) { PC_FONT_FUNCTIONS(PC_HOST_FUNCTION) });
  if (!loaded) return loaded.failure();
  return table;
}

Result<PaperSizes> load_paper_sizes() {
  PaperSizes table;
  const Done loaded = load_functions("libpaper.so.1", "paper sizes need libpaper1",
                                     [&table](HostLibrary& lib) { PC_PAPER_FUNCTIONS(PC_HOST_FUNCTION) });
  if (!loaded) return loaded.failure();
  return table;
}

}  // namespace

// Each loaded once for the process, as the loader keeps it.
Result<const Drawing*> drawing_library() {
  static const Result<Drawing> loaded = load_drawing();
  if (!loaded) return loaded.failure();
  return &*loaded;
}

Result<const PaperSizes*> paper_library() {
  static const Result<PaperSizes> loaded = load_paper_sizes();
  if (!loaded) return loaded.failure();
  return &*loaded;
}

}  // namespace pc
