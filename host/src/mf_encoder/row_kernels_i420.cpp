#include <immintrin.h>

#include "mf_encoder/row_kernels.hpp"

// The 256-bit block-row kernels of I420: both Y rows and the U and V rows from one load of
// each source pixel, 32 pixels of both rows per step.
namespace nuvik::row_kernels {

namespace {

// The luma start below and the weights of chroma_weights() assume these.
static_assert(kI420Luma.r == 66 && kI420Luma.g == 129 && kI420Luma.b == 25 && kI420Luma.scale == 256);

struct Rows32 {
  __m256i top[4];
  __m256i bottom[4];
};

__attribute__((target("avx2"), always_inline)) inline void load_rows32(const std::uint8_t* top,
                                                                       const std::uint8_t* bottom, Rows32& rows) {
  // Unrolled by hand: a loop here keeps the registers in memory.
  const auto* t = reinterpret_cast<const __m256i*>(top);
  const auto* b = reinterpret_cast<const __m256i*>(bottom);
  rows = {{_mm256_loadu_si256(t), _mm256_loadu_si256(t + 1), _mm256_loadu_si256(t + 2), _mm256_loadu_si256(t + 3)},
          {_mm256_loadu_si256(b), _mm256_loadu_si256(b + 1), _mm256_loadu_si256(b + 2), _mm256_loadu_si256(b + 3)}};
}

__attribute__((target("avx2"), always_inline)) inline __m256i pixels_less_128(__m256i pixels) {
  return _mm256_xor_si256(pixels, _mm256_set1_epi8(static_cast<char>(0x80)));
}

__attribute__((target("avx2"), always_inline)) inline __m256i luma_weights() {
  return _mm256_set1_epi32(kI420Luma.b | kI420Luma.g << 8 | kI420Luma.r << 16);
}

// The packs work within 128-bit lanes, leaving pixels 0-3 8-11 16-19 24-27 | 4-7 12-15
// 20-23 28-31; the permute restores their order.
__attribute__((target("avx2"), always_inline)) inline void store_luma(std::uint8_t* y, __m256i packed) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(y),
                      _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// maddubs weighs the pixels less 128 (signed) with the unsigned weights, which 129 needs:
// sum' = sum - 128 × 220 lies within -28160..27940, and madd adds each pixel's two halves
// into 32 bits. sum >> 8 is sum' >> 8 + 110, exact in the signed packs.
__attribute__((target("avx2"), always_inline)) inline void luma32_avx2(const __m256i* pixels, std::uint8_t* y) {
  const __m256i ones = _mm256_set1_epi16(1);
  const auto sums = [&](int i) __attribute__((target("avx2"), always_inline)) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(luma_weights(), pixels_less_128(pixels[i])), ones);
  };
  const __m256i first = _mm256_srai_epi16(_mm256_packs_epi32(sums(0), sums(1)), 8);
  const __m256i second = _mm256_srai_epi16(_mm256_packs_epi32(sums(2), sums(3)), 8);
  store_luma(y, _mm256_add_epi8(_mm256_packs_epi16(first, second), _mm256_set1_epi8(110 + 16)));
}

// dpbusd weighs and sums each pixel less 128 in one step; starting from 126 × 256 gives
// sum + 16 × 256, within 0..65535, so the unsigned packs keep it and its high byte is Y.
__attribute__((target("avx2,avxvnni"))) void luma32_vnni(const __m256i* pixels,
                                                                              std::uint8_t* y) {
  const auto sums = [&](int i) __attribute__((target("avx2,avxvnni"), always_inline)) {
    return _mm256_dpbusd_avx_epi32(_mm256_set1_epi32(126 * 256), luma_weights(), pixels_less_128(pixels[i]));
  };
  const __m256i first = _mm256_srli_epi16(_mm256_packus_epi32(sums(0), sums(1)), 8);
  const __m256i second = _mm256_srli_epi16(_mm256_packus_epi32(sums(2), sums(3)), 8);
  store_luma(y, _mm256_packus_epi16(first, second));
}

// Each pair of pixels as B0 B1 G0 G1 G0 G1 R0 R1, so that summing byte pairs gives the pair's
// channel sums with G twice.
__attribute__((target("avx2"), always_inline)) inline __m256i spread_pairs(__m256i pixels) {
  const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 1, 5, 2, 6, 8, 12, 9, 13, 9, 13, 10, 14,  //
                                         0, 4, 1, 5, 1, 5, 2, 6, 8, 12, 9, 13, 9, 13, 10, 14);
  return _mm256_shuffle_epi8(pixels, order);
}

// Per 2x2 block the two 32-bit differences of its channel sums, P = B - G and Q = G - R
// (each within -1020..1020), for the four blocks of one register of each row. The exact
// four-pixel sums fit 16 bits: maddubs against ones sums each pixel pair, the rows are
// added, madd subtracts.
__attribute__((target("avx2"), always_inline)) inline __m256i block_differences_avx2(__m256i top, __m256i bottom) {
  const __m256i ones = _mm256_set1_epi8(1);
  const __m256i sums = _mm256_add_epi16(_mm256_maddubs_epi16(spread_pairs(top), ones),
                                        _mm256_maddubs_epi16(spread_pairs(bottom), ones));
  return _mm256_madd_epi16(sums, _mm256_set1_epi32(static_cast<int>(0xFFFF0001u)));  // 1, -1
}

