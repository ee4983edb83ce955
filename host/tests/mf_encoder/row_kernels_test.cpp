/*
 * Compares the vector row kernels with the scalar ones byte for byte over a shared set of
 * pictures. inputs() builds the pictures, small adapters give kernels of different signatures one
 * shape, and run_rows() collects the output of a run with guard bytes after each row. Each
 * comparison runs the same adapter twice, once per value of its vector flag, so both runs share
 * the row layout. Tests first ask whether the CPU has the instructions and skip if not, because
 * executing an unsupported instruction would end the whole test program.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "mf_encoder/row_kernels.hpp"

namespace nuvik {
namespace {

using namespace row_kernels;

// A BGRA picture whose rows may be longer than its width; the padding holds noise that
// no output may depend on.
struct Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Distance between row starts, padding included: a picture 1602 wide with 13 pixels of padding
  // has (1602 + 13) * 4 = 6460.
  std::size_t stride = 0;  // bytes
  std::vector<std::uint8_t> bytes;

  [[nodiscard]] const std::uint8_t* row(std::uint32_t y) const { return bytes.data() + std::size_t{y} * stride; }
};

using Fill = std::function<std::uint8_t(std::uint32_t x, std::uint32_t y, int channel, std::mt19937& random)>;

// Builds a picture in two passes: noise over the whole buffer, then `fill` over the visible
// pixels, which leaves noise in the padding. The generator is seeded from width and height, so a
// failing input comes out the same on the next run.
Picture picture(std::uint32_t width, std::uint32_t height, std::uint32_t padding, const Fill& fill) {
  std::mt19937 random(width * 31 + height);
  Picture p{width, height, (std::size_t{width} + padding) * 4, {}};
  p.bytes.resize(p.stride * height);
  for (auto& byte : p.bytes) byte = static_cast<std::uint8_t>(random());
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) p.bytes[y * p.stride + x * 4 + static_cast<std::size_t>(c)] = fill(x, y, c, random);
    }
  }
  return p;
}

// Keeps the low eight bits, so the fills may run past 255 and wrap: 300 becomes 44.
std::uint8_t byte(std::uint64_t value) { return static_cast<std::uint8_t>(value); }

// Each input class at a width with no vector tail, with tails of odd lengths and with
// padded rows.
struct Input {
  std::string name;
  Picture picture;
};

// Builds the pictures anew on each call; the fixed seeds make the lists equal between tests.
std::vector<Input> inputs() {
  const Fill black = [](auto, auto, int, auto&) { return std::uint8_t{0}; };
  const Fill white = [](auto, auto, int, auto&) { return std::uint8_t{255}; };
  const Fill noise = [](auto, auto, int, std::mt19937& random) { return byte(random()); };
  // Every channel 0 or 255, which reaches both ends of each weighted block sum.
  const Fill extremes = [](auto, auto, int, std::mt19937& random) { return byte(random() % 2 * 255); };
  const Fill ramp_across = [](std::uint32_t x, auto, int c, auto&) { return byte(c == 1 ? 255 - x : x); };
  // Each channel starts a third of the range after the previous one and wraps on the way down: row
  // 13 of channel 3 is 13 * 37 + 3 * 85 = 736, stored as 224.
  const Fill ramp_down = [](auto, std::uint32_t y, int c, auto&) { return byte(y * 37 + static_cast<unsigned>(c) * 85); };
  std::vector<Input> list = {
      {"black", picture(64, 4, 0, black)},
      {"white", picture(64, 4, 0, white)},
      {"random 1920", picture(1920, 4, 0, noise)},
      {"random 1602", picture(1602, 4, 0, noise)},
      {"gradient across", picture(256, 4, 0, ramp_across)},
      {"gradient down", picture(96, 14, 0, ramp_down)},
      {"random padded rows", picture(1602, 4, 13, noise)},
      {"white padded rows", picture(70, 4, 40, white)},
      {"random extremes", picture(256, 4, 0, extremes)},
  };
  // One channel through all its values while the others are noise.
  for (int channel = 0; channel < 4; ++channel) {
    const Fill sweep = [channel](std::uint32_t x, std::uint32_t y, int c, std::mt19937& random) {
      // Rows are 128 wide, so row 0 covers 0 to 127 and row 1 covers 128 to 255; rows 2 and 3 wrap
      // round and repeat them against other noise.
      return c == channel ? byte(x + y * 128) : byte(random());
    };
    list.push_back({"every value of channel " + std::to_string(channel), picture(128, 4, 0, sweep)});
  }
  // Every tail length of the 32-pixel step, odd and even, and odd heights.
  for (std::uint32_t width = 1; width <= 97; ++width) {
    // Odd widths get 5 rows and even widths 3, with 0 to 2 pixels of padding: width 33 has 5 rows
    // and no padding, width 34 has 3 rows and one pixel of padding.
    list.push_back({"random width " + std::to_string(width), picture(width, 3 + width % 2 * 2, width % 3, noise)});
  }
  return list;
}

// The output of every row of one kernel, each row followed by guard bytes that a vector
// store past the row's end would change.
using RowsOf = std::function<void(const Picture& picture, std::uint8_t* first, std::size_t stride)>;

// The whole buffer starts as 0xA5 and is returned with its guards, so comparing two runs also
// compares the bytes after each row. Bytes that neither kernel writes stay equal and do not
// disturb the comparison.
std::vector<std::uint8_t> run_rows(const Picture& p, std::size_t rows, std::size_t row_bytes, const RowsOf& kernel) {
  constexpr std::size_t kGuard = 40;
  std::vector<std::uint8_t> out(rows * (row_bytes + kGuard), 0xA5);
  kernel(p, out.data(), row_bytes + kGuard);
  return out;
}

// Adapts the luma kernels: one output row per picture row, with the matrix and the choice of
// kernel captured by value because the function outlives this call.
RowsOf luma_rows(LumaMatrix matrix, bool vector) {
  return [matrix, vector](const Picture& p, std::uint8_t* out, std::size_t stride) {
    for (std::uint32_t y = 0; y < p.height; ++y) {
      (vector ? luma_row_avx2 : luma_row_scalar)(matrix, p.row(y), p.width, out + y * stride);
    }
  };
}

RowsOf nv12_chroma_rows(bool vector) {
  return [vector](const Picture& p, std::uint8_t* out, std::size_t stride) {
    // An odd last row still yields a chroma row: height 5 visits rows 0, 2 and 4 and writes output
    // rows 0, 1 and 2, the count that `top_rows` gives below.
    for (std::uint32_t y = 0; y < p.height; y += 2) {
      (vector ? nv12_chroma_row_avx2 : nv12_chroma_row_scalar)(p.row(y), p.width, out + y / 2 * stride);
    }
  };
}

using I420PairKernel = void (*)(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                                std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v);

// Per block row: its two Y rows, then its U row and its V row, of `kernel` or of the
// scalar kernel.
RowsOf i420_row_pairs(I420PairKernel kernel, bool vector) {
  return [kernel, vector](const Picture& p, std::uint8_t* out, std::size_t stride) {
    // A pair needs both rows, so an odd last row is left out: height 5 handles rows 0 to 3 only.
    for (std::uint32_t y = 0; y + 1 < p.height; y += 2) {
      // Two picture rows become four output rows, hence the factor 2: the pair at y = 2 starts at
      // output row 4.
      std::uint8_t* rows = out + std::size_t{y} * 2 * stride;
      (vector ? kernel : i420_row_pair_scalar)(p.row(y), p.row(y + 1), p.width, rows, rows + stride, rows + 2 * stride,
                                               rows + 3 * stride);
    }
  };
}

// Four output rows per complete pair of picture rows. The division comes first so that an odd
// height rounds down: 5 / 2 * 4 is 8, matching the loop in i420_row_pairs().
const auto block_row_outputs = [](const Picture& p) { return std::size_t{p.height / 2 * 4}; };
// Serves as the row size of I420 block rows too. U and V rows are shorter than this, and what the
// kernels leave untouched there remains 0xA5 in both runs.
const auto width = [](const Picture& p) { return std::size_t{p.width}; };

// Each vector I420 kernel against the scalar one on every input.
void expect_i420_pairs_equal_scalar(I420PairKernel kernel) {
  for (const Input& input : inputs()) {
    const std::size_t rows = block_row_outputs(input.picture);
    const std::size_t bytes = width(input.picture);
    // A failed ASSERT returns from this helper only, which stops the remaining inputs; the tests
    // that call it do so as their last step.
    ASSERT_EQ(run_rows(input.picture, rows, bytes, i420_row_pairs(kernel, true)),
              run_rows(input.picture, rows, bytes, i420_row_pairs(kernel, false)))
        << input.name;
  }
}

TEST(RowKernels, VectorKernelsEqualTheScalarFormulaOnEveryInputClass) {
  if (!avx2_available()) GTEST_SKIP() << "no AVX2 on this CPU: the conversions run the scalar code only";
  // What run_rows() needs for one kernel: how to run it with or without vectors, and the output
  // size for a given picture. Row counts and row sizes differ between luma, chroma and block rows.
  struct Kernel {
    const char* name;
    std::function<RowsOf(bool vector)> rows;
    std::function<std::size_t(const Picture&)> row_count;
    std::function<std::size_t(const Picture&)> row_bytes;
  };
  const auto all_rows = [](const Picture& p) { return std::size_t{p.height}; };
  const auto top_rows = [](const Picture& p) { return std::size_t{(p.height + 1) / 2}; };
  // One U and one V byte per complete pair of columns, so an odd last column adds nothing: width 5
  // gives 4 bytes. Width 1 gives 0, and the guard then begins at the start of the row.
  const auto pair_bytes = [](const Picture& p) { return std::size_t{p.width / 2 * 2}; };
  const Kernel kernels[] = {
      {"NV12 luma", [](bool vector) { return luma_rows(kNv12Luma, vector); }, all_rows, width},
      {"I420 luma", [](bool vector) { return luma_rows(kI420Luma, vector); }, all_rows, width},
      {"NV12 chroma", nv12_chroma_rows, top_rows, pair_bytes},
      {"I420 block rows", [](bool vector) { return i420_row_pairs(i420_row_pair_avx2, vector); }, block_row_outputs,
       width},
  };
  for (const Input& input : inputs()) {
    for (const Kernel& kernel : kernels) {
      const std::size_t rows = kernel.row_count(input.picture);
      const std::size_t bytes = kernel.row_bytes(input.picture);
      ASSERT_EQ(run_rows(input.picture, rows, bytes, kernel.rows(true)),
                run_rows(input.picture, rows, bytes, kernel.rows(false)))
          << kernel.name << ", " << input.name;
    }
  }
}

TEST(RowKernels, DotProductBlockRowKernelEqualsTheScalarFormulaOnEveryInputClass) {
  if (!avx_vnni_available()) GTEST_SKIP() << "no AVX-VNNI on this CPU: I420 runs the AVX2 kernel";
  expect_i420_pairs_equal_scalar(i420_row_pair_avx_vnni);
}

TEST(RowKernels, WideBlockRowKernelEqualsTheScalarFormulaOnEveryInputClass) {
  if (!avx512_available()) GTEST_SKIP() << "no AVX-512 BW, VBMI and VNNI on this CPU: I420 runs the AVX2 kernels";
  expect_i420_pairs_equal_scalar(i420_row_pair_avx512);
}

}  // namespace
}  // namespace nuvik
