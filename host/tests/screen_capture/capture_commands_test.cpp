/*
 * Drives the start and stop commands of screen capture against a fake facility and fake encoders.
 * A start resolves a source such as "window:2", may pass through an open step that waits on the
 * user, and then runs threads that send messages to a sink; CaptureState holds the stop flag of
 * the active capture. The tests follow those threads through the event log and the encoder counts,
 * waiting with a time limit where the outcome arrives later. Together they pin down which starts
 * may replace a running capture and when its resources must be gone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "capture_fakes.hpp"
#include "encoder_fakes.hpp"
#include "screen_capture/capture_commands.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

// Facility, encoder log and state for one test. The facility and the encoder log are shared
// pointers, since the backends handed to each start refer to them as well.
struct Commands : ::testing::Test {
  std::shared_ptr<testing::FakeFacility> facility = std::make_shared<testing::FakeFacility>();
  std::shared_ptr<testing::EncoderLog> encoders = std::make_shared<testing::EncoderLog>();
  CaptureState state;

  Commands() {
    // One display and two windows, the second with a blank title; the id is the number used in
    // source names and in the log's stream names.
    facility->targets = {{TargetKind::display, 1, "screen", 1},
                         {TargetKind::window, 2, "first", 2},
                         {TargetKind::window, 3, "", 3}};
  }
  // Each call makes a new backend over the same facility and encoder log, so changes a test makes
  // to the facility's fields apply to its next start.
  CaptureBackend backend() { return {facility, testing::fake_encoder_factory(encoders)}; }

  // A channel that counts messages per capture.
  static FrameSink counting_sink(std::shared_ptr<std::atomic<int>> count, bool open = true) {
    // The message is counted before the answer is given, so a closed channel still records the one
    // message that found it closed. The counter is held by shared pointer and can outlive the test
    // body.
    return [count, open](std::string) {
      ++*count;
      return open;
    };
  }
  // Runs before the members are destroyed, so a capture that a failed assertion left active is
  // told to stop first.
  ~Commands() override { stop_screen_capture(state); }
};

TEST_F(Commands, RefusedStartsLeaveTheRunningCaptureAlone) {
  auto first = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(start_screen_capture(state, backend(), "window:2", counting_sink(first)));
  ASSERT_TRUE(facility->log->wait_for("stream 2@30 start", 5s));

  // Three refusals follow, each for a different reason: an unknown window, an unsupported system
  // and a failed enumeration. The running capture must survive them all.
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
  // Waits for at least three messages beyond those already seen, so that one already on its way
  // when the refusals ended is not enough to pass.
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
  // The flag was taken out only to keep a copy. It goes back at once so that the second start
  // finds the first capture active and stops it.
  state.replace_active(first_flag);
  std::atomic<bool> first_was_stopped_at_second_build{false};
  facility->on_build = [&](const CaptureTarget& target) {
    // Runs on the capture thread while the test waits, hence the atomic. Reading the flag as the
    // second stream is built shows the order of the two steps, which a check after the start could
    // not.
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
  // Put back for the same reason as above: the stop below has to find the second capture's flag to
  // set it.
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
  // The sink answered false to its first message, and no second one may follow. The stream is
  // already destroyed here, so the count is read after the capture has ended.
  EXPECT_EQ(count->load(), 1);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  auto released = [&] {
    std::lock_guard lock(encoders->mutex);
    return encoders->released;
  };
  while (released() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  // The facility's log tells of streams only, so the release of the encoders is polled separately,
  // up to the deadline.
  EXPECT_EQ(released(), 2u);
}

TEST_F(Commands, DroppingTheStateStopsTheCaptureAndWaitsForBothThreads) {
  auto count = std::make_shared<std::atomic<int>>(0);
  // Held apart from the fixture's state so that the test itself can destroy it and look at what is
  // left straight afterwards.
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
  // Without this check the next one would also pass when no encoder was ever built, as 0 equals 0.
  EXPECT_FALSE(encoders->builds.empty());
  EXPECT_EQ(encoders->released, encoders->builds.size());
}

// An open step that waits on the user until cancelled, as the desktop's dialog does, then
// answers what `after_cancel` gives.
std::function<Result<std::unique_ptr<OpenedTarget>>(const CaptureTarget&, const std::atomic<bool>&)> dialog_until_cancelled(
    std::shared_ptr<testing::EventLog> log, std::function<Result<std::unique_ptr<OpenedTarget>>()> after_cancel) {
  return [log = std::move(log), after_cancel = std::move(after_cancel)](
             const CaptureTarget& target, const std::atomic<bool>& cancel) -> Result<std::unique_ptr<OpenedTarget>> {
    // Other targets get a null opened target at once, so a start of window 2 can go ahead while
    // the dialog for display 1 still waits.
    if (target.id != 1) return std::unique_ptr<OpenedTarget>();
    log->add("dialog open");
    while (!cancel.load()) std::this_thread::sleep_for(2ms);
    return after_cancel();
  };
}

// What the facility opened builds the capture's stream on the capture thread.
class OpenedFake final : public OpenedTarget {
 public:
  explicit OpenedFake(std::shared_ptr<testing::EventLog> log) : log_(std::move(log)) {}
  Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureSettings&) override {
    // Logged before the stream is made, so the absence of this event shows that no build was even
    // begun.
    log_->add("opened builds");
    // The stream is named "opened" and not "stream 1@30", which lets the log tell who built it.
    return std::unique_ptr<CaptureStream>(std::make_unique<testing::FakeStream>(log_, "opened", testing::paced_frames(64, 32)));
  }

 private:
  std::shared_ptr<testing::EventLog> log_;
};

TEST_F(Commands, TheOpenedTargetBuildsTheStreamAndAFailedOpenIsTheAnswer) {
  facility->on_open = [&](const CaptureTarget&, const std::atomic<bool>&) -> Result<std::unique_ptr<OpenedTarget>> {
    return std::unique_ptr<OpenedTarget>(std::make_unique<OpenedFake>(facility->log));
  };
  auto count = std::make_shared<std::atomic<int>>(0);
  ASSERT_TRUE(start_screen_capture(state, backend(), "display:1", counting_sink(count)));
  ASSERT_TRUE(facility->log->wait_for("opened start", 5s));
  stop_screen_capture(state);
  // Destruction is the last thing a stream logs. Waiting for it keeps late events of the first
  // capture out of the count taken below, which must not change during the refused start.
  ASSERT_TRUE(facility->log->wait_for("opened destroyed", 5s));

  facility->on_open = [](const CaptureTarget&, const std::atomic<bool>&) -> Result<std::unique_ptr<OpenedTarget>> {
    return error("桌面未能开始屏幕共享");
  };
  const auto before = facility->log->events().size();
  auto refused = start_screen_capture(state, backend(), "display:1", counting_sink(count));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "桌面未能开始屏幕共享");
  EXPECT_EQ(facility->log->events().size(), before) << "no stream was built";
}

// A stop, or a start of another source, ends a dialog that still waits on the user: its start
// answers the cancel, whatever the open answered once it saw the cancel, and captures nothing.
TEST_F(Commands, AStopOrAnotherStartEndsADialogStillWaiting) {
  // `by_another_start` picks what ends the dialog, and `open_succeeds_late` makes the open step
  // return a target although it was cancelled; the start must answer the cancel in that case too.
  struct Case {
    const char* name;
    bool by_another_start;
    bool open_succeeds_late;
  };
  const Case cases[] = {{"stop", false, false}, {"another start", true, false}, {"stop, opened late", false, true}};
  for (const Case& c : cases) {
    // A new log per case, because wait_for() also finds old events: with a shared log the "dialog
    // open" of the previous case would end the wait too early.
    auto log = std::make_shared<testing::EventLog>();
    facility->on_open = dialog_until_cancelled(log, [&]() -> Result<std::unique_ptr<OpenedTarget>> {
      if (c.open_succeeds_late) return std::unique_ptr<OpenedTarget>(std::make_unique<OpenedFake>(facility->log));
      return error(kShareCancelled);
    });
    auto count = std::make_shared<std::atomic<int>>(0);
    Result<Unit> first = error("not answered");
    // The start does not return until the dialog is cancelled, so it needs a thread of its own.
    // Its result is read only after the join, which makes the plain variable sufficient.
    std::thread waiting([&] { first = start_screen_capture(state, backend(), "display:1", counting_sink(count)); });
    ASSERT_TRUE(log->wait_for("dialog open", 5s)) << c.name;
    if (c.by_another_start) {
      ASSERT_TRUE(start_screen_capture(state, backend(), "window:2", counting_sink(count))) << c.name;
    } else {
      stop_screen_capture(state);
    }
    waiting.join();
    ASSERT_FALSE(first) << c.name;
    EXPECT_EQ(first.error(), "已取消屏幕共享") << c.name;
    // After "another start" the capture of window 2 is still active and has to end before the next
    // case; in the other cases there is nothing left to stop.
    stop_screen_capture(state);
    // The facility's log spans the cases, so this also covers the cases before the current one.
    for (const auto& event : facility->log->events()) EXPECT_NE(event, "opened builds") << c.name;
  }
}

}  // namespace
}  // namespace nuvik
