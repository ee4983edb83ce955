/*
 * Turns a packed BGRA picture into a Y plane followed by one plane of interleaved U and V.
 * bgra_to_nv12 checks the frame, sizes the buffer and gives each band its slices; convert_band
 * then runs a luma kernel on every row and a chroma kernel on every second one.
 */
#include "mf_encoder/nv12.hpp"

#include "mf_encoder/packed_bgra.hpp"
#include "mf_encoder/row_kernels.hpp"

namespace nuvik {

namespace {

using LumaKernel = void (*)(const row_kernels::LumaMatrix& matrix, const std::uint8_t* bgra, std::size_t width,
                            std::uint8_t* y);
using ChromaKernel = void (*)(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv);

void convert_band(LumaKernel luma, ChromaKernel chroma, std::span<const std::uint8_t> bgra, std::uint32_t width,
                  RowBand band, std::span<std::uint8_t> y, std::span<std::uint8_t> uv) {
  const std::size_t stride = std::size_t{width} * 4;
  for (std::uint32_t r = 0; r < band.rows; ++r) {
    const std::uint8_t* source = bgra.data() + (std::size_t{band.first_row} + r) * stride;
    luma(row_kernels::kNv12Luma, source, width, y.data() + std::size_t{r} * width);
    // Chroma is read from the even rows alone. The band must start on an even picture row and hold
    // an even count: with 3 rows, r = 2 would write chroma row 1, past a slice of 3 / 2 = 1 row.
    if (r % 2 == 0) chroma(source, width, uv.data() + std::size_t{r / 2} * width);
  }
}

}  // namespace

void bgra_to_nv12_rows_scalar(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band,
                              std::span<std::uint8_t> y, std::span<std::uint8_t> uv) {
  convert_band(row_kernels::luma_row_scalar, row_kernels::nv12_chroma_row_scalar, bgra, width, band, y, uv);
}

void bgra_to_nv12_rows(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band,
                       std::span<std::uint8_t> y, std::span<std::uint8_t> uv, row_kernels::KernelSet kernels) {
  // Relies on the order of the enumerators: sets ranked above avx2 take the AVX2 kernels as well.
  if (row_kernels::runnable(kernels) >= row_kernels::KernelSet::avx2) {
    convert_band(row_kernels::luma_row_avx2, row_kernels::nv12_chroma_row_avx2, bgra, width, band, y, uv);
  } else {
    bgra_to_nv12_rows_scalar(bgra, width, band, y, uv);
  }
}

Result<Unit> bgra_to_nv12(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra,
                          RowWorkerPool& pool, std::vector<std::uint8_t>& nv12, row_kernels::KernelSet kernels) {
  if (auto packed = check_packed_bgra(width, height, bgra.size()); !packed) return packed;
  const std::size_t luma_size = std::size_t{width} * height;
  // 1280 x 720 needs 921600 + 460800 = 1382400 bytes. The spans below must follow this resize,
  // which may move the buffer.
  nv12.resize(luma_size + luma_size / 2);
  const std::span<std::uint8_t> y_plane(nv12.data(), luma_size);
  const std::span<std::uint8_t> uv_plane(nv12.data() + luma_size, luma_size / 2);
  convert_in_bands(pool, height, [&](RowBand band) {
    bgra_to_nv12_rows(bgra, width, band,
                      y_plane.subspan(std::size_t{band.first_row} * width, std::size_t{band.rows} * width),
                      uv_plane.subspan(std::size_t{band.first_row / 2} * width, std::size_t{band.rows / 2} * width),
                      kernels);
  });
  return Unit{};
}

}  // namespace nuvik
