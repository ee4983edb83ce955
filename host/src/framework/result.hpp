#pragma once

#include <string>
#include <utility>
#include <variant>

namespace nuvik {

// The plain-text error every host operation answers with instead of throwing.
struct Error {
  std::string message;
};

// A value or an Error. Commands and the code under them return these across every
// boundary, so no exception ever reaches the framework or the page.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)

  [[nodiscard]] bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Error> state_;
};

struct Unit {};

inline Error error(std::string message) { return Error{std::move(message)}; }

}  // namespace nuvik
