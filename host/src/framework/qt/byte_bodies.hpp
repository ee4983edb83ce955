#pragma once

#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nuvik::framework::detail {

// Where the page fetches a body: this path on the application origin, then its token.
inline constexpr std::string_view BODY_PATH_PREFIX = "/__nuvik__/bodies/";

// The binary values of answers, kept apart from the answers' JSON text so that bytes reach
// the page as bytes: an answer names each body by a token, and the page fetches it once from
// BODY_PATH_PREFIX + token. Any thread.
class ByteBodies {
 public:
  // Replaces every binary value inside `value` by {"$bytes": token} and keeps its bytes for
  // the document `owner`; answers the tokens, in no particular order.
  std::vector<std::string> set_apart(const std::string& owner, nlohmann::ordered_json& value);
  // The bytes named by `token`, taken out; nothing for a token unknown or already taken.
  std::optional<std::vector<std::uint8_t>> take(const std::string& token);
  // Drops what `owner` has not fetched, as its document is gone.
  void drop(const std::string& owner);

 private:
  struct Entry {
    std::string owner;
    std::vector<std::uint8_t> bytes;
  };
  std::string put(const std::string& owner, std::vector<std::uint8_t> bytes);

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace nuvik::framework::detail
