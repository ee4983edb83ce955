#include <immintrin.h>

#include <array>

#include "mf_encoder/row_kernels.hpp"

namespace nuvik::row_kernels {

bool avx512_available() {
  return avx2_available() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
         __builtin_cpu_supports("avx512vnni");
}

// Everything below runs only where avx512_available().
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni")
// GCC 12's AVX-512 headers fill unused result lanes from self-initialised variables.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

using ByteIndices = std::array<std::uint8_t, 64>;

// Indices for the two-register byte permute: bit 6 picks the register.
__m512i load_indices(const ByteIndices& indices) { return _mm512_loadu_si512(indices.data()); }

// Byte 1 of every 32-bit lane of both registers, in lane order (32 bytes, then repeated).
constexpr ByteIndices luma_bytes() {
  ByteIndices indices{};
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint8_t>((4 * i + 1) % 128);
  return indices;
}

// The packs work within 128-bit lanes, so the 32-bit block results of one register lie
// in the order 0 1 8 9 | 2 3 10 11 | 4 5 12 13 | 6 7 14 15. Byte 0 of the blocks of the
// first register in block order, then those of the second (32 bytes, then repeated).
constexpr ByteIndices chroma_bytes() {
  ByteIndices indices{};
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t block = i % 16;
    const std::size_t lane = block % 8 / 2;
    const std::size_t slot = block % 2 + (block >= 8 ? 2 : 0);
    indices[i] = static_cast<std::uint8_t>((i / 16 % 2) * 64 + (lane * 4 + slot) * 4);
  }
  return indices;
}

// The luma start below assumes these weights.
static_assert(kI420Luma.r + kI420Luma.g + kI420Luma.b == 220 && kI420Luma.scale == 256);

constexpr ByteIndices kLumaBytes = luma_bytes();
constexpr ByteIndices kChromaBytes = chroma_bytes();

}  // namespace

// Luma: dpbusd weighs the pixels less 128 (signed) with the unsigned weights, which 129
// needs: sum' = sum - 128 × 220 = sum - 110 × 256. Starting from 126 × 256 gives sum + 16 × 256,
// within 0..65535, so its byte 1 is the result.
// Chroma: dpbusd weighs the unsigned pixels with half the weights (signed bytes) and adds
// the pixel below, so each column of two stays within -28560..28560 and packs to 16 bits
// exactly; dpwssd adds a block's two columns to 65536. Halving is exact as every weight is
// even, and (2W + 131072) >> 10 is (W + 65536) >> 9, within 16..240, so byte 0 is the result.
void i420_row_pair_avx512(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                          std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v) {
  const __m512i luma_weights = _mm512_set1_epi32(kI420Luma.b | kI420Luma.g << 8 | kI420Luma.r << 16);
  const __m512i luma_start = _mm512_set1_epi32(126 * 256);
  const __m512i sign = _mm512_set1_epi8(static_cast<char>(0x80));
  const __m512i weights_u = _mm512_set1_epi32(static_cast<int>(0x00EDDB38u));  // 56, -37, -19, 0
  const __m512i weights_v = _mm512_set1_epi32(static_cast<int>(0x0038D1F7u));  // -9, -47, 56, 0
  const __m512i block_start = _mm512_set1_epi32(65536);
  const __m512i ones = _mm512_set1_epi16(1);
  const __m512i luma_order = load_indices(kLumaBytes);
  const __m512i chroma_order = load_indices(kChromaBytes);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const __m512i t0 = _mm512_loadu_si512(top + x * 4);
    const __m512i t1 = _mm512_loadu_si512(top + x * 4 + 64);
    const __m512i b0 = _mm512_loadu_si512(bottom + x * 4);
    const __m512i b1 = _mm512_loadu_si512(bottom + x * 4 + 64);
    const auto luma = [&](__m512i pixels) {
      return _mm512_dpbusd_epi32(luma_start, luma_weights, _mm512_xor_si512(pixels, sign));
    };
    const auto luma_row = [&](__m512i first, __m512i second) {
      return _mm512_castsi512_si256(_mm512_permutex2var_epi8(luma(first), luma_order, luma(second)));
    };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_top + x), luma_row(t0, t1));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y_bottom + x), luma_row(b0, b1));
    const auto blocks = [&](__m512i weights) {
      const auto columns = [&](__m512i upper, __m512i lower) {
        return _mm512_dpbusd_epi32(_mm512_dpbusd_epi32(_mm512_setzero_si512(), upper, weights), lower, weights);
      };
      const __m512i pairs = _mm512_packs_epi32(columns(t0, b0), columns(t1, b1));
      return _mm512_srai_epi32(_mm512_dpwssd_epi32(block_start, pairs, ones), 9);
    };
    const __m512i chroma = _mm512_permutex2var_epi8(blocks(weights_u), chroma_order, blocks(weights_v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(u + x / 2), _mm512_castsi512_si128(chroma));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(v + x / 2), _mm512_extracti32x4_epi32(chroma, 1));
  }
  i420_row_pair_scalar(top + x * 4, bottom + x * 4, width - x, y_top + x, y_bottom + x, u + x / 2, v + x / 2);
}

#pragma GCC diagnostic pop
#pragma GCC pop_options

}  // namespace nuvik::row_kernels
