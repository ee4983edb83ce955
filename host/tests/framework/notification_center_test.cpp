/*
 * Drives NotificationCenter against a fake service that records what it is sent and holds back its
 * answers. notify() turns a page's JSON into a DesktopNotification and passes it to the sender;
 * the id arrives later through the shown callback and is remembered under the tag. A test
 * therefore controls the order of sends and answers, and reads the outcome from replaces_id. Ids
 * follow the position in the sent list, so they count across all tags.
 */
#include "framework/notification_center.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace nuvik::framework {
namespace {

using nlohmann::json;

// A notification service that keeps what it was sent and answers when the test says so,
// with ids from 100 up.
struct FakeService {
  // The callback is stored beside its notification instead of being run, which leaves the send
  // pending until a test calls it with an id, or with nullopt for a refusal.
  struct Sent {
    DesktopNotification notification;
    std::function<void(std::optional<std::uint32_t>)> shown;
  };
  std::vector<Sent> sent;
  // When false, the sender fails at once and records nothing, so its callback is never run.
  bool reachable = true;

  NotificationSender sender() {
    // The lambda keeps a pointer to this object, so the service must outlive the center that holds
    // the sender. The tests declare the service first for that reason.
    return [this](const DesktopNotification& notification,
                  std::function<void(std::optional<std::uint32_t>)> shown) -> Result<Unit> {
      if (!reachable) return error("no session bus for notifications");
      sent.push_back({notification, std::move(shown)});
      return Unit{};
    };
  }
  // Answers the `index`th notification with its id (100 + index).
  void answer(std::size_t index) { sent.at(index).shown(static_cast<std::uint32_t>(100 + index)); }
};

json tagged(const std::string& title, const std::string& tag) {
  return json{{"options", {{"title", title}, {"body", "b"}, {"tag", tag}}}};
}

TEST(NotificationText, MarkupCharactersBecomeEntities) {
  struct Case {
    const char* text;
    const char* escaped;
  };
  // Existing entities get no special treatment: &amp; becomes &amp;amp;, so the user sees the text
  // as it was typed. The & of a freshly made &lt; must not be escaped a second time. Quotes stay
  // as they are.
  const Case cases[] = {
      {"周梦琪：收到！", "周梦琪：收到！"},
      {"<a href=\"https://x.test\">x</a>", "&lt;a href=\"https://x.test\"&gt;x&lt;/a&gt;"},
      {"<img src=file:///etc/passwd>", "&lt;img src=file:///etc/passwd&gt;"},
      {"a & b", "a &amp; b"},
      {"&amp;", "&amp;amp;"},
      {"<b>粗</b>", "&lt;b&gt;粗&lt;/b&gt;"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(markup_escaped(c.text), c.escaped) << c.text;
}

TEST(NotificationCenter, TitleAndBodyReachTheServiceEscaped) {
  FakeService service;
  auto center = std::make_shared<NotificationCenter>(service.sender());
  ASSERT_TRUE(center->notify(json{{"options", {{"title", "A&B <群>"}, {"body", "<img src=file:///x>"}}}}, "nuvik").ok());
  ASSERT_EQ(service.sent.size(), 1U);
  const DesktopNotification& sent = service.sent[0].notification;
  EXPECT_EQ(sent.application, "nuvik");
  EXPECT_EQ(sent.summary, "A&amp;B &lt;群&gt;");
  EXPECT_EQ(sent.body, "&lt;img src=file:///x&gt;");
  // Zero means that the notification replaces nothing.
  EXPECT_EQ(sent.replaces_id, 0U);
}

TEST(NotificationCenter, RefusesWhatItCannotShow) {
  FakeService service;
  auto center = std::make_shared<NotificationCenter>(service.sender());
  EXPECT_EQ(center->notify(json{{"options", {{"body", "x"}}}}, "nuvik").error(), "a notification needs a title");
  EXPECT_EQ(center->notify(json{{"options", {{"title", "t"}, {"tag", 7}}}}, "nuvik").error(),
            "a notification's tag must be a text");
  // Both refusals come before the sender is reached.
  EXPECT_TRUE(service.sent.empty());
  service.reachable = false;
  EXPECT_EQ(center->notify(tagged("t", "c1"), "nuvik").error(), "no session bus for notifications");
  service.reachable = true;
  ASSERT_TRUE(center->notify(tagged("t", "c1"), "nuvik").ok()) << "a failed send leaves the tag free";
  // A tag still marked as waiting for an answer would hold this notification back: notify() would
  // succeed all the same, but the count would be 0.
  EXPECT_EQ(service.sent.size(), 1U);
}

TEST(NotificationCenter, ATagReplacesTheLastNotificationShownUnderIt) {
  FakeService service;
  auto center = std::make_shared<NotificationCenter>(service.sender());
  ASSERT_TRUE(center->notify(tagged("1", "conv-a"), "nuvik").ok());
  service.answer(0);  // id 100
  ASSERT_TRUE(center->notify(tagged("2", "conv-b"), "nuvik").ok());
  service.answer(1);  // id 101
  ASSERT_TRUE(center->notify(tagged("3", "conv-a"), "nuvik").ok());
  service.answer(2);  // id 102
  ASSERT_TRUE(center->notify(tagged("4", "conv-a"), "nuvik").ok());
  ASSERT_TRUE(center->notify(json{{"options", {{"title", "5"}}}}, "nuvik").ok());
  ASSERT_TRUE(center->notify(tagged("6", ""), "nuvik").ok());

  std::vector<std::uint32_t> replaces;
  for (const auto& sent : service.sent) replaces.push_back(sent.notification.replaces_id);
  // The first use of each tag gives 0. The third replaces 100, and the fourth replaces 102, the id
  // that conv-a took over from the third. A missing tag and an empty one both give 0, so they
  // never replace anything.
  EXPECT_EQ(replaces, (std::vector<std::uint32_t>{0, 0, 100, 102, 0, 0}));
}

TEST(NotificationCenter, OnlyTheNewestWaitsWhileTheServiceHasNotAnswered) {
  FakeService service;
  auto center = std::make_shared<NotificationCenter>(service.sender());
  ASSERT_TRUE(center->notify(tagged("first", "conv"), "nuvik").ok());
  ASSERT_TRUE(center->notify(tagged("second", "conv"), "nuvik").ok());
  ASSERT_TRUE(center->notify(tagged("third", "conv"), "nuvik").ok());
  // All three calls succeed though only one is sent. The third takes the place of the second,
  // which is never shown.
  ASSERT_EQ(service.sent.size(), 1U) << "no second notification before the first one's id is known";

  service.answer(0);
  ASSERT_EQ(service.sent.size(), 2U);
  EXPECT_EQ(service.sent[1].notification.summary, "third");
  EXPECT_EQ(service.sent[1].notification.replaces_id, 100U);

  service.sent[1].shown(std::nullopt);  // refused: the one it was to replace stays the tag's
  ASSERT_TRUE(center->notify(tagged("fourth", "conv"), "nuvik").ok());
  EXPECT_EQ(service.sent.back().notification.replaces_id, 100U);
}

TEST(NotificationCenter, KeepsABoundedNumberOfTagsForgettingTheLeastRecentlyUsed) {
  FakeService service;
  // The second argument is the number of tags to remember.
  auto center = std::make_shared<NotificationCenter>(service.sender(), 2);
  for (const char* tag : {"a", "b"}) {
    ASSERT_TRUE(center->notify(tagged("x", tag), "nuvik").ok());
    // Answering before the next send gives the tag its id: a gets 100 and b gets 101.
    service.answer(service.sent.size() - 1);
  }
  ASSERT_TRUE(center->notify(tagged("again", "a"), "nuvik").ok());  // a: 102 now, and the most recent
  service.answer(2);
  ASSERT_TRUE(center->notify(tagged("x", "c"), "nuvik").ok());  // b goes
  service.answer(3);
  ASSERT_TRUE(center->notify(tagged("y", "b"), "nuvik").ok());
  EXPECT_EQ(service.sent.back().notification.replaces_id, 0U) << "b was forgotten";
  // The return of b pushes out a, last used before c, so c still has its id 103 for the check
  // below.
  service.answer(4);
  ASSERT_TRUE(center->notify(tagged("y", "c"), "nuvik").ok());
  EXPECT_EQ(service.sent.back().notification.replaces_id, 103U);
}

}  // namespace
}  // namespace nuvik::framework
