/*
 * Delivers a command's answer through a sink that is used at most once. Every resolve, reject and
 * answer ends in deliver(), which empties the sink before calling it, so a later answer does
 * nothing. A resolver destroyed or overwritten while still holding a sink rejects the call, so the
 * caller gets an answer even then.
 */
#include "framework/command.hpp"

#include "framework/value_text.hpp"

namespace nuvik::framework {

Resolver& Resolver::operator=(Resolver&& other) noexcept {
  if (this != &other) {
    if (sink_) deliver(false, "the command ended without an answer");
    // Emptying the source keeps its destructor from sending a second answer.
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Resolver::~Resolver() {
  if (sink_) deliver(false, "the command ended without an answer");
}

void Resolver::deliver(bool ok, nlohmann::ordered_json value) {
  Sink sink = std::exchange(sink_, nullptr);
  if (sink) sink(ok, std::move(value));
}

void Resolver::resolve(nlohmann::ordered_json value) { deliver(true, std::move(value)); }

void Resolver::reject(const std::string& message) { deliver(false, message); }

// nlohmann::json keeps object members sorted by key, so the page sees that order; the ordered_json
// overload keeps insertion order.
void Resolver::answer(const Result<nlohmann::json>& result) {
  if (result.ok()) {
    resolve(result.value());
  } else {
    reject(result.error());
  }
}

void Resolver::answer(Result<nlohmann::ordered_json> result) {
  if (result.ok()) {
    resolve(std::move(result.value()));
  } else {
    reject(result.error());
  }
}

void Resolver::answer(const Result<Unit>& result) {
  if (result.ok()) {
    // Success without a value reaches the page as JSON null.
    resolve(nullptr);
  } else {
    reject(result.error());
  }
}

std::string command_not_found(std::string_view name) {
  return "Command " + quoted_prefix(name) + " not found";
}

}  // namespace nuvik::framework
