/*
 * Checks the software H.264 encoder through its results and the NAL units in its output, then the
 * fallback from hardware to software. An encoder is created with a bitrate and a thread count but
 * no picture size: the first accepted frame initialises it, so a refused frame must leave it able
 * to take the next one. Results carry either a value or an error text, and the tests assert
 * success before they read the encoded bytes and the key frame mark.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "mf_encoder/create_encoder.hpp"
#include "mf_encoder/nal_scan.hpp"
#include "mf_encoder/openh264_encoder.hpp"

namespace nuvik {
namespace {

// Light grey picture with darker blocks of 40x20 pixels on diagonals. The blocks move one column
// left per frame: along the top edge frame 0 marks x 0 to 39, and frame 1 marks x 240 to 279, as
// (6 + 0 + 1) % 7 is 0. Successive frames therefore differ and give the encoder something to code.
std::vector<std::uint8_t> screen_like_bgra(std::uint32_t width, std::uint32_t height, std::uint32_t frame) {
  std::vector<std::uint8_t> pixels(std::size_t{width} * height * 4, 0xF0);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      if ((x / 40 + y / 20 + frame) % 7 == 0) pixels[(std::size_t{y} * width + x) * 4 + 1] = 0x30;
    }
  }
  return pixels;
}

TEST(OpenH264, FirstOutputIsAKeyFrameAndInitialisationIsQuiet) {
  auto encoder = create_openh264_encoder({5'184'000, 4});
  ASSERT_TRUE(encoder) << encoder.error();
  // Asked for before the first frame, when the encoder has no size yet; the request must not upset
  // the initialisation that follows.
  encoder.value()->force_intra_frame();
  ::testing::internal::CaptureStderr();
  auto first = encoder.value()->encode(1600, 900, screen_like_bgra(1600, 900, 0));
  // Set quiet before InitializeExt, the library reports nothing while initialising.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first.value().keyframe);
  const NalTypesPresent types = scan_annexb_nal_types(first.value().bytes);
  EXPECT_TRUE(types.idr);
  EXPECT_TRUE(types.sps);

  auto second = encoder.value()->encode(1600, 900, screen_like_bgra(1600, 900, 1));
  ASSERT_TRUE(second) << second.error();
  // An encode may succeed with no bytes, so the key frame mark is checked only when there is
  // output.
  if (!second.value().bytes.empty()) {
    EXPECT_FALSE(second.value().keyframe);
  }
  encoder.value()->force_intra_frame();
  auto forced = encoder.value()->encode(1600, 900, screen_like_bgra(1600, 900, 2));
  ASSERT_TRUE(forced) << forced.error();
  EXPECT_TRUE(forced.value().keyframe);
}

TEST(OpenH264, SizeLimit) {
  const std::string refusal = "Encoder max resolution 3840x2160 horizontal or 2160x3840 vertical";
  EXPECT_EQ(openh264_size_refusal(1000, 3900), refusal);
  EXPECT_EQ(openh264_size_refusal(3841, 100), refusal);
  // Both sides are below 3840, yet the picture fits neither orientation, since each allows at most
  // 2160 on its short side.
  EXPECT_EQ(openh264_size_refusal(2162, 2162), refusal);
  EXPECT_EQ(openh264_size_refusal(3840, 2160), "");
  EXPECT_EQ(openh264_size_refusal(2160, 3840), "");
  auto encoder = create_openh264_encoder({2'000'000, 2});
  ASSERT_TRUE(encoder);
  auto refused = encoder.value()->encode(400, 5000, std::vector<std::uint8_t>(400 * 5000 * 4));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), refusal);
  // Still uninitialised: a frame of an accepted size initialises it afterwards.
  auto accepted = encoder.value()->encode(64, 64, std::vector<std::uint8_t>(64 * 64 * 4));
  ASSERT_TRUE(accepted) << accepted.error();
  EXPECT_TRUE(accepted.value().keyframe);
}

// A frame that does not match its size is refused before the encoder is sized by it: the
// next good frame still initialises it at its own size.
TEST(OpenH264, AFrameThatDoesNotMatchItsSizeLeavesTheEncoderUninitialised) {
  auto encoder = create_openh264_encoder({2'000'000, 2});
  ASSERT_TRUE(encoder);
  // The buffer has exactly the 64 * 63 * 4 = 16128 bytes that the size calls for, so the odd
  // height alone causes the refusal.
  auto refused = encoder.value()->encode(64, 63, std::vector<std::uint8_t>(64 * 63 * 4));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "帧尺寸与数据长度不符: 64x63, 16128 字节");
  auto accepted = encoder.value()->encode(64, 64, std::vector<std::uint8_t>(64 * 64 * 4));
  ASSERT_TRUE(accepted) << accepted.error();
  EXPECT_TRUE(accepted.value().keyframe);
}

// The encoder works on as many threads as a picture has slices: each picture is cut into one
// slice per thread it is given, up to four.
TEST(OpenH264, APictureHasASliceForEachThreadUpToFour) {
  const struct {
    std::uint16_t threads;
    std::size_t slices;
  } cases[] = {{1, 1}, {2, 2}, {4, 4}, {8, 4}};
  for (const auto& c : cases) {
    auto encoder = create_openh264_encoder({3'000'000, c.threads});
    ASSERT_TRUE(encoder) << encoder.error();
    // Frame 0 is the encoder's first output and frame 1 a later one; both must have the expected
    // slice count.
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
      auto encoded = encoder.value()->encode(1280, 720, screen_like_bgra(1280, 720, frame));
      ASSERT_TRUE(encoded) << encoded.error();
      ASSERT_FALSE(encoded.value().bytes.empty());
      EXPECT_EQ(scan_annexb_nal_types(encoded.value().bytes).slices, c.slices) << c.threads << " threads, frame " << frame;
    }
  }
}

TEST(CreateEncoder, WithoutAHardwareEncoderFallsBackToSoftwareWithItsLine) {
  ::testing::internal::CaptureStderr();
  H264Encoder encoder = create_encoder(1920, 1080, 7'464'960, 4);
  const std::string errors = ::testing::internal::GetCapturedStderr();
  // The skip comes after the captured text is fetched, so stderr is restored on this path too.
  if (encoder.hardware) GTEST_SKIP() << "this machine has a VA-API H.264 encoder";
  ASSERT_TRUE(encoder.software);
  // With a start position of 0, rfind can match only at the very beginning, so nothing may be
  // printed before this line.
  EXPECT_EQ(errors.rfind("[mf] 硬件编码器初始化失败，回退软件：", 0), 0u) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
}

}  // namespace
}  // namespace nuvik
