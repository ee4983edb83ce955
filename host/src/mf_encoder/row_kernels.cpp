#include "mf_encoder/row_kernels.hpp"

#include <immintrin.h>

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

// sum' >> 8 of 32 pixels as two sets of 16-bit lanes, in the lane order of hadd.
__attribute__((target("avx2"))) Halves shifted_luma32(__m256i weights, const Pixels32& pixels) {
  const __m256i sign = _mm256_set1_epi8(static_cast<char>(0x80));
  const auto sums = [&](int i) __attribute__((target("avx2"))) {
    return _mm256_maddubs_epi16(weights, _mm256_xor_si256(pixels.part[i], sign));
  };
  return {_mm256_srai_epi16(_mm256_hadd_epi16(sums(0), sums(1)), 8),
          _mm256_srai_epi16(_mm256_hadd_epi16(sums(2), sums(3)), 8)};
}

// hadd and the packs work within 128-bit lanes; the permute restores pixel order.
__attribute__((target("avx2"))) void store_in_order(std::uint8_t* y, __m256i packed) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(y),
                      _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)));
}

// ((sum >> 8) × scale >> 8) + 16 as 16-bit lanes; the product stays below 65536.
__attribute__((target("avx2"))) __m256i scaled(__m256i shifted, __m256i offset, __m256i scale) {
  const __m256i product = _mm256_mullo_epi16(_mm256_add_epi16(shifted, offset), scale);
  return _mm256_add_epi16(_mm256_srli_epi16(product, 8), _mm256_set1_epi16(16));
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
    const __m256i scale = _mm256_set1_epi16(static_cast<short>(m.scale));
    for (; x + 32 <= width; x += 32) {
      const Halves h = shifted_luma32(weights, load_pixels32(bgra + x * 4));
      store_in_order(y + x, _mm256_packus_epi16(scaled(h.first, offset16, scale), scaled(h.second, offset16, scale)));
    }
  }
  luma_row_scalar(m, bgra + x * 4, width - x, y + x);
}

__attribute__((target("avx2"))) void nv12_chroma_row_avx2(const std::uint8_t* bgra, std::size_t width,
                                                          std::uint8_t* uv) {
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
  nv12_chroma_row_scalar(bgra + x * 4, width - x, uv + x);
}

namespace {

// Half the weights fit signed bytes, so maddubs weighs each pixel's (B, G) and (R, A) with
// unsigned pixels, and the halves keep the doubled sums of a column of two pixels within
// -28560..28560, 16 bits. Halving is exact: every weight is even, and (2W + 131072) >> 10
// is (W >> 9) + 128.
__attribute__((target("avx2"))) __m256i column_pairs(__m256i weights, __m256i top, __m256i bottom) {
  return _mm256_add_epi16(_mm256_maddubs_epi16(top, weights), _mm256_maddubs_epi16(bottom, weights));
}

// W >> 9 of the eight blocks of the 16 pixels in `top` and `bottom` (two registers each)
// as 32-bit lanes: hadd sums each column, madd each block's two columns (the block sums
// need 17 bits); blocks 0 1 4 5 | 2 3 6 7.
__attribute__((target("avx2"))) __m256i block_chroma8(__m256i weights, const __m256i* top, const __m256i* bottom) {
  const __m256i columns =
      _mm256_hadd_epi16(column_pairs(weights, top[0], bottom[0]), column_pairs(weights, top[1], bottom[1]));
  return _mm256_srai_epi32(_mm256_madd_epi16(columns, _mm256_set1_epi16(1)), 9);
}

// Each result is (value - 128) within -112..112, so the signed packs are exact and
// flipping the top bit adds the 128. `us` and `vs` hold blocks 0 1 4 5 8 9 12 13 | 2 3 6 7
// 10 11 14 15 as 16-bit lanes.
__attribute__((target("avx2"))) void store_chroma16(__m256i us, __m256i vs, std::uint8_t* u, std::uint8_t* v) {
  const __m256i in_order = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                            0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
  const __m256i bytes = _mm256_xor_si256(_mm256_packs_epi16(us, vs), _mm256_set1_epi8(static_cast<char>(0x80)));
  // The U halves of both lanes to the low lane, the V halves to the high one, then each
  // lane in block order.
  const __m256i ordered = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(bytes, 0xD8), in_order);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(u), _mm256_castsi256_si128(ordered));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), _mm256_extracti128_si256(ordered, 1));
}

