#pragma once

#include "framework/result.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace nuvik::framework {

// How many tags keep the id of their last notification; the least recently used idle tag
// goes first, and a notification under a forgotten tag shows as a new one.
inline constexpr std::size_t MAX_NOTIFICATION_TAGS = 256;

// One notification as the desktop's notification service gets it.
struct DesktopNotification {
  std::string application;  // the sending application's name
  std::string summary;  // escaped for markup
  std::string body;     // escaped for markup
  std::uint32_t replaces_id = 0;  // the notification it takes the place of; 0 for a new one
};

// `text` with "&", "<" and ">" written as entities: services that read body markup show a
// page's "<a href=…>" or "<img src=file:///…>" as the text it is.
std::string markup_escaped(std::string_view text);

// Hands a notification to the service. An error when it cannot be sent at all; otherwise
// `shown` is called once, later, with the id the service gave it, or nullopt when the
// service refused it.
using NotificationSender = std::function<Result<Unit>(const DesktopNotification& notification,
                                                      std::function<void(std::optional<std::uint32_t> id)> shown)>;

// The page's notifications. One with a tag takes the place of the last one shown under the
// same tag; while the service has not yet answered for a tag, only the newest notification
// waiting under it is kept, and it goes out, replacing, once the answer is in.
class NotificationCenter : public std::enable_shared_from_this<NotificationCenter> {
 public:
  explicit NotificationCenter(NotificationSender sender, std::size_t most_tags = MAX_NOTIFICATION_TAGS);

  // The notify command's arguments: {options: {title, body?, tag?}}, or the options alone.
  // The title is required; a tag, when present, is a text (an empty one is no tag).
  Result<Unit> notify(const nlohmann::json& args, std::string_view application);

 private:
  struct Tag {
    std::uint32_t last_id = 0;
    bool awaiting_id = false;
    std::optional<DesktopNotification> waiting;
    std::uint64_t used = 0;
  };

  Result<Unit> send_tagged(const std::string& tag, const DesktopNotification& notification);
  void shown(const std::string& tag, std::optional<std::uint32_t> id);
  void forget_idle_beyond_bound();

  NotificationSender sender_;
  std::size_t most_tags_;
  std::mutex mutex_;
  std::map<std::string, Tag, std::less<>> tags_;
  std::uint64_t uses_ = 0;
};

}  // namespace nuvik::framework
