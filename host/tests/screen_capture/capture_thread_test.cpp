/*
 * Runs the capture thread's function against a fake facility and checks what it leaves in the
 * frame slot, the stop flag and the event log. The function builds a stream, starts it, moves
 * frames into the slot until the source fails or the flag is set, then stops and destroys the
 * stream. A source that ends by itself closes the slot and leaves the flag clear, whereas a
 * requested stop leaves the slot open. Most tests call the function directly on the test thread,
 * as their source or build fails and the call returns by itself.
 */
#include <gtest/gtest.h>

#include <thread>

#include "capture_fakes.hpp"
#include "screen_capture/capture_thread.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

// The 42 shows up in the expected events as "stream 42@30".
const CaptureTarget kWindow{TargetKind::window, 42, "Editor", 42};

TEST(CaptureThread, ABuildFailureIsReportedAndClosesTheSlot) {
  auto facility = std::make_shared<testing::FakeFacility>();
  facility->build_error = "窗口不可捕获";
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  ::testing::internal::CaptureStderr();
  capture_thread(facility, kWindow, nullptr, stop, slot);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[capture] 构建 Capturer 失败: 窗口不可捕获\n");
  EXPECT_TRUE(slot->closed());
  // The failure travels through the closed slot alone; the flag shared with the other side stays
  // clear.
  EXPECT_FALSE(stop->load());
  // No stream came into being, so there is no start, stop or destroyed event to pair up.
  EXPECT_EQ(facility->log->events(), (std::vector<std::string>{"build stream 42@30 cursor"}));
}

// What the facility opened builds the stream, with the live settings; the facility's own
// build_stream is not used.
TEST(CaptureThread, AnOpenedTargetBuildsTheStream) {
  // Shares the facility's log, so a call to the facility's own build_stream would show up in the
  // same list of events.
  struct Opened final : OpenedTarget {
    std::shared_ptr<testing::EventLog> log;
    explicit Opened(std::shared_ptr<testing::EventLog> events) : log(std::move(events)) {}
    Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureSettings& settings) override {
      log->add("opened builds @" + std::to_string(settings.frames_per_second));
      // The source fails at its first frame, so the call returns at once and the stream still goes
      // through start, stop and destruction.
      return std::unique_ptr<CaptureStream>(std::make_unique<testing::FakeStream>(
          log, "opened", [](std::size_t, const std::atomic<bool>&) -> Result<DeliveredFrame> { return error("ended"); }));
    }
  };
  auto facility = std::make_shared<testing::FakeFacility>();
  auto slot = std::make_shared<LatestFrameSlot>();
  capture_thread(facility, kWindow, std::make_unique<Opened>(facility->log), make_stop_flag(), slot);
  EXPECT_EQ(facility->log->events(),
            (std::vector<std::string>{"opened builds @30", "opened start", "opened stop", "opened destroyed"}));
}

TEST(CaptureThread, StoresBgraFramesSkipsOthersAndClosesTheSlotWhenTheStreamEnds) {
  auto facility = std::make_shared<testing::FakeFacility>();
  facility->source = [](std::size_t index, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    if (index == 0) return DeliveredFrame{FramePixelFormat::bgra8, testing::solid_frame(4, 2)};
    // The skipped frame is 8 wide and the stored one 4. Had the second been stored, the width
    // check below would read 8.
    if (index == 1) return DeliveredFrame{FramePixelFormat::other, testing::solid_frame(8, 2)};
    return error("window closed");
  };
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  capture_thread(facility, kWindow, nullptr, stop, slot);
  EXPECT_FALSE(stop->load());
  EXPECT_TRUE(slot->closed());
  // The frame stored before the end is still handed over, then the wait ends on the close.
  auto frame = slot->wait_for_frame(*stop, 10ms);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 4u);
  // The frame is taken by now, so the closed slot ends this wait without a frame; the 5 s are an
  // upper bound.
  EXPECT_FALSE(slot->wait_for_frame(*stop, 5s));
  EXPECT_EQ(facility->log->events(), (std::vector<std::string>{"build stream 42@30 cursor", "stream 42@30 start",
                                                               "stream 42@30 stop", "stream 42@30 destroyed"}));
}

// Memory the encoder gave back reaches the stream before its next frame, once.
TEST(CaptureThread, MemoryGivenBackReachesTheStream) {
  auto facility = std::make_shared<testing::FakeFacility>();
  auto slot = std::make_shared<LatestFrameSlot>();
  // Given back before the thread runs, so it is there when the first frame is asked for. Two
  // frames follow, yet the log has a single "reuses 96", which shows that the memory is handed on
  // once.
  slot->give_back(std::vector<std::uint8_t>(96));
  facility->source = [](std::size_t index, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    if (index < 2) return DeliveredFrame{FramePixelFormat::bgra8, testing::solid_frame(4, 2)};
    return error("window closed");
  };
  CaptureStopFlag stop = make_stop_flag();
  capture_thread(facility, kWindow, nullptr, stop, slot);
  EXPECT_EQ(facility->log->events(),
            (std::vector<std::string>{"build stream 42@30 cursor", "stream 42@30 start", "stream 42@30 reuses 96",
                                      "stream 42@30 stop", "stream 42@30 destroyed"}));
}

TEST(CaptureThread, EndsAfterTheStopFlagIsSet) {
  auto facility = std::make_shared<testing::FakeFacility>();
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  std::thread thread(capture_thread, facility, kWindow, nullptr, stop, slot);
  // A frame in the slot proves that the stream is running before the flag is set, so the stop is
  // seen by a live loop and not at its entry.
  ASSERT_TRUE(slot->wait_for_frame(*stop, 5s));
  stop->store(true);
  thread.join();
  // The thread has been joined, so the event must be in the log already and no waiting time is
  // needed.
  EXPECT_TRUE(facility->log->wait_for("stream 42@30 stop", 0ms));
  EXPECT_FALSE(slot->closed()) << "a stopped capture is no end of its source";
}

}  // namespace
}  // namespace nuvik
