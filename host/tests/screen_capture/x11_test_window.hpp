/*
 * Puts a real X11 window on the screen and fills it with known pixel patterns. The constructor
 * connects, creates and maps the window, then waits for it to become viewable. Callers check
 * open() first, because the paint methods use the connection without testing it. Both painters
 * draw into an off-screen pixmap, install it as the window's background and end with XSync, so the
 * server has processed the drawing when they return.
 */
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace nuvik::testing {

// A plain Xlib window on its own connection whose picture is its background pixmap, so
// the server repaints it without a client event loop.
class X11TestWindow {
 public:
  X11TestWindow(int width, int height, const std::string& title, int x = 10, int y = 10)
      : width_(width), height_(height) {
    // A null name takes the display from the DISPLAY variable. On failure window_ stays 0 and the
    // destructor has nothing to release.
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(display_, window_, title.c_str());
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XMapRaised(display_, window_);
    XSync(display_, False);
    // A window manager may map the window after the XSync above has returned, so its state is
    // polled: at most 200 tries 5 ms apart, about a second, after which construction ends
    // regardless.
    for (int i = 0; i < 200; ++i) {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display_, window_, &attributes);
      if (attributes.map_state == IsViewable) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~X11TestWindow() {
    if (display_ == nullptr) return;
    destroy();
    XCloseDisplay(display_);
  }
  X11TestWindow(const X11TestWindow&) = delete;
  X11TestWindow& operator=(const X11TestWindow&) = delete;

  [[nodiscard]] bool open() const { return display_ != nullptr; }
  [[nodiscard]] Window id() const { return window_; }
  [[nodiscard]] Display* display() const { return display_; }

  // Left half `left`, right half `right` (0xRRGGBB on a 24-bit TrueColor screen).
  void paint_halves(unsigned long left, unsigned long right) {
    const int screen = DefaultScreen(display_);
    Pixmap picture = XCreatePixmap(display_, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                   static_cast<unsigned>(DefaultDepth(display_, screen)));
    GC gc = XCreateGC(display_, picture, 0, nullptr);
    XSetForeground(display_, gc, left);
    XFillRectangle(display_, picture, gc, 0, 0, static_cast<unsigned>(width_ / 2), static_cast<unsigned>(height_));
    XSetForeground(display_, gc, right);
    // The right half takes the odd column: a width of 5 gives 2 columns on the left and 3 from x =
    // 2.
    XFillRectangle(display_, picture, gc, width_ / 2, 0, static_cast<unsigned>(width_ - width_ / 2),
                   static_cast<unsigned>(height_));
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, window_, picture);
    // The server keeps the pixmap while the window's background uses it, so the client's handle
    // can go now.
    XFreePixmap(display_, picture);
    // A new background alone leaves the shown pixels as they were; clearing repaints them from it.
    XClearWindow(display_, window_);
    XSync(display_, False);
  }

  // `value` as 16 vertical stripes across the window, most significant bit first:
  // white for 1, black for 0.
  void paint_stripes(std::uint32_t value) {
    const int screen = DefaultScreen(display_);
    Pixmap picture = XCreatePixmap(display_, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                   static_cast<unsigned>(DefaultDepth(display_, screen)));
    GC gc = XCreateGC(display_, picture, 0, nullptr);
    const int stripe = width_ / 16;
    for (int bit = 0; bit < 16; ++bit) {
      // Stripe 0 shows bit 15 and stripe 15 bit 0, so 0x8001 whitens only the outer two; higher
      // bits are ignored.
      XSetForeground(display_, gc, (value >> (15 - bit)) & 1 ? 0xFFFFFF : 0x000000);
      XFillRectangle(display_, picture, gc, bit * stripe, 0, static_cast<unsigned>(stripe), static_cast<unsigned>(height_));
    }
    XFreeGC(display_, gc);
    XSetWindowBackgroundPixmap(display_, window_, picture);
    XFreePixmap(display_, picture);
    XClearWindow(display_, window_);
    XSync(display_, False);
  }

  void destroy() {
    if (window_ == 0) return;
    XDestroyWindow(display_, window_);
    XSync(display_, False);
    // Zero marks the window as gone, so the destructor's call after an explicit one does nothing.
    window_ = 0;
  }

 private:
  Display* display_ = nullptr;
  Window window_ = 0;
  int width_;
  int height_;
};

}  // namespace nuvik::testing
