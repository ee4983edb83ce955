#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "mf_encoder/h264_encoder.hpp"

namespace nuvik {

struct SoftwareEncoderConfig {
  std::uint32_t bitrate = 0;  // bits per second
  std::uint16_t threads = 2;
};

// The software encoder; it is initialised by its first frame, for that frame's size.
Result<std::unique_ptr<SoftwareH264Encoder>> create_openh264_encoder(SoftwareEncoderConfig config);

// Empty when the size is accepted, else the refusal text.
std::string openh264_size_refusal(std::uint32_t width, std::uint32_t height);

}  // namespace nuvik
