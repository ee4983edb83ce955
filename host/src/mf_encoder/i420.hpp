#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/result.hpp"
#include "mf_encoder/row_kernels.hpp"
#include "mf_encoder/row_worker_pool.hpp"

namespace nuvik {

// Converts the rows of one band (its first row even). `y` is the band's slice of the Y
// plane, `u` and `v` its slices of the U and V planes (width / 2 bytes per pair of rows);
// `bgra` is the whole packed source picture. `kernels` is capped at what the CPU runs.
void bgra_to_i420_rows(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band, std::span<std::uint8_t> y,
                       std::span<std::uint8_t> u, std::span<std::uint8_t> v,
                       row_kernels::KernelSet kernels = row_kernels::widest_kernel_set());
// The same with plain scalar code only: the reference the vector code must equal.
void bgra_to_i420_rows_scalar(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band,
                              std::span<std::uint8_t> y, std::span<std::uint8_t> u, std::span<std::uint8_t> v);

// Packed BGRA (even width and height) to planar I420 in `i420` for the software encoder,
// with the BT.601 studio-swing matrix: Y = 0.2578125R + 0.50390625G + 0.09765625B + 16 per
// pixel, U and V from the 2x2 block means, each clamped to 0..255 and truncated; bands
// spread over the pool's workers. Every output byte is written, so a buffer kept from the
// previous frame is reused as it is. Any other frame than packed BGRA of even size is
// refused (check_packed_bgra) and `i420` is left as it was.
Result<Unit> bgra_to_i420(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra, RowWorkerPool& pool,
                          std::vector<std::uint8_t>& i420,
                          row_kernels::KernelSet kernels = row_kernels::widest_kernel_set());

}  // namespace nuvik
