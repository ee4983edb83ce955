#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screen_capture/capture_facility.hpp"

namespace nuvik::x11 {

// A RandR monitor: its first output's id (else its name atom), name and area on the root.
struct MonitorArea {
  std::uint32_t id = 0;
  std::string name;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
};
std::vector<MonitorArea> monitor_areas(Display* display);

// A stream on a connection of its own, so it belongs to the thread that builds it.
Result<std::unique_ptr<CaptureStream>> build_capture_stream(const CaptureTarget& target,
                                                            const CaptureSettings& settings);

}  // namespace nuvik::x11
