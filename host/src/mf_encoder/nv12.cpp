#include "mf_encoder/nv12.hpp"

#include <algorithm>

#include "mf_encoder/nv12_kernels.hpp"
#include "mf_encoder/packed_bgra.hpp"

namespace nuvik {

std::vector<Nv12Band> nv12_bands(std::uint32_t height, unsigned workers) {
  const std::uint32_t count = workers == 0 ? 1 : workers;
  std::uint32_t band_rows = (height + count - 1) / count;
  band_rows += band_rows % 2;
  std::vector<Nv12Band> bands;
  if (band_rows == 0) return bands;
  for (std::uint32_t row = 0; row < height; row += band_rows) {
    bands.push_back({row, std::min(band_rows, height - row)});
  }
  return bands;
}

namespace {

using LumaKernel = void (*)(const std::uint8_t* bgra, std::size_t width, std::uint8_t* y);
using ChromaKernel = void (*)(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv);

void convert_band(LumaKernel luma, ChromaKernel chroma, std::span<const std::uint8_t> bgra, std::uint32_t width,
                  Nv12Band band, std::span<std::uint8_t> y, std::span<std::uint8_t> uv) {
  const std::size_t stride = std::size_t{width} * 4;
  for (std::uint32_t r = 0; r < band.rows; ++r) {
    const std::uint8_t* source = bgra.data() + (std::size_t{band.first_row} + r) * stride;
    luma(source, width, y.data() + std::size_t{r} * width);
    if (r % 2 == 0) chroma(source, width, uv.data() + std::size_t{r / 2} * width);
  }
}

}  // namespace

void bgra_to_nv12_rows_scalar(std::span<const std::uint8_t> bgra, std::uint32_t width, Nv12Band band,
                              std::span<std::uint8_t> y, std::span<std::uint8_t> uv) {
  convert_band(nv12_kernels::luma_row_scalar, nv12_kernels::chroma_row_scalar, bgra, width, band, y, uv);
}

void bgra_to_nv12_rows(std::span<const std::uint8_t> bgra, std::uint32_t width, Nv12Band band,
                       std::span<std::uint8_t> y, std::span<std::uint8_t> uv) {
  if (nv12_kernels::avx2_available()) {
    convert_band(nv12_kernels::luma_row_avx2, nv12_kernels::chroma_row_avx2, bgra, width, band, y, uv);
  } else {
    bgra_to_nv12_rows_scalar(bgra, width, band, y, uv);
  }
}

Result<Unit> bgra_to_nv12(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra,
                          RowWorkerPool& pool, std::vector<std::uint8_t>& nv12) {
  if (auto packed = check_packed_bgra(width, height, bgra.size()); !packed) return packed;
  const std::size_t luma_size = std::size_t{width} * height;
  nv12.resize(luma_size + luma_size / 2);
  const std::span<std::uint8_t> y_plane(nv12.data(), luma_size);
  const std::span<std::uint8_t> uv_plane(nv12.data() + luma_size, luma_size / 2);
  const auto bands = nv12_bands(height, pool.workers());
  pool.run(bands.size(), [&](std::size_t index) {
    const Nv12Band band = bands[index];
    bgra_to_nv12_rows(bgra, width, band,
                      y_plane.subspan(std::size_t{band.first_row} * width, std::size_t{band.rows} * width),
                      uv_plane.subspan(std::size_t{band.first_row / 2} * width, std::size_t{band.rows / 2} * width));
  });
  return Unit{};
}

}  // namespace nuvik
