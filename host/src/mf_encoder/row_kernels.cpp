#include "mf_encoder/row_kernels.hpp"

#include <immintrin.h>

#include <algorithm>

namespace nuvik::row_kernels {

void luma_row_scalar(const LumaMatrix& matrix, const std::uint8_t* bgra, std::size_t width, std::uint8_t* y) {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint8_t* p = bgra + x * 4;
    const int sum = matrix.r * p[2] + matrix.g * p[1] + matrix.b * p[0];
    y[x] = static_cast<std::uint8_t>(((sum >> 8) * matrix.scale) / 256 + 16);
  }
}

void nv12_chroma_row_scalar(const std::uint8_t* bgra, std::size_t width, std::uint8_t* uv) {
  for (std::size_t x = 0; x + 1 < width; x += 2) {
    const std::uint8_t* p = bgra + x * 4;
    const int b = p[0];
    const int g = p[1];
    const int r = p[2];
    uv[x] = static_cast<std::uint8_t>(((127 * b - 84 * g - 43 * r) >> 8) + 128);
    uv[x + 1] = static_cast<std::uint8_t>(((127 * r - 106 * g - 21 * b) >> 8) + 128);
  }
}

// The weights are over 256 and the sums are four times the block means, hence >> 10, with
// 128 × 1024 folded in; every result lies inside 16..240, so nothing needs clamping.
void i420_chroma_row_scalar(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width, std::uint8_t* u,
                            std::uint8_t* v) {
  for (std::size_t x = 0; x < width / 2; ++x) {
    const std::size_t o = x * 8;
    const int b = top[o] + top[o + 4] + bottom[o] + bottom[o + 4];
    const int g = top[o + 1] + top[o + 5] + bottom[o + 1] + bottom[o + 5];
    const int r = top[o + 2] + top[o + 6] + bottom[o + 2] + bottom[o + 6];
    u[x] = static_cast<std::uint8_t>((-38 * r - 74 * g + 112 * b + 131072) >> 10);
    v[x] = static_cast<std::uint8_t>((112 * r - 94 * g - 18 * b + 131072) >> 10);
  }
}

void i420_row_pair_scalar(const std::uint8_t* top, const std::uint8_t* bottom, std::size_t width,
                          std::uint8_t* y_top, std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v) {
  luma_row_scalar(kI420Luma, top, width, y_top);
  luma_row_scalar(kI420Luma, bottom, width, y_bottom);
  i420_chroma_row_scalar(top, bottom, width, u, v);
}

bool avx2_available() { return __builtin_cpu_supports("avx2"); }

bool avx_vnni_available() { return avx2_available() && __builtin_cpu_supports("avxvnni"); }

namespace {

// maddubs multiplies unsigned bytes by signed ones. With the weights (up to 255) as the
// unsigned side and the pixels less 128 as the signed side, no weight needs splitting:
// sum' = sum - 128·(r + g + b) lies within -32768..32512, and sum >> 8 is sum' >> 8 plus
// half the (even) weight total.
struct Halves {
  __m256i first;
  __m256i second;
};

// 32 pixels, eight per register.
struct Pixels32 {
  __m256i part[4];
};

__attribute__((target("avx2"))) Pixels32 load_pixels32(const std::uint8_t* bgra) {
  const auto* source = reinterpret_cast<const __m256i*>(bgra);
  return {{_mm256_loadu_si256(source), _mm256_loadu_si256(source + 1), _mm256_loadu_si256(source + 2),
           _mm256_loadu_si256(source + 3)}};
}

// sum' >> 8 of 32 pixels as two sets of 16-bit lanes: madd adds each pixel's two halves
// into 32 bits, and the signed packs (exact, as sum' fits 16 bits) leave the pixels of
// each 128-bit lane in the order 0-3 8-11 | 4-7 12-15, then 16-19 24-27 | 20-23 28-31.
__attribute__((target("avx2"))) Halves shifted_luma32(__m256i weights, const Pixels32& pixels) {
  const __m256i sign = _mm256_set1_epi8(static_cast<char>(0x80));
  const __m256i ones = _mm256_set1_epi16(1);
  const auto sums = [&](int i) __attribute__((target("avx2"))) {
    return _mm256_madd_epi16(_mm256_maddubs_epi16(weights, _mm256_xor_si256(pixels.part[i], sign)), ones);
  };
  return {_mm256_srai_epi16(_mm256_packs_epi32(sums(0), sums(1)), 8),
          _mm256_srai_epi16(_mm256_packs_epi32(sums(2), sums(3)), 8)};
}

// The last pack leaves 0-3 8-11 16-19 24-27 | 4-7 12-15 20-23 28-31; the permute restores
// pixel order.
__attribute__((target("avx2"))) void store_in_order(std::uint8_t* y, __m256i packed) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(y),
                      _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// (sum >> 8) × scale >> 8 as 16-bit lanes: sum >> 8 lies within 0..255, and the high half
// of its product with scale × 256 (below 65536 for a scale below 256) is the result.
__attribute__((target("avx2"))) __m256i scaled(__m256i shifted, __m256i offset, __m256i scale) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(shifted, offset), scale);
}

