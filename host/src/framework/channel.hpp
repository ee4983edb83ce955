#pragma once

#include "framework/result.hpp"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nuvik::framework {

// The page a call came from, as far as pushing messages back to it goes. Implementations
// are thread-safe; `push` fails once that page (that document) is gone.
class PagePort {
 public:
  virtual ~PagePort() = default;
  virtual bool push_callback(std::uint64_t callback_id, nlohmann::json message) = 0;
  // The same with a message already written as JSON text, which reaches the page exactly
  // as written (member order kept, nothing parsed on the way).
  virtual bool push_callback_text(std::uint64_t callback_id, std::string json_text) = 0;
};

inline constexpr std::string_view CHANNEL_PREFIX = "__CHANNEL__:";

// The id written by the page's Channel ("__CHANNEL__:" + decimal id), or nothing.
std::optional<std::uint64_t> parse_channel_reference(std::string_view text);

// A page-side Channel passed as a command argument. `send` may be called from any
// thread; messages reach the page's handler in the order they were sent, and sending
// fails once the page that created the channel has been reloaded or closed.
class Channel {
 public:
  Channel(std::shared_ptr<PagePort> page, std::uint64_t id) : page_(std::move(page)), id_(id) {}

  [[nodiscard]] std::uint64_t id() const { return id_; }
  Result<Unit> send(nlohmann::json message) const;
  // Sends one message already written as JSON text (a single JSON value), as written.
  Result<Unit> send_text(std::string json_text) const;

 private:
  std::shared_ptr<PagePort> page_;
  std::uint64_t id_;
};

}  // namespace nuvik::framework
