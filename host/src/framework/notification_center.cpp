/*
 * Turns a page's notification arguments into desktop notifications and lets a newer one replace an
 * older one with the same tag. Replacing needs the id the sender reports later, so each tag has at
 * most one notification awaiting its id and one held back. `notify` sends or holds, and `shown`
 * records the id and sends the held one. The tag table is shared under `mutex_`, which is released
 * before the sender is called.
 */
#include "framework/notification_center.hpp"

#include <utility>

namespace nuvik::framework {
namespace {

using nlohmann::json;

std::string text_member(const json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                               : std::string();
}

}  // namespace

std::string markup_escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

NotificationCenter::NotificationCenter(NotificationSender sender, std::size_t most_tags)
    : sender_(std::move(sender)), most_tags_(most_tags) {}

Result<Unit> NotificationCenter::notify(const json& args, std::string_view application) {
  // Accepts the fields either under `options` or directly in the arguments.
  const json options = args.is_object() && args.contains("options") ? args["options"] : args;
  const std::string title = text_member(options, "title");
  if (title.empty()) return error("a notification needs a title");
  if (options.contains("tag") && !options["tag"].is_null() && !options["tag"].is_string()) {
    return error("a notification's tag must be a text");
  }
  const std::string tag = text_member(options, "tag");
  DesktopNotification notification{std::string(application), markup_escaped(title),
                                   markup_escaped(text_member(options, "body")), 0};
  if (tag.empty()) return sender_(notification, [](std::optional<std::uint32_t>) {});
  {
    const std::scoped_lock lock(mutex_);
    Tag& state = tags_[tag];
    state.used = ++uses_;
    if (state.awaiting_id) {
      // Overwrites one already held, so only the newest survives. If A, B and C arrive quickly and
      // A gets id 7, B is never sent and C replaces 7.
      state.waiting = std::move(notification);
      return Unit{};
    }
    state.awaiting_id = true;
    notification.replaces_id = state.last_id;
    // Runs after `awaiting_id` is set, so the tag being sent cannot be the one forgotten.
    forget_idle_beyond_bound();
  }
  return send_tagged(tag, notification);
}

Result<Unit> NotificationCenter::send_tagged(const std::string& tag, const DesktopNotification& notification) {
  // The weak pointer lets the center be destroyed while an answer is pending; the answer is then
  // ignored.
  auto sent = sender_(notification, [center = weak_from_this(), tag](std::optional<std::uint32_t> id) {
    if (auto alive = center.lock()) alive->shown(tag, id);
  });
  if (!sent) {
    // No answer will come: the tag takes the next notification at once.
    const std::scoped_lock lock(mutex_);
    if (const auto found = tags_.find(tag); found != tags_.end()) {
      found->second.awaiting_id = false;
      found->second.waiting.reset();
    }
  }
  return sent;
}

void NotificationCenter::shown(const std::string& tag, std::optional<std::uint32_t> id) {
  std::optional<DesktopNotification> next;
  {
    const std::scoped_lock lock(mutex_);
    Tag& state = tags_[tag];
    if (id) state.last_id = *id;
    if (state.waiting) {
      // `awaiting_id` stays true here because the held notification goes out next, so a `notify`
      // in between is held as well.
      next = std::exchange(state.waiting, std::nullopt);
      next->replaces_id = state.last_id;
    } else {
      state.awaiting_id = false;
    }
  }
  if (next) (void)send_tagged(tag, *next);
}

// Expects `mutex_` to be held. Drops the least recently used tags that await nothing; a dropped
// tag loses its last id, so its next notification starts afresh.
void NotificationCenter::forget_idle_beyond_bound() {
  while (tags_.size() > most_tags_) {
    auto oldest = tags_.end();
    for (auto it = tags_.begin(); it != tags_.end(); ++it) {
      if (!it->second.awaiting_id && (oldest == tags_.end() || it->second.used < oldest->second.used)) oldest = it;
    }
    if (oldest == tags_.end()) return;  // every tag awaits its id; they are let go as the answers come
    tags_.erase(oldest);
  }
}

}  // namespace nuvik::framework
