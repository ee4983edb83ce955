#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>

#include "framework/result.hpp"

namespace nuvik::x11 {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Opens a connection of its own for the calling thread, with the process's protocol
// error handler set to one that only lets the failing call report failure: a window
// that closes mid-capture must not end the process.
Result<DisplayPtr> open_display();

// The window's title: _NET_WM_NAME in UTF-8, else WM_NAME converted to UTF-8.
std::string window_title(Display* display, Window window);

}  // namespace nuvik::x11