// The same with dpbusd, which sums the four bytes B0 B1 -G0 -G1 and G0 G1 -R0 -R1 and adds
// the row below in the same step.
__attribute__((target("avx2,avxvnni"))) __m256i block_differences_vnni(__m256i top,
                                                                                            __m256i bottom) {
  const __m256i signs = _mm256_set1_epi32(static_cast<int>(0xFFFF0101u));  // 1, 1, -1, -1
  return _mm256_dpbusd_avx_epi32(_mm256_dpbusd_avx_epi32(_mm256_setzero_si256(), spread_pairs(top), signs),
                                 spread_pairs(bottom), signs);
}

// With the sums of four pixels, U - 128 = (112B - 74G - 38R) >> 10 = (112P + 38Q) >> 10 and
// V - 128 = (112R - 94G - 18B) >> 10 = (-18P - 112Q) >> 10. madd weighs each block's P, Q
// pair with 64 times these weights, so the high 16 bits of each result are the shifted
// value, within -112..112 (no clamping is needed).
__attribute__((target("avx2"), always_inline)) inline void store_chroma16(const __m256i* differences, std::uint8_t* u,
                                                                          std::uint8_t* v) {
  // Blocks 0 1 4 5 8 9 12 13 | 2 3 6 7 10 11 14 15, as P, Q word pairs.
  const __m256i pairs[2] = {_mm256_packs_epi32(differences[0], differences[1]),
                            _mm256_packs_epi32(differences[2], differences[3])};
  // The results of both registers as 16-bit lanes: blocks 0 8 1 9 4 12 5 13 | 2 10 3 11 6 14 7 15.
  const auto values = [&](__m256i weights) __attribute__((target("avx2"), always_inline)) {
    return _mm256_blend_epi16(_mm256_srli_epi32(_mm256_madd_epi16(pairs[0], weights), 16),
                              _mm256_madd_epi16(pairs[1], weights), 0xAA);
  };
  const __m256i us = values(_mm256_set1_epi32(112 * 64 | 38 * 64 << 16));
  const __m256i vs = values(_mm256_set1_epi32(static_cast<int>((-18 * 64 & 0xFFFF) | (-112 * 64) * 65536u)));
  // The signed pack is exact for -112..112; flipping the top bit adds the 128. The permute
  // puts the U bytes of both lanes low and the V bytes high, the shuffle each in block order.
  const __m256i bytes =
      _mm256_xor_si256(_mm256_packs_epi16(us, vs), _mm256_set1_epi8(static_cast<char>(0x80)));
  const __m256i in_order = _mm256_setr_epi8(0, 2, 8, 10, 4, 6, 12, 14, 1, 3, 9, 11, 5, 7, 13, 15,  //
                                            0, 2, 8, 10, 4, 6, 12, 14, 1, 3, 9, 11, 5, 7, 13, 15);
  const __m256i ordered = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(bytes, 0xD8), in_order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(ordered));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm256_extracti128_si256(ordered, 1));
}

// Inlined into each kernel, which sets the instruction set of the steps it passes.
template <auto luma32, auto block_differences>
__attribute__((target("avx2"), always_inline)) inline void row_pair(const std::uint8_t* top, const std::uint8_t* bottom,
                                                                    std::size_t width, std::uint8_t* y_top,
                                                                    std::uint8_t* y_bottom, std::uint8_t* u,
                                                                    std::uint8_t* v) {
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    Rows32 rows;
    load_rows32(top + x * 4, bottom + x * 4, rows);
    luma32(rows.top, y_top + x);
    luma32(rows.bottom, y_bottom + x);
    const __m256i differences[4] = {block_differences(rows.top[0], rows.bottom[0]),
                                    block_differences(rows.top[1], rows.bottom[1]),
                                    block_differences(rows.top[2], rows.bottom[2]),
                                    block_differences(rows.top[3], rows.bottom[3])};
    store_chroma16(differences, u + x / 2, v + x / 2);
  }
  i420_row_pair_scalar(top + x * 4, bottom + x * 4, width - x, y_top + x, y_bottom + x, u + x / 2, v + x / 2);
}

}  // namespace

__attribute__((target("avx2"), flatten)) void i420_row_pair_avx2(const std::uint8_t* top, const std::uint8_t* bottom,
                                                                 std::size_t width, std::uint8_t* y_top,
                                                                 std::uint8_t* y_bottom, std::uint8_t* u,
                                                                 std::uint8_t* v) {
  row_pair<luma32_avx2, block_differences_avx2>(top, bottom, width, y_top, y_bottom, u, v);
}

// Flattened: the compiler would not inline the steps into the shared loop, whose
// instruction set is a subset of theirs.
__attribute__((target("avx2,avxvnni"), flatten)) void i420_row_pair_avx_vnni(const std::uint8_t* top,
                                                                             const std::uint8_t* bottom,
                                                                             std::size_t width, std::uint8_t* y_top,
                                                                             std::uint8_t* y_bottom, std::uint8_t* u,
                                                                             std::uint8_t* v) {
  row_pair<luma32_vnni, block_differences_vnni>(top, bottom, width, y_top, y_bottom, u, v);
}

}  // namespace nuvik::row_kernels
