#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "mf_encoder/h264_encoder.hpp"
#include "screen_capture/frame_message.hpp"
#include "screen_capture/latest_frame_slot.hpp"

namespace nuvik {

// 3.6 bits per pixel per second, rounded down, held within 2,000,000..30,000,000;
// computed in 64 bits since large frames overflow 32.
std::uint32_t encoder_bitrate(std::uint32_t width, std::uint32_t height);

// From the processor count: 4 when unknown, else raised to 2 and capped at 8.
std::uint16_t encoder_thread_count(unsigned reported_processors);

// How long the encode thread waits for a frame before it looks at the stop flag again.
inline constexpr std::chrono::milliseconds kFrameWaitRound{300};
inline constexpr std::uint32_t kInitialMaxWidth = 4096;
inline constexpr std::uint32_t kSoftwareMaxWidth = 1280;
inline constexpr std::uint32_t kSoftwareMaxHeight = 720;
inline constexpr std::uint64_t kIntraFrameInterval = 60;

// Body of a live capture's encode thread: takes the newest frame, scales it, keeps an
// encoder for its size and sends each access unit as a frame message until the flag is
// set, no encoder can be made, or a send fails (which sets the flag). When the capture thread
// closed the slot (its source ended) it sends the end message last.
void encode_thread(std::shared_ptr<LatestFrameSlot> slot, CaptureStopFlag stop, FrameSink send,
                   EncoderFactory create_encoder);

}  // namespace nuvik
