// How a call of the platform, the launch and the tools says that it failed:
// it answers with a Failure (what failed and why, in the user's words),
// Done when there is nothing else to answer, or Result<T>: a value or a
// Failure. The answer is returned, never handed back through a parameter,
// and no exception crosses our own code. DOS calls answer with DosResult
// instead (dos_result.h), as the PC's services do.
#pragma once

#include <cerrno>
#include <string>
#include <utility>
#include <variant>

namespace pc {

// The text of a host error number: the one place it is made.
std::string errno_text(int e);

struct Failure {
  std::string what;  // what could not be done: "cannot open /dev/lp0"
  std::string why = {};  // the cause, if one is known: "Permission denied"

  // What failed, the cause of the host's errno e.
  static Failure of_errno(std::string what, int e = errno) { return {std::move(what), errno_text(e)}; }
  // "what: why", or what alone.
  std::string text() const { return why.empty() ? what : what + ": " + why; }
};

// A value, or why there is none. A failure that must say more than its
// words (the place of a mistake in a text) is of a type of its own, E.
template <class T, class E = Failure>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E failure) : v_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& failure() const { return std::get<1>(v_); }

 private:
  std::variant<T, E> v_;
};

// Done, or why not.
template <>
class [[nodiscard]] Result<void, Failure> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const Failure& failure() const { return failure_; }

 private:
  Failure failure_;
  bool failed_ = false;
};

using Done = Result<void>;

}  // namespace pc
