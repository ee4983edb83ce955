/*
 * Turns a packed BGRA picture into Y, U and V planes laid back to back in one buffer. bgra_to_i420
 * checks the frame, sizes the buffer and hands bands of rows to the pool. Each band goes through
 * bgra_to_i420_rows, which picks the kernels, to convert_band, which walks it two rows at a time.
 * A band reads from the shared source and writes through its own slices of the planes.
 */
#include "mf_encoder/i420.hpp"

#include "mf_encoder/packed_bgra.hpp"
#include "mf_encoder/row_kernels.hpp"

namespace nuvik {

namespace {

using LumaKernel = void (*)(const row_kernels::LumaMatrix& matrix, const std::uint8_t* bgra, std::size_t width,
                            std::uint8_t* y);
// One block row: both Y rows and the U and V rows.
using PairKernel = void (*)(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                            std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v);

// The matrix weights are multiples of 1/256 and the block means multiples of 1/4, so
// the single-precision results are exact; the integer kernels give the same bytes. An odd
// last row has luma only.
void convert_band(PairKernel pair, LumaKernel luma, std::span<const std::uint8_t> bgra, std::uint32_t width,
                  RowBand band, std::span<std::uint8_t> y, std::span<std::uint8_t> u, std::span<std::uint8_t> v) {
  const std::size_t stride = std::size_t{width} * 4;
  const std::size_t chroma_width = width / 2;
  // The source is the whole picture and needs the band's offset; the plane slices already start at
  // the band and are indexed from r = 0.
  const std::uint8_t* first = bgra.data() + std::size_t{band.first_row} * stride;
  std::uint32_t r = 0;
  // With 5 rows the loop takes r = 0 and r = 2 and leaves r = 4 to the luma call below.
  for (; r + 1 < band.rows; r += 2) {
    const std::uint8_t* source = first + std::size_t{r} * stride;
    std::uint8_t* y_top = y.data() + std::size_t{r} * width;
    const std::size_t offset = std::size_t{r / 2} * chroma_width;
    pair(source, source + stride, width, y_top, y_top + width, u.data() + offset, v.data() + offset);
  }
  if (r < band.rows) luma(row_kernels::kI420Luma, first + std::size_t{r} * stride, width, y.data() + std::size_t{r} * width);
}

}  // namespace

void bgra_to_i420_rows_scalar(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band,
                              std::span<std::uint8_t> y, std::span<std::uint8_t> u, std::span<std::uint8_t> v) {
  using namespace row_kernels;
  convert_band(i420_row_pair_scalar, luma_row_scalar, bgra, width, band, y, u, v);
}

void bgra_to_i420_rows(std::span<const std::uint8_t> bgra, std::uint32_t width, RowBand band, std::span<std::uint8_t> y,
                       std::span<std::uint8_t> u, std::span<std::uint8_t> v, row_kernels::KernelSet kernels) {
  using namespace row_kernels;
  // Capped before the choice, because a kernel using instructions the CPU lacks would fault.
  switch (runnable(kernels)) {
    case KernelSet::avx512:
      // The single-row luma kernel is reached only for an odd last row; the vector sets share the
      // AVX2 one.
      return convert_band(i420_row_pair_avx512, luma_row_avx2, bgra, width, band, y, u, v);
    case KernelSet::avx_vnni:
      return convert_band(i420_row_pair_avx_vnni, luma_row_avx2, bgra, width, band, y, u, v);
    case KernelSet::avx2:
      return convert_band(i420_row_pair_avx2, luma_row_avx2, bgra, width, band, y, u, v);
    case KernelSet::scalar:
      return bgra_to_i420_rows_scalar(bgra, width, band, y, u, v);
  }
}

Result<Unit> bgra_to_i420(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> bgra,
                          RowWorkerPool& pool, std::vector<std::uint8_t>& i420, row_kernels::KernelSet kernels) {
  // Must come first: the kernels get raw pointers and do no bounds checks of their own.
  if (auto packed = check_packed_bgra(width, height, bgra.size()); !packed) return packed;
  const std::size_t luma_size = std::size_t{width} * height;
  // Even sides make this exact: 1280 x 720 gives 921600 luma bytes, 230400 per chroma plane and
  // 1382400 in all.
  const std::size_t chroma_size = luma_size / 4;
  i420.resize(luma_size + 2 * chroma_size);
  // The spans are taken after the resize, which may move the buffer.
  const std::span<std::uint8_t> y_plane(i420.data(), luma_size);
  const std::span<std::uint8_t> u_plane(i420.data() + luma_size, chroma_size);
  const std::span<std::uint8_t> v_plane(i420.data() + luma_size + chroma_size, chroma_size);
  const std::size_t chroma_width = width / 2;
  convert_in_bands(pool, height, [&](RowBand band) {
    // Rows 180 to 359 at width 1280 start at chroma byte 90 * 640 = 57600 and fill 57600 bytes in
    // each plane.
    const std::size_t chroma_first = std::size_t{band.first_row / 2} * chroma_width;
    const std::size_t chroma_bytes = std::size_t{band.rows / 2} * chroma_width;
    bgra_to_i420_rows(bgra, width, band,
                      y_plane.subspan(std::size_t{band.first_row} * width, std::size_t{band.rows} * width),
                      u_plane.subspan(chroma_first, chroma_bytes), v_plane.subspan(chroma_first, chroma_bytes), kernels);
  });
  return Unit{};
}

}  // namespace nuvik
