/*
 * Opens X display connections for the capture code and reads window titles through them, freeing
 * each buffer Xlib hands back once its text is copied.
 */
#include "screen_capture/x11_connection.hpp"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace nuvik::x11 {

namespace {

int ignore_protocol_error(Display* /*display*/, XErrorEvent* /*event*/) { return 0; }

}  // namespace

Result<DisplayPtr> open_display() {
  // Xlib's thread support has to be set up before its other calls, so this comes first. The
  // handler that follows is process-wide and replaces Xlib's default, which exits.
  XInitThreads();
  XSetErrorHandler(ignore_protocol_error);
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return error("无法连接 X 显示服务器");
  return DisplayPtr(display);
}

std::string window_title(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 16384 bytes of the title are read.
  if (XGetWindowProperty(display, window, net_wm_name, 0, 4096, False, utf8_string, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    std::string title(reinterpret_cast<const char*>(data), count);
    XFree(data);
    // A property of another type or format falls through to WM_NAME; its bytes were already copied
    // and freed.
    if (type == utf8_string && format == 8) return title;
  }
  XTextProperty property{};
  if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) return {};
  std::string title;
  char** list = nullptr;
  int list_count = 0;
  // A positive result counts characters that could not be converted, and the list is still usable
  // then.
  if (Xutf8TextPropertyToTextList(display, &property, &list, &list_count) >= Success && list != nullptr) {
    for (int i = 0; i < list_count; ++i) title += list[i];
    XFreeStringList(list);
  }
  XFree(property.value);
  return title;
}

}  // namespace nuvik::x11
