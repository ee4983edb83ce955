#pragma once

#include <cstdint>
#include <memory>

#include "mf_encoder/h264_encoder.hpp"

namespace nuvik {

struct HardwareEncoderConfig {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitrate = 0;  // bits per second
};

// The hardware H.264 encoder on a VA-API device (libavcodec's h264_vaapi): Baseline
// profile, progressive, 30/1 frames a second, time base of 100 ns. Fails with a
// description when no device or encoder is there or it refuses the size.
Result<std::unique_ptr<HardwareH264Encoder>> create_vaapi_encoder(HardwareEncoderConfig config);

}  // namespace nuvik
