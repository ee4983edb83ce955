/*
 * Checks capture_thumbnail_blocking against a fake facility, and bgra_to_rgb by itself. The
 * fixture offers a display 5 and a window 6; a test sets the frame source or an error, asks for a
 * picture by source id, then reads the facility's log to see what became of the stream. Three
 * answers are told apart: a data URL, an error text, and success without a picture.
 */
#include <gtest/gtest.h>

#include "capture_fakes.hpp"
#include "test_decoding.hpp"
#include "screen_capture/thumbnail.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

struct Thumbnails : ::testing::Test {
  std::shared_ptr<testing::FakeFacility> facility = std::make_shared<testing::FakeFacility>();
  Thumbnails() { facility->targets = {{TargetKind::display, 5, "screen", 5}, {TargetKind::window, 6, "w", 6}}; }
};

TEST_F(Thumbnails, AFrameBecomesA256WideJpegDataUrlInItsColours) {
  facility->source = [](std::size_t, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    CapturedFrame frame = testing::solid_frame(1920, 1080);
    // Pixels are four bytes in the order blue, green, red, alpha. The JPEG is decoded as RGB, so
    // the expected values appear below in reverse: 10, 40, 200.
    for (std::size_t i = 0; i < frame.pixels.size(); i += 4) {
      frame.pixels[i] = 200;     // blue
      frame.pixels[i + 1] = 40;  // green
      frame.pixels[i + 2] = 10;  // red
    }
    return DeliveredFrame{FramePixelFormat::bgra8, std::move(frame)};
  };
  auto url = capture_thumbnail_blocking(facility, "display:5");
  ASSERT_TRUE(url) << url.error();
  ASSERT_TRUE(url.value());
  const testing::DecodedJpeg jpeg = testing::decode_jpeg_data_url(*url.value());
  EXPECT_EQ(jpeg.width, 256);
  // The height follows the source's shape: 1080 * 256 / 1920 = 144.
  EXPECT_EQ(jpeg.height, 144);
  // The tolerance of 6 leaves room for JPEG's loss.
  EXPECT_NEAR(jpeg.rgb[0], 10, 6);
  EXPECT_NEAR(jpeg.rgb[1], 40, 6);
  EXPECT_NEAR(jpeg.rgb[2], 200, 6);
  // The stream must have been built by the time the answer is there, hence no wait. Its
  // destruction may follow the answer, so that gets time.
  EXPECT_TRUE(facility->log->wait_for("build stream 5@1 no-cursor", 0ms));
  EXPECT_TRUE(facility->log->wait_for("stream 5@1 destroyed", 5s));
}

TEST_F(Thumbnails, RefusalTexts) {
  auto missing = capture_thumbnail_blocking(facility, "window:7");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "找不到该来源");

  facility->enumeration_error = "no display";
  auto failed = capture_thumbnail_blocking(facility, "window:6");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no display");
  // Cleared so that the next case gets past the listing and fails on its frame.
  facility->enumeration_error.clear();

  facility->source = [](std::size_t, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    CapturedFrame frame = testing::solid_frame(64, 32);
    // 252 bytes are left where 64 x 32 pixels need 8192, so not even one row is complete.
    frame.pixels.resize(63 * 4);
    return DeliveredFrame{FramePixelFormat::bgra8, std::move(frame)};
  };
  auto short_frame = capture_thumbnail_blocking(facility, "window:6");
  ASSERT_FALSE(short_frame);
  EXPECT_EQ(short_frame.error(), "空帧");
}

TEST_F(Thumbnails, NoUsableFrameTimesOutWithoutWaitingWhenTheThreadHasEnded) {
  // The first source ends its stream with an error; the second delivers frames in a format that
  // cannot be used. Both give the timeout text.
  const testing::FakeStream::Source sources[] = {
      [](std::size_t, const std::atomic<bool>&) -> Result<DeliveredFrame> { return error("ended"); },
      [](std::size_t, const std::atomic<bool>&) -> Result<DeliveredFrame> {
        return DeliveredFrame{FramePixelFormat::other, testing::solid_frame(8, 8)};
      },
  };
  for (const auto& source : sources) {
    facility->source = source;
    const auto started = std::chrono::steady_clock::now();
    auto result = capture_thumbnail_blocking(facility, "window:6");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "缩略图捕获超时");
    // Stays below the wait's length, which shows that the answer came early although its text
    // speaks of a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  }
  facility->build_error = "refused";
  auto refused = capture_thumbnail_blocking(facility, "window:6");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "缩略图捕获超时");
}

TEST_F(Thumbnails, ASourceThatNeverDeliversIsStoppedAfterTheWait) {
  facility->source = testing::never_delivers;
  const auto started = std::chrono::steady_clock::now();
  auto result = capture_thumbnail_blocking(facility, "window:6", 1500ms);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "缩略图捕获超时");
  // The lower bound shows that the full wait was granted before giving up.
  EXPECT_GE(waited, 1500ms);
  // The capture thread stops its stream and ends instead of staying blocked.
  EXPECT_TRUE(facility->log->wait_for("stream 6@1 stop", 2s));
  EXPECT_TRUE(facility->log->wait_for("stream 6@1 destroyed", 2s));
}

// The desktop's dialog picks the screen or window only once a share starts: there is nothing
// to picture before, and no capture is started for it.
TEST_F(Thumbnails, ASourceTheDesktopPicksHasNoPicture) {
  facility->targets = {{TargetKind::display, 1, "", 0, true}};
  auto none = capture_thumbnail_blocking(facility, "display:1");
  // Success with no value inside: having no picture is not an error for such a source. The empty
  // log proves that no stream was built.
  ASSERT_TRUE(none) << none.error();
  EXPECT_FALSE(none.value());
  EXPECT_TRUE(facility->log->events().empty());
}

TEST(ThumbnailPixels, RgbTakesThreeOfEveryFourBytesAndIgnoresARemainder) {
  // Ten bytes hold two whole pixels. 4 and 8 are their alpha bytes and are dropped, and the
  // incomplete 9, 10 gives nothing.
  const std::vector<std::uint8_t> bgra = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(bgra_to_rgb(bgra), (std::vector<std::uint8_t>{3, 2, 1, 7, 6, 5}));
}

}  // namespace
}  // namespace nuvik
