/*
 * Opens a shared library and looks up its functions by name; a missing one is noted and reported
 * by complete().
 */
#include "platform/host_library.h"

#include <dlfcn.h>

namespace pc {

Result<HostLibrary> HostLibrary::open(const char* file, std::string need) {
  // RTLD_LOCAL: its names stay its own, whatever else is loaded.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    // dlerror() can answer null, so a text built from the file's name stands in.
    const char* why = dlerror();
    return Failure{std::move(need), why ? why : std::string("cannot load ") + file};
  }
  return HostLibrary(handle, std::move(need));
}

void* HostLibrary::address(const char* name) const { return dlsym(handle_, name); }

Done HostLibrary::complete() const {
  if (missing_.empty()) return {};
  return Failure{need_, "it has no function " + missing_};
}

}  // namespace pc
