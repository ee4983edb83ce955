#pragma once

#include <cstdint>

#include "mf_encoder/h264_encoder.hpp"

namespace nuvik {

// The hardware encoder when the machine has one that takes the size, else the software
// encoder, else none; each fallback writes its line to standard error.
H264Encoder create_encoder(std::uint32_t width, std::uint32_t height, std::uint32_t bitrate, std::uint16_t threads);

}  // namespace nuvik
