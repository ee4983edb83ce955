/*
 * Parses the text form of a channel id and sends messages through the page port a channel holds.
 * Both send paths turn a refused push, or a channel without a port, into the same "closed" error.
 */
#include "framework/channel.hpp"

#include <charconv>
#include <string>

namespace nuvik::framework {

std::optional<std::uint64_t> parse_channel_reference(std::string_view text) {
  if (!text.starts_with(CHANNEL_PREFIX)) return std::nullopt;
  const std::string_view digits = text.substr(CHANNEL_PREFIX.size());
  if (digits.empty()) return std::nullopt;
  std::uint64_t id = 0;
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  // The whole remainder must be digits: "12x" stops at the "x", a sign is not accepted, and an id
  // beyond 64 bits reports out of range. All give nothing.
  if (status != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

namespace {

Result<Unit> sent_or_closed(bool pushed, std::uint64_t id) {
  if (!pushed) return error("channel " + std::to_string(id) + " is closed: the page that created it is gone");
  return Unit{};
}

}  // namespace

Result<Unit> Channel::send(nlohmann::json message) const {
  return sent_or_closed(page_ && page_->push_callback(id_, std::move(message)), id_);
}

Result<Unit> Channel::send_text(std::string json_text) const {
  return sent_or_closed(page_ && page_->push_callback_text(id_, std::move(json_text)), id_);
}

}  // namespace nuvik::framework
