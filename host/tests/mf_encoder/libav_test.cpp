#include "mf_encoder/libav.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "mf_encoder/vaapi_encoder.hpp"

namespace nuvik {
namespace {

// The test binary links no libav library: everything here goes through the run-time load.
TEST(Libav, LoadsTheCallsOfTheHardwareEncoderOnFirstUse) {
  const auto loaded = libav();
  ASSERT_TRUE(loaded) << loaded.error();
  const Libav& av = *loaded.value();
  std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
  EXPECT_EQ(av.strerror(AVERROR(ENOMEM), text.data(), text.size()), 0);
  EXPECT_FALSE(std::string(text.data()).empty());
  AVPacket* packet = av.packet_alloc();
  ASSERT_NE(packet, nullptr);
  av.packet_free(&packet);
  EXPECT_EQ(packet, nullptr);
  EXPECT_NE(av.find_encoder_by_name("h264_vaapi"), nullptr);
  EXPECT_EQ(libav().value(), &av);
}

// Without a VA-API device (these machines have none) the encoder is refused with a reason,
// and the caller falls back to the software one.
TEST(Libav, HardwareEncoderWithoutADeviceIsRefusedWithTheReason) {
  const auto encoder = create_vaapi_encoder({640, 360, 1'000'000});
  if (encoder) GTEST_SKIP() << "this machine has a VA-API device";
  EXPECT_EQ(encoder.error().rfind("没有 VA-API 设备: ", 0), 0U) << encoder.error();
}

}  // namespace
}  // namespace nuvik
