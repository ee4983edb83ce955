#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "framework/result.hpp"
#include "mf_encoder/row_kernels.hpp"
#include "mf_encoder/row_worker_pool.hpp"

namespace nuvik {

// Converts the rows of one band. `y` is the band's slice of the Y plane, `uv` its slice
// of the interleaved UV plane; `bgra` is the whole packed source picture. `kernels` is
// capped at what the CPU runs.
void bgra_to_nv12_rows(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band,
                       std::span<std::uint8_t> y, std::span<std::uint8_t> uv,
                       row_kernels::KernelSet kernels = row_kernels::widest_kernel_set());
// The same with plain scalar code only: the reference the vector code must equal.
void bgra_to_nv12_rows_scalar(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band,
                              std::span<std::uint8_t> y, std::span<std::uint8_t> uv);

// Packed BGRA (width and height even, at least 2, stride width * 4) to NV12 in `nv12`,
// bands spread over the pool's workers. Every output byte is written, so a buffer kept
// from the previous frame is reused as it is. Any other frame is refused (check_packed_bgra)
// and `nv12` is left as it was.
Result<Unit> bgra_to_nv12(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra, RowWorkerPool& pool,
                          std::vector<std::uint8_t>& nv12,
                          row_kernels::KernelSet kernels = row_kernels::widest_kernel_set());

}  // namespace nuvik
