#pragma once

#include <cstddef>
#include <cstdint>

// Row kernels of the NV12 conversion. Luma: Y = ((77R + 150G + 29B) >> 8) * 219 / 256 + 16.
// Chroma, from the top-left pixel of each 2x2 block: U = ((127B - 84G - 43R) >> 8) + 128,
// V = ((127R - 106G - 21B) >> 8) + 128 with an arithmetic shift.
namespace nuvik::nv12_kernels {

void luma_row_scalar(const std::uint8_t* bgra, std::size_t width, std::uint8_t* y);
void chroma_row_scalar(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv);

bool avx2_available();
// Vector forms: 32 luma values or 8 chroma pairs per step, the rest of the row scalar.
void luma_row_avx2(const std::uint8_t* bgra, std::size_t width, std::uint8_t* y);
void chroma_row_avx2(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv);

}  // namespace nuvik::nv12_kernels
