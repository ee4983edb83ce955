#pragma once

#include <spa/pod/builder.h>

#include <cstdint>
#include <optional>

#include "screen_capture/cast_frame.hpp"

namespace nuvik::pipewire {

// What a cast stream asks its producer for: raw video in one of the 4-byte layouts of
// CastLayout (BGRx first, what desktops cast in), of any size, at no more than
// `frames_per_second`. No DMA-BUF modifier is offered, so the producer shares plain memory.
// The pod lives in the builder's memory.
const spa_pod* cast_format_param(spa_pod_builder& builder, std::uint32_t frames_per_second);

// The buffers a cast stream takes once a format is settled: memory it can map, never DMA-BUF.
const spa_pod* cast_buffers_param(spa_pod_builder& builder);

// The picture of a settled format; none for a format that is not one of those asked for.
std::optional<CastPicture> cast_picture(const spa_pod* format);

}  // namespace nuvik::pipewire
