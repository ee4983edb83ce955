#pragma once

#include "framework/image.hpp"

namespace nuvik::config {

// The icon and the overlay dot are handed to the window layer as they are.
using RgbaImage = framework::RgbaImage;

}  // namespace nuvik::config
