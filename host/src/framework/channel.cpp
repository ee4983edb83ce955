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
  if (status != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

Result<Unit> Channel::send(nlohmann::json message) const {
  if (!page_ || !page_->push_callback(id_, std::move(message))) {
    return error("channel " + std::to_string(id_) + " is closed: the page that created it is gone");
  }
  return Unit{};
}

}  // namespace nuvik::framework
