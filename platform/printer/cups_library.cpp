#include "platform/printer/cups_library.h"

#include "platform/host_library.h"

namespace pc {

namespace {

Result<Cups> load_cups() {
  Cups table;
  const Done loaded = load_functions("libcups.so.2", "print queues need libcups2",
                                     [&table](HostLibrary& lib) { PC_CUPS_FUNCTIONS(PC_HOST_FUNCTION) });
  if (!loaded) return loaded.failure();
  return table;
}

}  // namespace

Result<const Cups*> cups_library() {
  // Loaded once for the process, as the loader keeps it.
  static const Result<Cups> loaded = load_cups();
  if (!loaded) return loaded.failure();
  return &*loaded;
}

}  // namespace pc
