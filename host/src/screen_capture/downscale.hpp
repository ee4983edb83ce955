#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "screen_capture/captured_frame.hpp"

namespace nuvik {

// For each output column, the byte offset of its source pixel within a row.
std::vector<std::size_t> column_offsets(std::uint32_t source_width, std::uint32_t output_width);

// Nearest neighbour down to at most `max_width` by `max_height`, aspect kept, never
// enlarging; output sizes are even and at least 2, rows packed. Empty when the size is zero
// or the buffer too short for one row or for its stride. The output is written into the
// memory of `storage`, which is grown only when it is too small.
CapturedFrame downscale_bgra(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                             std::uint32_t max_width, std::uint32_t max_height = UINT32_MAX,
                             std::vector<std::uint8_t> storage = {});

}  // namespace nuvik
