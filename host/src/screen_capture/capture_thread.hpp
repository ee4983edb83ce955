#pragma once

#include <memory>

#include "screen_capture/capture_facility.hpp"
#include "screen_capture/latest_frame_slot.hpp"

namespace nuvik {

// Live captures ask for 30 frames a second with the cursor drawn in.
CaptureSettings live_capture_settings();

// Body of a live capture's capture thread: feeds the slot until the flag is set or the
// stream ends. A stream that cannot be built sets the flag so the encode thread ends too.
void capture_thread(std::shared_ptr<CaptureFacility> facility, CaptureTarget target, CaptureStopFlag stop,
                    std::shared_ptr<LatestFrameSlot> slot);

}  // namespace nuvik
