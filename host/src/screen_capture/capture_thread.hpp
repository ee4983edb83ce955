#pragma once

#include <memory>

#include "screen_capture/capture_facility.hpp"
#include "screen_capture/latest_frame_slot.hpp"

namespace nuvik {

// Live captures ask for 30 frames a second with the cursor drawn in.
CaptureSettings live_capture_settings();

// Body of a live capture's capture thread: builds the stream from `opened` (from the facility
// when none) and feeds the slot until the flag is set, or the stream ends or cannot be built,
// which closes the slot so the encode thread tells the page that the share ended.
void capture_thread(std::shared_ptr<CaptureFacility> facility, CaptureTarget target,
                    std::unique_ptr<OpenedTarget> opened, CaptureStopFlag stop, std::shared_ptr<LatestFrameSlot> slot);

}  // namespace nuvik
