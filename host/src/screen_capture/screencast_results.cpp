/*
 * Reads the a{sv} results of the CreateSession and Start Responses. read_entries walks the
 * dictionary and hands each key to a callback, which must consume exactly the one variant that
 * follows, or the walk loses its place in the message. The two public readers supply the
 * callbacks, then check that what the cast cannot do without was really there.
 */
#include "screen_capture/screencast_results.hpp"

#include <functional>
#include <string_view>

namespace nuvik::portal {

namespace {

// Calls `read_value` with each entry's key, at the entry's variant, which it reads or skips;
// it answers false for a value of the wrong type.
bool read_entries(sd_bus_message* message, const std::function<bool(std::string_view key)>& read_value) {
  if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return false;
  while (true) {
    const int entered = sd_bus_message_enter_container(message, 'e', "sv");
    if (entered < 0) return false;
    if (entered == 0) break;
    const char* key = nullptr;
    // The callback runs with the read position at the variant; a false from it ends the whole walk
    // as a failure.
    if (sd_bus_message_read(message, "s", &key) < 0 || !read_value(key)) return false;
    if (sd_bus_message_exit_container(message) < 0) return false;
  }
  // Leaves the array as well, so the message stands just after the results.
  return sd_bus_message_exit_container(message) >= 0;
}

bool skip_value(sd_bus_message* message) { return sd_bus_message_skip(message, "v") >= 0; }

// The text of a variant that holds a string or an object path.
std::optional<std::string> read_text(sd_bus_message* message) {
  char type = 0;
  const char* contents = nullptr;
  // Peeking gives the variant's inner signature without moving the read position, so the type can
  // be checked before entering.
  if (sd_bus_message_peek_type(message, &type, &contents) <= 0 || contents == nullptr) return std::nullopt;
  const std::string_view held(contents);
  if (held != "s" && held != "o") return std::nullopt;
  const char* text = nullptr;
  // `held` is exactly "s" or "o" here, so its first character is also the type code that the basic
  // read needs.
  if (sd_bus_message_enter_container(message, 'v', contents) < 0 ||
      sd_bus_message_read_basic(message, held[0], &text) < 0 || sd_bus_message_exit_container(message) < 0) {
    return std::nullopt;
  }
  // Copied, because `text` points into the message.
  return std::string(text);
}

bool read_node_ids(sd_bus_message* message, std::vector<std::uint32_t>& node_ids) {
  if (sd_bus_message_enter_container(message, 'v', "a(ua{sv})") <= 0) return false;
  if (sd_bus_message_enter_container(message, 'a', "(ua{sv})") <= 0) return false;
  while (true) {
    const int entered = sd_bus_message_enter_container(message, 'r', "ua{sv}");
    if (entered < 0) return false;
    if (entered == 0) break;
    std::uint32_t node_id = 0;
    // The node's property dictionary is not used, but it must be skipped before the struct can be
    // left.
    if (sd_bus_message_read(message, "u", &node_id) < 0 || sd_bus_message_skip(message, "a{sv}") < 0 ||
        sd_bus_message_exit_container(message) < 0) {
      return false;
    }
    node_ids.push_back(node_id);
  }
  // Two exits, the array and then the variant, put the position back at the end of the dict entry,
  // where read_entries expects it.
  return sd_bus_message_exit_container(message) >= 0 && sd_bus_message_exit_container(message) >= 0;
}

}  // namespace

Result<std::string> read_session_handle(sd_bus_message* response) {
  std::optional<std::string> handle;
  const bool read = read_entries(response, [&](std::string_view key) {
    if (key != "session_handle") return skip_value(response);
    handle = read_text(response);
    return handle.has_value();
  });
  // A well-formed dictionary may lack the key, so the handle is checked apart from the walk.
  if (!read || !handle) return error("桌面没有给出屏幕共享的会话");
  return *handle;
}

Result<StartResults> read_start_results(sd_bus_message* response) {
  StartResults results;
  const bool read = read_entries(response, [&](std::string_view key) {
    if (key == "streams") return read_node_ids(response, results.node_ids);
    if (key == "restore_token") {
      // A restore token of the wrong type fails the whole read, while a missing one just leaves
      // the field empty.
      results.restore_token = read_text(response);
      return results.restore_token.has_value();
    }
    return skip_value(response);
  });
  if (!read) return error("桌面的回应无法识别");
  // Covers both a missing "streams" entry and an empty one.
  if (results.node_ids.empty()) return error("桌面没有给出可共享的画面");
  return results;
}

}  // namespace nuvik::portal
