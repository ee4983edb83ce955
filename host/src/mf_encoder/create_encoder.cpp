/*
 * Builds the encoder by trying VAAPI first and OpenH264 only after that fails, moving the one that
 * succeeds into its own slot and leaving the other null.
 */
#include "mf_encoder/create_encoder.hpp"

#include <cstdio>

#include "mf_encoder/openh264_encoder.hpp"
#include "mf_encoder/vaapi_encoder.hpp"

namespace nuvik {

H264Encoder create_encoder(std::uint32_t width, std::uint32_t height, std::uint32_t bitrate, std::uint16_t threads) {
  auto hardware = create_vaapi_encoder({width, height, bitrate});
  if (hardware) return {std::move(hardware).value(), nullptr};
  std::fprintf(stderr, "[mf] 硬件编码器初始化失败，回退软件：%s\n", hardware.error().c_str());

  auto software = create_openh264_encoder({bitrate, threads});
  if (!software) {
    std::fprintf(stderr, "[capture] 构建 openh264 编码器失败: %s\n", software.error().c_str());
    // Both pointers stay null here, so exists() answers false.
    return {};
  }
  return {nullptr, std::move(software).value()};
}

}  // namespace nuvik
