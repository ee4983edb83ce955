#include "mf_encoder/nv12_kernels.hpp"

#include <immintrin.h>

namespace nuvik::nv12_kernels {

namespace {

std::uint8_t luma_of(int b, int g, int r) {
  return static_cast<std::uint8_t>((((77 * r + 150 * g + 29 * b) >> 8) * 219) / 256 + 16);
}

}  // namespace

void luma_row_scalar(const std::uint8_t* bgra, std::size_t width, std::uint8_t* y) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint8_t* p = bgra + x * 4;
    y[x] = luma_of(p[0], p[1], p[2]);
  }
}

void chroma_row_scalar(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv) {
  for (std::size_t x = 0; x + 1 < width; x += 2) {
    const std::uint8_t* p = bgra + x * 4;
    const int b = p[0];
    const int g = p[1];
    const int r = p[2];
    uv[x] = static_cast<std::uint8_t>(((127 * b - 84 * g - 43 * r) >> 8) + 128);
    uv[x + 1] = static_cast<std::uint8_t>(((127 * r - 106 * g - 21 * b) >> 8) + 128);
  }
}

bool avx2_available() { return __builtin_cpu_supports("avx2"); }

namespace {

// The weights as signed bytes per B, G, R, A; 150 does not fit a signed byte, so the
// green term is taken as 75 twice.
__attribute__((target("avx2"))) __m256i luma_sums16(__m256i pixels_lo, __m256i pixels_hi) {
  const __m256i weights_bgr = _mm256_set1_epi32(static_cast<int>(0x004D4B1Du));  // 29, 75, 77, 0
  const __m256i weights_g = _mm256_set1_epi32(0x00004B00);                      // 0, 75, 0, 0
  // Per pixel [29B + 150G, 77R] as 16-bit lanes; 29B + 150G may pass 32767, so the
  // lanes are read as unsigned and the adds wrap (the true sum stays below 65536).
  const __m256i lo = _mm256_add_epi16(_mm256_maddubs_epi16(pixels_lo, weights_bgr),
                                      _mm256_maddubs_epi16(pixels_lo, weights_g));
  const __m256i hi = _mm256_add_epi16(_mm256_maddubs_epi16(pixels_hi, weights_bgr),
                                      _mm256_maddubs_epi16(pixels_hi, weights_g));
  const __m256i sums = _mm256_hadd_epi16(lo, hi);
  const __m256i shifted = _mm256_srli_epi16(sums, 8);
  return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(shifted, _mm256_set1_epi16(219)), 8),
                          _mm256_set1_epi16(16));
}

}  // namespace

__attribute__((target("avx2"))) void luma_row_avx2(const std::uint8_t* bgra, std::size_t width, std::uint8_t* y) {
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const auto* source = reinterpret_cast<const __m256i*>(bgra + x * 4);
    const __m256i first = luma_sums16(_mm256_loadu_si256(source), _mm256_loadu_si256(source + 1));
    const __m256i second = luma_sums16(_mm256_loadu_si256(source + 2), _mm256_loadu_si256(source + 3));
    // hadd and packus work within 128-bit lanes; the permute restores pixel order.
    const __m256i packed = _mm256_packus_epi16(first, second);
    const __m256i ordered = _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(y + x), ordered);
  }
  luma_row_scalar(bgra + x * 4, width - x, y + x);
}

__attribute__((target("avx2"))) void chroma_row_avx2(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv) {
  const __m256i weights_u = _mm256_set1_epi32(static_cast<int>(0x00D5AC7Fu));  // 127, -84, -43, 0
  const __m256i weights_v = _mm256_set1_epi32(static_cast<int>(0x007F96EBu));  // -21, -106, 127, 0
  const __m256i interleave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                              0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const auto* source = reinterpret_cast<const __m256i*>(bgra + x * 4);
    const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(source));
    const __m256 b = _mm256_castsi256_ps(_mm256_loadu_si256(source + 1));
    // The even pixels (block top-left corners): lanes hold pixels 0,2,8,10 | 4,6,12,14.
    const __m256i corners = _mm256_castps_si256(_mm256_shuffle_ps(a, b, 0x88));
    // Every pair sum and the final sums stay within -32385..32385, so nothing saturates.
    const __m256i sums = _mm256_hadd_epi16(_mm256_maddubs_epi16(corners, weights_u),
                                           _mm256_maddubs_epi16(corners, weights_v));
    const __m256i values = _mm256_add_epi16(_mm256_srai_epi16(sums, 8), _mm256_set1_epi16(128));
    // Bytes per lane: U of four pixels then V of the same four; interleave to U,V pairs.
    const __m256i pairs = _mm256_shuffle_epi8(_mm256_packus_epi16(values, values), interleave);
    const __m256i ordered = _mm256_permutevar8x32_epi32(pairs, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(uv + x), _mm256_castsi256_si128(ordered));
  }
  chroma_row_scalar(bgra + x * 4, width - x, uv + x);
}

}  // namespace nuvik::nv12_kernels
