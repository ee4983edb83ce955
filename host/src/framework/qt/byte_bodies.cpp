/*
 * Holds the binary parts of answers until the page fetches them. set_apart walks an answer, moves
 * each binary value into the store under a fresh token and leaves the token in its place; take
 * hands the bytes out once, and drop discards an owner's leftovers. The mutex guards only the map,
 * so the walk itself runs unlocked and needs `value` to itself.
 */
#include "framework/qt/byte_bodies.hpp"

#include <QRandomGenerator>

#include <array>
#include <cstdio>

namespace nuvik::framework::detail {
namespace {

// 128 random bits in hexadecimal: a page cannot guess another's body.
std::string new_token() {
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  std::string token;
  for (const quint32 word : words) {
    // Eight digits and the terminating zero. The padding keeps each word at full width (0x1f
    // becomes "0000001f"), so a token always has 32 characters.
    std::array<char, 9> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(word));
    token += hex.data();
  }
  return token;
}

}  // namespace

std::vector<std::string> ByteBodies::set_apart(const std::string& owner, nlohmann::ordered_json& value) {
  std::vector<std::string> tokens;
  // An explicit stack instead of recursion, so deep nesting costs heap and not call stack. The
  // stored pointers stay valid because no container is resized; only a node already popped is
  // overwritten.
  std::vector<nlohmann::ordered_json*> pending{&value};
  while (!pending.empty()) {
    nlohmann::ordered_json* node = pending.back();
    pending.pop_back();
    if (node->is_binary()) {
      // The bytes are moved out before the node is overwritten with its token object.
      std::string token = put(owner, std::move(static_cast<std::vector<std::uint8_t>&>(node->get_binary())));
      *node = nlohmann::ordered_json{{"$bytes", token}};
      tokens.push_back(std::move(token));
    } else if (node->is_structured()) {
      for (auto& child : *node) pending.push_back(&child);
    }
  }
  return tokens;
}

std::string ByteBodies::put(const std::string& owner, std::vector<std::uint8_t> bytes) {
  std::string token = new_token();
  const std::lock_guard lock(mutex_);
  entries_.insert_or_assign(token, Entry{owner, std::move(bytes)});
  return token;
}

std::optional<std::vector<std::uint8_t>> ByteBodies::take(const std::string& token) {
  const std::lock_guard lock(mutex_);
  const auto found = entries_.find(token);
  if (found == entries_.end()) return std::nullopt;
  // Moved out before erase destroys the entry, so a second take of the same token finds nothing.
  std::vector<std::uint8_t> bytes = std::move(found->second.bytes);
  entries_.erase(found);
  return bytes;
}

void ByteBodies::drop(const std::string& owner) {
  const std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&owner](const auto& entry) { return entry.second.owner == owner; });
}

}  // namespace nuvik::framework::detail