// Unscaled: both offsets after the signed pack, which is exact for -128..127; the byte
// add of `bias` (half the weight total plus 16) wraps into the unsigned result.
__attribute__((target("avx2"))) void store_luma32(__m256i weights, __m256i bias, const Pixels32& pixels,
                                                  std::uint8_t* y) {
  const Halves h = shifted_luma32(weights, pixels);
  store_in_order(y, _mm256_add_epi8(_mm256_packs_epi16(h.first, h.second), bias));
}

__attribute__((target("avx2"))) __m256i luma_weights(const LumaMatrix& m) {
  return _mm256_set1_epi32(m.b | m.g << 8 | m.r << 16);
}

__attribute__((target("avx2"))) __m256i luma_bias(const LumaMatrix& m) {
  return _mm256_set1_epi8(static_cast<char>((m.r + m.g + m.b) / 2 + 16));
}

}  // namespace

__attribute__((target("avx2"))) void luma_row_avx2(const LumaMatrix& matrix, const std::uint8_t* bgra,
                                                   std::size_t width, std::uint8_t* y) {
  const LumaMatrix m = matrix;
  const __m256i weights = luma_weights(m);
  std::size_t x = 0;
  if (m.scale == 256) {
    const __m256i bias = luma_bias(m);
    for (; x + 32 <= width; x += 32) store_luma32(weights, bias, load_pixels32(bgra + x * 4), y + x);
  } else {
    const __m256i offset16 = _mm256_set1_epi16(static_cast<short>((m.r + m.g + m.b) / 2));
    const __m256i scale = _mm256_set1_epi16(static_cast<short>(m.scale << 8));
    // The scaled values stay below 256 - 16, so the 16 is added after the pack.
    const __m256i sixteen = _mm256_set1_epi8(16);
    for (; x + 32 <= width; x += 32) {
      const Halves h = shifted_luma32(weights, load_pixels32(bgra + x * 4));
      const __m256i packed = _mm256_packus_epi16(scaled(h.first, offset16, scale), scaled(h.second, offset16, scale));
      store_in_order(y + x, _mm256_add_epi8(packed, sixteen));
    }
  }
  luma_row_scalar(m, bgra + x * 4, width - x, y + x);
}

// 16 block corners (the even pixels) per step. maddubs weighs each corner's (B, G) and
// (R, A) with the signed weights, within -32385..32385, and madd adds the two halves with
// the weight 256, so the high 16 bits of each result are the value >> 8, within
// -127..126. Blending the U results shifted down with the V results in place gives the
// U, V pairs of NV12 as 16-bit lanes.
__attribute__((target("avx2"))) void nv12_chroma_row_avx2(const std::uint8_t* bgra, std::size_t width,
                                                          std::uint8_t* uv) {
  const __m256i weights_u = _mm256_set1_epi32(static_cast<int>(0x00D5AC7Fu));  // 127, -84, -43, 0
  const __m256i weights_v = _mm256_set1_epi32(static_cast<int>(0x007F96EBu));  // -21, -106, 127, 0
  const __m256i halves = _mm256_set1_epi16(256);
  const auto pairs = [&](__m256i corners) __attribute__((target("avx2"))) {
    const __m256i u = _mm256_madd_epi16(_mm256_maddubs_epi16(corners, weights_u), halves);
    const __m256i v = _mm256_madd_epi16(_mm256_maddubs_epi16(corners, weights_v), halves);
    return _mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA);
  };
  const auto corners = [&](const std::uint8_t* pixels) __attribute__((target("avx2"))) {
    const auto* source = reinterpret_cast<const __m256i*>(pixels);
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(_mm256_loadu_si256(source)),
                                                 _mm256_castsi256_ps(_mm256_loadu_si256(source + 1)), 0x88));
  };
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    // Corners 0 2 8 10 | 4 6 12 14 in the first register, 16 more in the second; the
    // signed pack is exact and flipping the top bit adds the 128.
    const __m256i first = pairs(corners(bgra + x * 4));
    const __m256i second = pairs(corners(bgra + x * 4 + 64));
    const __m256i bytes = _mm256_xor_si256(_mm256_packs_epi16(first, second), _mm256_set1_epi8(static_cast<char>(0x80)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(uv + x),
                        _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
  }
  nv12_chroma_row_scalar(bgra + x * 4, width - x, uv + x);
}

KernelSet widest_kernel_set() {
  if (avx512_available()) return KernelSet::avx512;
  if (avx_vnni_available()) return KernelSet::avx_vnni;
  if (avx2_available()) return KernelSet::avx2;
  return KernelSet::scalar;
}

// AVX-512 implies neither AVX-VNNI nor the reverse, but the wide kernels need only what
// avx512_available() checks, so the order holds for every set up to the widest.
KernelSet runnable(KernelSet wanted) {
  const KernelSet widest = widest_kernel_set();
  if (wanted == KernelSet::avx_vnni && widest == KernelSet::avx512 && !avx_vnni_available()) return KernelSet::avx2;
  return std::min(wanted, widest);
}

std::string_view kernel_set_name(KernelSet set) {
  switch (set) {
    case KernelSet::scalar:
      return "scalar";
    case KernelSet::avx2:
      return "avx2";
    case KernelSet::avx_vnni:
      return "avx_vnni";
    case KernelSet::avx512:
      return "avx512";
  }
  return "scalar";
}

}  // namespace nuvik::row_kernels
