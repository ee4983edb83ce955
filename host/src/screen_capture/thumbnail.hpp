#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/result.hpp"
#include "screen_capture/capture_facility.hpp"

namespace nuvik {

inline constexpr std::uint32_t kThumbnailWidth = 256;
inline constexpr std::chrono::milliseconds kThumbnailWait{1500};

// A thumbnail asks for 1 frame a second without the cursor.
CaptureSettings thumbnail_capture_settings();

// "data:image/jpeg;base64," and the RGB JPEG (quality 70) of one frame of the source,
// at most 256 wide; none for a source the desktop's dialog picks, which has no picture before
// the share. Blocks up to `wait` for the frame; when it gives up, the capture it started is
// cancelled, so no thread or stream stays behind.
Result<std::optional<std::string>> capture_thumbnail_blocking(const std::shared_ptr<CaptureFacility>& facility,
                                               std::string_view source_id,
                                               std::chrono::milliseconds wait = kThumbnailWait);

// RGB bytes of packed BGRA, 4 source bytes per pixel; a trailing remainder is ignored.
std::vector<std::uint8_t> bgra_to_rgb(std::span<const std::uint8_t> bgra);

Result<std::vector<std::uint8_t>> encode_rgb_jpeg(std::uint32_t width, std::uint32_t height,
                                                  std::span<const std::uint8_t> rgb, int quality);

}  // namespace nuvik
