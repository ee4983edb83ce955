#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/result.hpp"

namespace nuvik {

// Packed BGRA (even width and height) to planar I420 for the software encoder, with the
// BT.601 studio-swing matrix: Y = 0.2578125R + 0.50390625G + 0.09765625B + 16 per pixel,
// U and V from the 2x2 block means, each clamped to 0..255 and truncated. Any other frame
// than packed BGRA of even size is refused (check_packed_bgra).
Result<std::vector<std::uint8_t>> bgra_to_i420(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra);

}  // namespace nuvik
