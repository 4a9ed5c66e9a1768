/*
 * Loads libcups once through a function-local static, so concurrent first calls wait and a failure
 * is never retried.
 */
#include "platform/printer/cups_library.h"

#include "platform/host_library.h"

namespace pc {

Result<const Cups*> cups_library() {
  static const Result<Cups> loaded =
      load_table(Cups{}, "libcups.so.2", "print queues need libcups2",
                 [](HostLibrary& lib, Cups& table) { PC_CUPS_FUNCTIONS(PC_HOST_FUNCTION) });
  return kept_table(loaded);
}

}  // namespace pc
