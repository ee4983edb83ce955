#pragma once

#include "framework/context.hpp"
#include "framework/result.hpp"

namespace nuvik::framework {

// The widest, tallest and farthest a window may be, in logical pixels: beyond the largest
// screens (8K is 7680 wide) and well inside what the window system and the web engine's
// buffers take (a window of 20000 by 20000 holds gigabytes and stalls the host).
inline constexpr double MAX_WINDOW_EXTENT = 8192;

// A window's size (a window's least size with `minimum`): each of width and height from 1
// (0 for a least size) to MAX_WINDOW_EXTENT; the error names what is refused ("window width
// 1e+09 is outside 1 to 8192 logical pixels").
Result<Unit> check_window_size(double width, double height, bool minimum = false);

// A width and height in logical pixels.
struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// A window's size or size limit as the window gets it: each side at most the available
// area of its screen (the screen less the panels), which a larger request gets instead. A
// window larger than its screen cannot be seen whole, and its buffers cost the web engine
// far more memory than the screen shows (4096 by 4096 held the host for over a minute).
LogicalSize fit_to_screen(LogicalSize requested, LogicalSize available);
// The options of a checked new window with its size and size limits fitted to the screen.
WindowOptions fit_window_options(WindowOptions options, LogicalSize available);

// The size, limits and position of a window to be created; each coordinate of the position
// within MAX_WINDOW_EXTENT of the origin (screens left of or above the primary one have
// negative coordinates).
Result<Unit> check_window_options(const WindowOptions& options);

}  // namespace nuvik::framework
