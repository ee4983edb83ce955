#include <gtest/gtest.h>

#include <thread>

#include "screen_capture/latest_frame_slot.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

TEST(LatestFrameSlot, SlowConsumerAlwaysGetsTheNewestFrame) {
  LatestFrameSlot slot;
  std::atomic<bool> stop{false};
  std::atomic<std::uint32_t> produced{0};
  std::thread producer([&] {
    for (std::uint32_t i = 1; i <= 2000; ++i) {
      slot.store({i, 1, std::vector<std::uint8_t>(4)});
      produced.store(i);
      if (i % 100 == 0) std::this_thread::sleep_for(1ms);
    }
  });
  std::vector<std::uint32_t> taken;
  while (produced.load() < 2000) {
    auto frame = slot.wait_for_frame(stop, 300ms);
    ASSERT_TRUE(frame);
    // Never older than what was produced before the take.
    taken.push_back(frame->width);
    std::this_thread::sleep_for(3ms);
  }
  producer.join();
  // The frame left after the producer ended is the last one: nothing queued behind it.
  if (auto last = slot.wait_for_frame(stop, 10ms); last) taken.push_back(last->width);
  EXPECT_EQ(taken.back(), 2000u);
  EXPECT_LT(taken.size(), 1000u);
  for (std::size_t i = 1; i < taken.size(); ++i) EXPECT_GT(taken[i], taken[i - 1]);
}

// Memory given back is handed out once, and only the latest of what was given back is kept.
TEST(LatestFrameSlot, MemoryGivenBackIsHandedOutOnce) {
  LatestFrameSlot slot;
  EXPECT_EQ(slot.take_given_back().capacity(), 0u);
  std::vector<std::uint8_t> older(64);
  std::vector<std::uint8_t> newer(128);
  const std::uint8_t* kept = newer.data();
  slot.give_back(std::move(older));
  slot.give_back(std::move(newer));
  const std::vector<std::uint8_t> taken = slot.take_given_back();
  EXPECT_EQ(taken.data(), kept);
  EXPECT_EQ(slot.take_given_back().capacity(), 0u);
}

// A change the encoder never took must not be lost behind a still picture that replaced it.
TEST(LatestFrameSlot, AReplacedFrameThatShowedAChangeMakesTheNewerOneAChange) {
  struct Case {
    bool older_still, newer_still, taken_still;
  };
  const Case cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}};
  std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    LatestFrameSlot slot;
    slot.store({1, 1, std::vector<std::uint8_t>(4), c.older_still});
    slot.store({2, 1, std::vector<std::uint8_t>(4), c.newer_still});
    auto taken = slot.wait_for_frame(stop, 10ms);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->width, 2u);
    EXPECT_EQ(taken->still, c.taken_still) << c.older_still << " then " << c.newer_still;
  }
  LatestFrameSlot slot;
  slot.store({1, 1, std::vector<std::uint8_t>(4), true});
  EXPECT_TRUE(slot.wait_for_frame(stop, 10ms)->still);
}

TEST(LatestFrameSlot, WaitEndsOnTheStopFlagWithinOneRound) {
  LatestFrameSlot slot;
  std::atomic<bool> stop{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.store(true);
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(slot.wait_for_frame(stop, 50ms));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
  stopper.join();
}

TEST(LatestFrameSlot, AFrameStoredBeforeTheStopIsStillHandedOver) {
  LatestFrameSlot slot;
  std::atomic<bool> stop{true};
  slot.store({2, 2, std::vector<std::uint8_t>(16)});
  auto frame = slot.wait_for_frame(stop, 10ms);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 2u);
  EXPECT_FALSE(slot.wait_for_frame(stop, 10ms));
}

}  // namespace
}  // namespace nuvik