// 32 pixels of both rows per step, with `block` giving (value - 128) of eight blocks as
// block_chroma8 does; inlined into each kernel, which sets the instruction set.
template <auto block>
__attribute__((target("avx2"), always_inline)) inline void i420_row_pair(__m256i weights_u, __m256i weights_v,
                                                                         const std::uint8_t* top,
                                                                         const std::uint8_t* bottom, std::size_t width,
                                                                         std::uint8_t* y_top, std::uint8_t* y_bottom,
                                                                         std::uint8_t* u, std::uint8_t* v) {
  const __m256i weights = luma_weights(kI420Luma);
  const __m256i bias = luma_bias(kI420Luma);
  std::size_t x = 0;
  for (; x + 32 <= width; x += 32) {
    const Pixels32 t = load_pixels32(top + x * 4);
    const Pixels32 b = load_pixels32(bottom + x * 4);
    store_luma32(weights, bias, t, y_top + x);
    store_luma32(weights, bias, b, y_bottom + x);
    const auto blocks16 = [&](__m256i w) __attribute__((target("avx2"), always_inline)) {
      return _mm256_packs_epi32(block(w, t.part, b.part), block(w, t.part + 2, b.part + 2));
    };
    store_chroma16(blocks16(weights_u), blocks16(weights_v), u + x / 2, v + x / 2);
  }
  i420_row_pair_scalar(top + x * 4, bottom + x * 4, width - x, y_top + x, y_bottom + x, u + x / 2, v + x / 2);
}

}  // namespace

__attribute__((target("avx2"))) void i420_row_pair_avx2(const std::uint8_t* top, const std::uint8_t* bottom,
                                                        std::size_t width, std::uint8_t* y_top,
                                                        std::uint8_t* y_bottom, std::uint8_t* u, std::uint8_t* v) {
  const __m256i weights_u = _mm256_set1_epi32(static_cast<int>(0x00EDDB38u));  // 56, -37, -19, 0
  const __m256i weights_v = _mm256_set1_epi32(static_cast<int>(0x0038D1F7u));  // -9, -47, 56, 0
  i420_row_pair<block_chroma8>(weights_u, weights_v, top, bottom, width, y_top, y_bottom, u, v);
}

bool avx_vnni_available() { return avx2_available() && __builtin_cpu_supports("avxvnni"); }

namespace {

// dpbusd weighs the four bytes of each pixel and adds them to the sum in one step, so the
// full weights apply and a column of two pixels needs two steps; hadd adds the columns
// of each block. Blocks 0 1 4 5 | 2 3 6 7, as block_chroma8.
__attribute__((target("avx2,avxvnni"))) __m256i block_chroma8_vnni(__m256i weights, const __m256i* top,
                                                                   const __m256i* bottom) {
  const auto column = [&](int i) __attribute__((target("avx2,avxvnni"))) {
    return _mm256_dpbusd_avx_epi32(_mm256_dpbusd_avx_epi32(_mm256_setzero_si256(), top[i], weights), bottom[i],
                                   weights);
  };
  return _mm256_srai_epi32(_mm256_hadd_epi32(column(0), column(1)), 10);
}

}  // namespace

// Flattened: the compiler would not inline the blocks into the shared loop, whose
// instruction set is a subset of theirs.
__attribute__((target("avx2,avxvnni"), flatten)) void i420_row_pair_avx_vnni(const std::uint8_t* top,
                                                                             const std::uint8_t* bottom,
                                                                             std::size_t width, std::uint8_t* y_top,
                                                                             std::uint8_t* y_bottom, std::uint8_t* u,
                                                                             std::uint8_t* v) {
  const __m256i weights_u = _mm256_set1_epi32(static_cast<int>(0x00DAB670u));  // 112, -74, -38, 0
  const __m256i weights_v = _mm256_set1_epi32(static_cast<int>(0x0070A2EEu));  // -18, -94, 112, 0
  i420_row_pair<block_chroma8_vnni>(weights_u, weights_v, top, bottom, width, y_top, y_bottom, u, v);
}

}  // namespace nuvik::row_kernels
