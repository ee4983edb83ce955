#pragma once

#include "config/rgba_image.hpp"

#include <cstdint>
#include <optional>

namespace nuvik::desktop {

inline constexpr int UNREAD_DOT_SIZE = 32;

// The red disc shown over the taskbar button while messages are unread.
config::RgbaImage unread_dot();

// The overlay for an unread count: nothing at 0 (remove the overlay), else the dot.
// Every positive count gives the same image.
std::optional<config::RgbaImage> unread_overlay(std::uint32_t count);

}  // namespace nuvik::desktop
