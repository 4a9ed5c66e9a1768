// A shared library of the host opened when it is first needed, not when the
// program starts: the printing libraries (libcups, cairo, fontconfig,
// libpaper) cost a program that never prints nothing. Each user keeps a
// table of the library's functions, typed from the library's own header
// (decltype(&cupsDoRequest)), filled once by load_table(). A library is
// never closed: its functions stay in use until the process ends.
#pragma once

#include <string>

#include "platform/failure.h"

namespace pc {

class HostLibrary {
 public:
  // Opens `file` (its soname: "libcups.so.2"); `need` says who needs it
  // and which package holds it, for the failure: "print queues need
  // libcups2", why: the loader's own words.
  static Result<HostLibrary> open(const char* file, std::string need);

  // The function `name`, typed as F; null when the library has none, and
  // complete() then says so.
  template <class F>
  F function(const char* name) {
    F f = reinterpret_cast<F>(address(name));
    if (!f && missing_.empty()) missing_ = name;
    return f;
  }
  // Every function asked for was found: done, or which was not.
  Done complete() const;

 private:
  HostLibrary(void* handle, std::string need) : handle_(handle), need_(std::move(need)) {}
  void* address(const char* name) const;

  void* handle_;
  std::string need_;
  std::string missing_;
};

// Opens `file` and has fill(lib, table) take the functions it needs into
// the table: the table, or why the library or one of its functions is not
// there.
template <class Table, class Fill>
Result<Table> load_table(Table table, const char* file, std::string need, Fill fill) {
  Result<HostLibrary> lib = HostLibrary::open(file, std::move(need));
  if (!lib) return lib.failure();
  fill(*lib, table);
  if (const Done found = lib->complete(); !found) return found.failure();
  return table;
}

// A table loaded once for the process (in a function-local static, as the
// loader keeps the library): its address, or why it could not be loaded.
template <class Table>
Result<const Table*> kept_table(const Result<Table>& loaded) {
  if (!loaded) return loaded.failure();
  return &*loaded;
}

// In a fill(lib, table): takes the function `name` into the field of its
// name, for the tables' lists of functions.
#define PC_HOST_FUNCTION(name) table.name = lib.function<decltype(table.name)>(#name);

}  // namespace pc
