#include <gtest/gtest.h>

#include <thread>

#include "capture_fakes.hpp"
#include "screen_capture/capture_thread.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

const CaptureTarget kWindow{TargetKind::window, 42, "Editor", 42};

TEST(CaptureThread, ABuildFailureIsReportedAndStopsTheCapture) {
  auto facility = std::make_shared<testing::FakeFacility>();
  facility->build_error = "窗口不可捕获";
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  ::testing::internal::CaptureStderr();
  capture_thread(facility, kWindow, stop, slot);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[capture] 构建 Capturer 失败: 窗口不可捕获\n");
  EXPECT_TRUE(stop->load());
  EXPECT_EQ(facility->log->events(), (std::vector<std::string>{"build stream 42@30 cursor"}));
}

TEST(CaptureThread, StoresBgraFramesSkipsOthersAndEndsQuietlyWhenTheStreamEnds) {
  auto facility = std::make_shared<testing::FakeFacility>();
  facility->source = [](std::size_t index, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    if (index == 0) return DeliveredFrame{FramePixelFormat::bgra8, testing::solid_frame(4, 2)};
    if (index == 1) return DeliveredFrame{FramePixelFormat::other, testing::solid_frame(8, 2)};
    return error("window closed");
  };
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  capture_thread(facility, kWindow, stop, slot);
  EXPECT_FALSE(stop->load());
  auto frame = slot->wait_for_frame(*stop, 10ms);
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width, 4u);
  EXPECT_EQ(facility->log->events(), (std::vector<std::string>{"build stream 42@30 cursor", "stream 42@30 start",
                                                               "stream 42@30 stop", "stream 42@30 destroyed"}));
}

// Memory the encoder gave back reaches the stream before its next frame, once.
TEST(CaptureThread, MemoryGivenBackReachesTheStream) {
  auto facility = std::make_shared<testing::FakeFacility>();
  auto slot = std::make_shared<LatestFrameSlot>();
  slot->give_back(std::vector<std::uint8_t>(96));
  facility->source = [](std::size_t index, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    if (index < 2) return DeliveredFrame{FramePixelFormat::bgra8, testing::solid_frame(4, 2)};
    return error("window closed");
  };
  CaptureStopFlag stop = make_stop_flag();
  capture_thread(facility, kWindow, stop, slot);
  EXPECT_EQ(facility->log->events(),
            (std::vector<std::string>{"build stream 42@30 cursor", "stream 42@30 start", "stream 42@30 reuses 96",
                                      "stream 42@30 stop", "stream 42@30 destroyed"}));
}

TEST(CaptureThread, EndsAfterTheStopFlagIsSet) {
  auto facility = std::make_shared<testing::FakeFacility>();
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  std::thread thread(capture_thread, facility, kWindow, stop, slot);
  ASSERT_TRUE(slot->wait_for_frame(*stop, 5s));
  stop->store(true);
  thread.join();
  EXPECT_TRUE(facility->log->wait_for("stream 42@30 stop", 0ms));
}

}  // namespace
}  // namespace nuvik
