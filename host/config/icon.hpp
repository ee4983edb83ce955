#pragma once

#include "config/rgba_image.hpp"

namespace nuvik::config {

inline constexpr int DEFAULT_ICON_SIZE = 32;

// The application mark used by every window and by the tray: 32 by 32 RGBA, 4,096 bytes.
RgbaImage default_window_icon();

}  // namespace nuvik::config
