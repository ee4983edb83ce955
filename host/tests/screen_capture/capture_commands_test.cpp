#include <gtest/gtest.h>

#include <algorithm>

#include "capture_fakes.hpp"
#include "encoder_fakes.hpp"
#include "screen_capture/capture_commands.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

struct Commands : ::testing::Test {
  std::shared_ptr<testing::FakeFacility> facility = std::make_shared<testing::FakeFacility>();
  std::shared_ptr<testing::EncoderLog> encoders = std::make_shared<testing::EncoderLog>();
  CaptureState state;

  Commands() {
    facility->targets = {{TargetKind::display, 1, "screen", 1},
                         {TargetKind::window, 2, "first", 2},
                         {TargetKind::window, 3, "", 3}};
  }
  CaptureBackend backend() { return {facility, testing::fake_encoder_factory(encoders)}; }

  // A channel that counts messages per capture.
  static FrameSink counting_sink(std::shared_ptr<std::atomic<int>> count, bool open = true) {
    return [count, open](std::string) {
      ++*count;
      return open;
    };
  }
  ~Commands() override { stop_screen_capture(state); }
};

TEST_F(Commands, RefusedStartsLeaveTheRunningCaptureAlone) {
  auto first = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(start_screen_capture(state, backend(), "window:2", counting_sink(first)));
  ASSERT_TRUE(facility->log->wait_for("stream 2@30 start", 5s));

  auto refused = start_screen_capture(state, backend(), "window:99", counting_sink(first));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "找不到该捕获来源（可能已关闭）");
  facility->is_supported = false;
  auto unsupported = start_screen_capture(state, backend(), "window:2", counting_sink(first));
  ASSERT_FALSE(unsupported);
  EXPECT_EQ(unsupported.error(), "此系统不支持原生屏幕捕获");
  facility->is_supported = true;
  facility->enumeration_error = "enumeration failed";
  auto failed = start_screen_capture(state, backend(), "window:2", counting_sink(first));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "enumeration failed");

  // Still streaming: more messages arrive and the stream was never stopped.
  const int seen = first->load();
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (first->load() <= seen + 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_GT(first->load(), seen + 2);
  for (const auto& event : facility->log->events()) EXPECT_NE(event, "stream 2@30 stop");
}

TEST_F(Commands, ASecondStartStopsTheFirstBeforeItsThreadsStart) {
  auto first = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(start_screen_capture(state, backend(), "window:2", counting_sink(first)));
  ASSERT_TRUE(facility->log->wait_for("stream 2@30 start", 5s));

  CaptureStopFlag first_flag = state.take_active();
  state.replace_active(first_flag);
  std::atomic<bool> first_was_stopped_at_second_build{false};
  facility->on_build = [&](const CaptureTarget& target) {
    if (target.id == 3) first_was_stopped_at_second_build = first_flag->load();
  };
  // The blank-titled window is never listed, but it can be started.
  auto second = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(start_screen_capture(state, backend(), "window:3", counting_sink(second)));
  ASSERT_TRUE(facility->log->wait_for("stream 3@30 start", 5s));
  EXPECT_TRUE(first_was_stopped_at_second_build.load());
  EXPECT_TRUE(facility->log->wait_for("stream 2@30 destroyed", 5s));

  CaptureStopFlag second_flag = state.take_active();
  ASSERT_TRUE(second_flag);
  EXPECT_NE(second_flag, first_flag);
  EXPECT_FALSE(second_flag->load());
  state.replace_active(second_flag);
  stop_screen_capture(state);
  EXPECT_TRUE(second_flag->load());
  EXPECT_TRUE(facility->log->wait_for("stream 3@30 destroyed", 5s));
  EXPECT_FALSE(state.take_active());
}

TEST_F(Commands, StopWithoutACaptureSucceeds) {
  stop_screen_capture(state);
  stop_screen_capture(state);
  EXPECT_FALSE(state.take_active());
}

TEST_F(Commands, AClosedChannelEndsBothThreads) {
  auto count = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(start_screen_capture(state, backend(), "display:1", counting_sink(count, false)));
  EXPECT_TRUE(facility->log->wait_for("stream 1@30 destroyed", 5s));
  EXPECT_EQ(count->load(), 1);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  auto released = [&] {
    std::lock_guard lock(encoders->mutex);
    return encoders->released;
  };
  while (released() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(released(), 2u);
}

TEST_F(Commands, DroppingTheStateStopsTheCaptureAndWaitsForBothThreads) {
  auto count = std::make_shared<std::atomic<int>>(0);
  auto dropped = std::make_unique<CaptureState>();
  ASSERT_TRUE(start_screen_capture(*dropped, backend(), "window:2", counting_sink(count)));
  // Once a message was sent, both threads run and the encoder exists.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (count->load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_GT(count->load(), 0);
  dropped.reset();

  // Nothing is left running once the state is gone: no waiting here.
  const auto events = facility->log->events();
  EXPECT_NE(std::find(events.begin(), events.end(), "stream 2@30 destroyed"), events.end());
  std::lock_guard lock(encoders->mutex);
  EXPECT_FALSE(encoders->builds.empty());
  EXPECT_EQ(encoders->released, encoders->builds.size());
}

}  // namespace
}  // namespace nuvik
