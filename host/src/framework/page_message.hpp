#pragma once

#include "framework/result.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nuvik::framework {

// How deep a page's message may nest (the message object itself is the first level).
// Deeper values are refused before they are built: copying or printing them recurses.
inline constexpr std::size_t MAX_MESSAGE_DEPTH = 128;

// One call as the page's bridge writes it: {"doc", "id", "cmd", then "args" or "bytes"}.
struct PageCall {
  std::string cmd;
  nlohmann::json args = nlohmann::json::object();
  std::optional<std::string> bytes_base64;  // a raw byte body instead of arguments
};

// A message read as far as it goes. The bridge writes the document token and the call id
// first, so a message whose rest cannot be read still names the call to refuse; without
// them there is no call to answer.
struct PageMessage {
  std::optional<std::string> doc;
  std::optional<std::uint64_t> id;
  Result<PageCall> call = Error{};
};

PageMessage read_page_message(std::string_view text);

}  // namespace nuvik::framework
