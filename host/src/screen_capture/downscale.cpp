/*
 * Shrinks a picture of 4-byte pixels by nearest neighbour to fit a width and a height bound.
 * downscale_bgra settles the output size first, then copies whole rows or, when the widths differ,
 * single pixels through the table from column_offsets, which is computed once and serves every
 * row.
 */
#include "screen_capture/downscale.hpp"

#include <algorithm>
#include <cstring>

namespace nuvik {

namespace {

// Clears the lowest bit: 721 becomes 720, while 0 and 1 become 2.
std::uint32_t even_at_least_two(std::uint64_t value) {
  const auto even = static_cast<std::uint32_t>(value & ~std::uint64_t{1});
  return even == 0 ? 2 : even;
}

}  // namespace

std::vector<std::size_t> column_offsets(std::uint32_t source_width, std::uint32_t output_width) {
  std::vector<std::size_t> offsets(output_width);
  for (std::uint32_t x = 0; x < output_width; ++x) {
    // Multiplying before dividing keeps the fraction: from 1920 to 1280 columns, output column 3
    // reads source column 4, at byte 16.
    offsets[x] = static_cast<std::size_t>(std::uint64_t{x} * source_width / output_width) * 4;
  }
  return offsets;
}

CapturedFrame downscale_bgra(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                             std::uint32_t max_width, std::uint32_t max_height, std::vector<std::uint8_t> storage) {
  const std::size_t row_bytes = std::size_t{width} * 4;
  if (width == 0 || height == 0 || pixels.size() < row_bytes) return {};
  // The stride comes from the buffer's length, so padded rows work: 48 bytes for 4 rows of 2
  // pixels give a stride of 12 over 8 bytes of picture.
  const std::size_t stride = pixels.size() / height;
  if (stride < row_bytes) return {};

  CapturedFrame out;
  // The side that meets its bound first sets the scale.
  if (std::uint64_t{height} * max_width > std::uint64_t{width} * max_height && height > max_height) {
    // Height is the tighter bound here: 1000 x 2000 within 1280 x 720 becomes 360 x 720.
    out.height = even_at_least_two(max_height);
    out.width = even_at_least_two(std::uint64_t{max_height} * width / height);
  } else {
    out.width = even_at_least_two(std::min(max_width, width));
    out.height = even_at_least_two(std::uint64_t{out.width} * height / width);
  }
  const std::size_t out_row_bytes = std::size_t{out.width} * 4;
  // Every byte is written below, so memory of the right size is not cleared first.
  out.pixels = std::move(storage);
  out.pixels.resize(out_row_bytes * out.height);

  // Equal widths copy whole rows; otherwise each output pixel picks its source column.
  const std::vector<std::size_t> offsets =
      out.width == width ? std::vector<std::size_t>{} : column_offsets(width, out.width);
  for (std::uint32_t r = 0; r < out.height; ++r) {
    const std::uint8_t* source_row = pixels.data() + std::size_t{std::uint64_t{r} * height / out.height} * stride;
    std::uint8_t* out_row = out.pixels.data() + std::size_t{r} * out_row_bytes;
    // Empty stands for equal widths only, as a table has at least two entries.
    if (offsets.empty()) {
      std::memcpy(out_row, source_row, out_row_bytes);
      continue;
    }
    for (std::uint32_t x = 0; x < out.width; ++x) std::memcpy(out_row + std::size_t{x} * 4, source_row + offsets[x], 4);
  }
  return out;
}

}  // namespace nuvik
