/*
 * Builds the two parameter pods a screen cast stream negotiates with and reads the settled format
 * back. cast_format_param offers the formats, cast_picture turns the one settled on into a
 * CastPicture, and cast_buffers_param then states what memory the buffers may be in. Both builders
 * write into the caller's spa_pod_builder, so a pod is valid only as long as that memory is.
 */
#include "screen_capture/cast_params.hpp"

#include <spa/buffer/buffer.h>
#include <spa/param/buffers.h>
#include <spa/param/video/format-utils.h>

#include <algorithm>

namespace nuvik::pipewire {

namespace {

// These are the four formats cast_format_param offers. A layout added there needs a case here too,
// or cast_picture turns it down once it is settled.
std::optional<CastLayout> cast_layout(std::uint32_t format) {
  switch (format) {
    case SPA_VIDEO_FORMAT_BGRx: return CastLayout::bgrx;
    case SPA_VIDEO_FORMAT_BGRA: return CastLayout::bgra;
    case SPA_VIDEO_FORMAT_RGBx: return CastLayout::rgbx;
    case SPA_VIDEO_FORMAT_RGBA: return CastLayout::rgba;
    default: return std::nullopt;
  }
}

}  // namespace

const spa_pod* cast_format_param(spa_pod_builder& builder, std::uint32_t frames_per_second) {
  // A rate of 0 is raised to 1, so the maximum never falls below min_rate.
  const auto fps = std::max<std::uint32_t>(1, frames_per_second);
  // The size's default only steers a producer that could cast at any size.
  spa_rectangle default_size = SPA_RECTANGLE(1920, 1080);
  spa_rectangle min_size = SPA_RECTANGLE(1, 1);
  spa_rectangle max_size = SPA_RECTANGLE(16384, 16384);
  // Desktops cast at a variable rate (0/1: frames come when the screen changes) under a
  // maximum.
  spa_fraction variable_rate = SPA_FRACTION(0, 1);
  spa_fraction max_rate = SPA_FRACTION(fps, 1);
  spa_fraction min_rate = SPA_FRACTION(1, 1);
  // In each choice the default comes first and the alternatives follow, which is why BGRx stands
  // twice and four formats count as 5.
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat,
      SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
      SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
      SPA_FORMAT_VIDEO_format,
      SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                             SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
      SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&default_size, &min_size, &max_size),
      SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&variable_rate, &variable_rate, &max_rate),
      SPA_FORMAT_VIDEO_maxFramerate, SPA_POD_CHOICE_RANGE_Fraction(&max_rate, &min_rate, &max_rate)));
}

const spa_pod* cast_buffers_param(spa_pod_builder& builder) {
  // Four buffers by default, 2 to 16 accepted, each with a single data block. The data types are a
  // mask with one bit per type number, hence the shifts.
  return static_cast<const spa_pod*>(spa_pod_builder_add_object(
      &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers,
      SPA_PARAM_BUFFERS_buffers, SPA_POD_CHOICE_RANGE_Int(4, 2, 16),
      SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1),
      SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemFd) | (1 << SPA_DATA_MemPtr))));
}

std::optional<CastPicture> cast_picture(const spa_pod* format) {
  if (format == nullptr) return std::nullopt;
  std::uint32_t media_type = 0;
  std::uint32_t media_subtype = 0;
  if (spa_format_parse(format, &media_type, &media_subtype) < 0 || media_type != SPA_MEDIA_TYPE_video ||
      media_subtype != SPA_MEDIA_SUBTYPE_raw) {
    return std::nullopt;
  }
  spa_video_info_raw info{};
  // A format with a modifier is for DMA-BUF memory, which cast_buffers_param does not accept.
  if (spa_format_video_raw_parse(format, &info) < 0 || (info.flags & SPA_VIDEO_FLAG_MODIFIER) != 0) {
    return std::nullopt;
  }
  const auto layout = cast_layout(info.format);
  if (!layout || info.size.width == 0 || info.size.height == 0) return std::nullopt;
  return CastPicture{*layout, info.size.width, info.size.height};
}

}  // namespace nuvik::pipewire
