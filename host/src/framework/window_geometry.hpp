#pragma once

#include "framework/context.hpp"
#include "framework/result.hpp"

#include <optional>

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

// A point in a window's own coordinates, logical pixels from its top-left corner.
struct LogicalPoint {
  double x = 0;
  double y = 0;
};

// The sides of a window a resize takes hold of.
struct ResizeEdges {
  bool left = false;
  bool right = false;
  bool top = false;
  bool bottom = false;
  [[nodiscard]] bool any() const { return left || right || top || bottom; }
  bool operator==(const ResizeEdges&) const = default;
};

// How near a side of a frameless window a press resizes it, in logical pixels.
inline constexpr double RESIZE_BORDER = 5;

// The sides of a window of `size` that a press at `point` resizes: those within RESIZE_BORDER of
// it, two at a corner. The point is in the window's own coordinates, as the only ones every
// window system gives: on Wayland a window never learns where it is on the screen.
ResizeEdges resize_edges_at(LogicalPoint point, LogicalSize size);

// Whether the window system shows a window maximised: it reports so, and not merely in answer to
// the window's own request while the window keeps the size it asked at (`asked_at`, until the
// request took effect). Reports can echo a request that nothing applies: on XWayland the
// compositor's X window manager marks every window that asks as maximised, and sway then leaves
// a floating window as it was.
bool shown_maximized(bool reported, const std::optional<LogicalSize>& asked_at, LogicalSize size);

// The size, limits and position of a window to be created; each coordinate of the position
// within MAX_WINDOW_EXTENT of the origin (screens left of or above the primary one have
// negative coordinates).
Result<Unit> check_window_options(const WindowOptions& options);

}  // namespace nuvik::framework
