#pragma once

#include "screen_capture/capture_facility.hpp"

namespace nuvik {

// Capture on the X server named by DISPLAY: RandR monitors as displays, the window
// manager's client list (else the viewable top-level windows) as windows, frames by
// MIT-SHM. Holds no connection: every enumeration and every stream opens its own.
class X11CaptureFacility final : public CaptureFacility {
 public:
  [[nodiscard]] bool supported() const override;
  Result<std::vector<CaptureTarget>> enumerate() override;
  Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureTarget& target,
                                                      const CaptureSettings& settings) override;
};

}  // namespace nuvik
