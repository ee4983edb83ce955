#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Row kernels of the two colour conversions, each in plain scalar code (the reference)
// and in AVX2 (I420 also in AVX-512), which must give the same bytes. A row holds `width`
// BGRA pixels; the chroma kernels take every full pair of pixels and leave an odd last
// pixel out.
namespace nuvik::row_kernels {

// Y = ((r·R + g·G + b·B) >> 8) × scale / 256 + 16, every step truncating. The vector form
// needs r + g + b even and at most 256, and scale at most 256.
struct LumaMatrix {
  int r = 0;
  int g = 0;
  int b = 0;
  int scale = 256;
};
// NV12 for the hardware encoder: full-range weights, then scaled to 16..234.
inline constexpr LumaMatrix kNv12Luma{77, 150, 29, 219};
// I420 for the software encoder: BT.601 studio swing, 16..235.
inline constexpr LumaMatrix kI420Luma{66, 129, 25, 256};

void luma_row_scalar(const LumaMatrix& matrix, const std::uint8_t* bgra, std::size_t width, std::uint8_t* y);

// NV12 chroma from the top-left pixel of each 2x2 block, as interleaved U, V pairs:
// U = ((127B - 84G - 43R) >> 8) + 128, V = ((127R - 106G - 21B) >> 8) + 128, arithmetic shifts.
void nv12_chroma_row_scalar(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv);

// I420 chroma from the sums of each 2x2 block of rows `top` and `bottom`, as the planar
// U and V rows: U = (-38R - 74G + 112B + 131072) >> 10, V = (112R - 94G - 18B + 131072) >> 10.
void i420_chroma_row_scalar(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width, std::uint8_t* u,
                            std::uint8_t* v);

// Both Y rows (kI420Luma) and the U and V rows of one block row.
void i420_row_pair_scalar(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                          std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v);

bool avx2_available();
// Vector forms, callable only where avx2_available(): 32 luma values or 16 NV12 chroma
// pairs per step, the rest of the row scalar.
void luma_row_avx2(const LumaMatrix& matrix, const std::uint8_t* bgra, std::size_t width, std::uint8_t* y);
void nv12_chroma_row_avx2(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv);
// i420_row_pair_scalar while both source rows are in registers, each pixel loaded once for
// its luma and its block's chroma: 32 pixels of both rows per step, the rest of the row
// scalar. The block sums are exact in 16 bits, shared by U and V.
void i420_row_pair_avx2(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                        std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v);

// AVX2 with the VEX dot-product extension, which folds weighing and summing into one step.
bool avx_vnni_available();
// The steps of i420_row_pair_avx2 with the luma and the block sums each taken in one dot
// product, callable only where avx_vnni_available().
void i420_row_pair_avx_vnni(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                            std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v);

// AVX-512 with the byte permutes and dot products (F, BW, VL, VBMI and VNNI).
bool avx512_available();
// The same as i420_row_pair_avx2 in 512-bit registers, callable only where
// avx512_available().
void i420_row_pair_avx512(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                          std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v);

// The kernel sets of the conversions, each needing the CPU features of the one before it
// and more. A conversion asked for a set the CPU lacks runs the widest one it has, so
// benchmarks and tests can pin a narrower set on a wider CPU.
enum class KernelSet { scalar, avx2, avx_vnni, avx512 };
KernelSet widest_kernel_set();
KernelSet runnable(KernelSet wanted);
std::string_view kernel_set_name(KernelSet set);

}  // namespace nuvik::row_kernels
