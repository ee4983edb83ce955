#pragma once

#include "framework/app.hpp"
#include "framework/channel.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace nuvik::framework {

// What the page passed to `invoke`: an argument object, or a raw byte body.
using Payload = std::variant<nlohmann::json, std::vector<std::uint8_t>>;

// Answers one call exactly once: `resolve` fulfils the page's promise with a JSON value,
// `reject` rejects it with a plain text. Movable to any thread; the answer is delivered
// on the main thread. A resolver dropped without an answer rejects the call, so a page
// never waits for ever.
class Resolver {
 public:
  // Values are ordered: an answer's object keys reach the page in the order they were set.
  using Sink = std::function<void(bool ok, nlohmann::ordered_json value)>;

  explicit Resolver(Sink sink) : sink_(std::move(sink)) {}
  Resolver(Resolver&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Resolver& operator=(Resolver&& other) noexcept;
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  ~Resolver();

  void resolve(nlohmann::ordered_json value);
  void reject(const std::string& message);
  // Success: the value (null for Unit); failure: its error text.
  void answer(const Result<nlohmann::json>& result);
  void answer(Result<nlohmann::ordered_json> result);  // moved on, so a large value is not copied
  void answer(const Result<Unit>& result);

  [[nodiscard]] bool answered() const { return !sink_; }

 private:
  void deliver(bool ok, nlohmann::ordered_json value);
  Sink sink_;
};

// One call of a host command from a page.
struct CommandCall {
  std::string name;
  Payload payload;
  Window window;                    // the window of the calling web view
  App app;
  Resolver resolver;
  std::shared_ptr<PagePort> page;   // where the call's channels push to
};

// Answers a host command. True: recognised, and answered now or later by its task.
// False: not a command of this handler; the framework rejects it as not found.
using CommandHandler = std::function<bool(CommandCall& call)>;

// The rejection text for a name no handler knows.
std::string command_not_found(std::string_view name);

}  // namespace nuvik::framework
