/*
 * Checks how a channel reference becomes an id, how a Channel passes messages to its page port,
 * and how a Resolver guarantees a single answer. Sends go through a port that records them under a
 * lock and can be closed, after which the channel reports an error with its id. The Resolver tests
 * need no port: they collect answers through a callback.
 */
#include "framework/channel.hpp"
#include "framework/command.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace nuvik::framework {
namespace {

using nlohmann::json;

// Both push methods test closed and append under one lock, so a message is either refused or
// recorded in full. JSON values and ready-made text go to separate lists, which shows the route a
// send took.
class OrderedPort : public PagePort {
 public:
  bool push_callback(std::uint64_t, json message) override {
    const std::scoped_lock lock(mutex);
    if (closed) return false;
    messages.push_back(message.get<int>());
    return true;
  }
  bool push_callback_text(std::uint64_t, std::string json_text) override {
    const std::scoped_lock lock(mutex);
    if (closed) return false;
    texts.push_back(std::move(json_text));
    return true;
  }
  std::mutex mutex;
  bool closed = false;
  std::vector<int> messages;
  std::vector<std::string> texts;
};

TEST(ChannelReference, ParsesOnlyThePrefixFollowedByDecimalDigits) {
  // Ids fill 64 bits: 2^64 - 1 parses, and one more yields no id instead of wrapping to 0. A sign,
  // a space or another letter case also fails.
  EXPECT_EQ(parse_channel_reference("__CHANNEL__:0"), 0U);
  EXPECT_EQ(parse_channel_reference("__CHANNEL__:18446744073709551615"), 18446744073709551615ULL);
  EXPECT_FALSE(parse_channel_reference("__CHANNEL__:18446744073709551616"));
  EXPECT_FALSE(parse_channel_reference("__CHANNEL__:-1"));
  EXPECT_FALSE(parse_channel_reference("__CHANNEL__: 1"));
  EXPECT_FALSE(parse_channel_reference("__channel__:1"));
}

TEST(Channel, SendsInOrderFromAnotherThreadAndFailsOnceThePageIsGone) {
  auto page = std::make_shared<OrderedPort>();
  const Channel channel(page, 7);
  std::thread sender([&] {
    for (int i = 0; i < 1000; ++i) ASSERT_TRUE(channel.send(i).ok());
  });
  // The join must come before the unlocked reads of messages below.
  sender.join();
  ASSERT_EQ(page->messages.size(), 1000U);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(page->messages[static_cast<std::size_t>(i)], i);

  page->closed = true;
  const auto refused = channel.send(1000);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "channel 7 is closed: the page that created it is gone");
}

TEST(Channel, SendsTextAsWrittenAndFailsOnceThePageIsGone) {
  auto page = std::make_shared<OrderedPort>();
  const Channel channel(page, 3);
  ASSERT_TRUE(channel.send_text(R"({"k":true,"t":5,"d":"AAAB"})").ok());
  // The text arrives unparsed; a round trip through json would sort the keys to d, k, t.
  EXPECT_EQ(page->texts, (std::vector<std::string>{R"({"k":true,"t":5,"d":"AAAB"})"}));
  page->closed = true;
  const auto refused = channel.send_text("{}");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "channel 3 is closed: the page that created it is gone");
}

TEST(Resolver, AnswersOnceAndRejectsWhenDroppedUnanswered) {
  std::vector<std::pair<bool, json>> answers;
  {
    Resolver resolver([&](bool ok, json value) { answers.emplace_back(ok, std::move(value)); });
    resolver.resolve("first");
    // Ignored, because the first answer has already been given.
    resolver.reject("second");
    EXPECT_TRUE(resolver.answered());
  }
  { Resolver dropped([&](bool ok, json value) { answers.emplace_back(ok, std::move(value)); }); }
  {
    Resolver moved_from([&](bool ok, json value) { answers.emplace_back(ok, std::move(value)); });
    // The duty to answer moves along, so destroying moved_from adds nothing and the total stays at
    // three.
    Resolver owner = std::move(moved_from);
    owner.answer(Result<Unit>(error("failed")));
  }
  ASSERT_EQ(answers.size(), 3U);
  EXPECT_EQ(answers[0], std::make_pair(true, json("first")));
  EXPECT_EQ(answers[1], std::make_pair(false, json("the command ended without an answer")));
  EXPECT_EQ(answers[2], std::make_pair(false, json("failed")));
}

TEST(CommandNotFound, NamesTheCommandExactly) {
  EXPECT_EQ(command_not_found("Greet"), "Command Greet not found");
}

}  // namespace
}  // namespace nuvik::framework
