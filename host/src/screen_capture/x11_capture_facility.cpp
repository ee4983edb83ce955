/*
 * Lists what can be captured on an X server and builds streams for it. Monitors come from
 * monitor_areas, and windows from the window manager's client list or, without one, from a walk
 * over the root's children. Each target carries a 32-bit id and a native handle;
 * build_capture_stream later finds a window by its handle and a display by its id. The connection
 * opened for a listing closes when the call returns, so only ids leave it.
 */
#include "screen_capture/x11_capture_facility.hpp"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>

#include "screen_capture/x11_capture_stream.hpp"
#include "screen_capture/x11_connection.hpp"

namespace nuvik {

namespace {

std::vector<CaptureTarget> display_targets(Display* display) {
  std::vector<CaptureTarget> targets;
  const Window root = DefaultRootWindow(display);
  for (const x11::MonitorArea& monitor : x11::monitor_areas(display)) {
    targets.push_back({TargetKind::display, monitor.id, monitor.name, monitor.id});
  }
  // With no monitor known, the whole root window is offered as one display. Its id is the root's
  // own, which locate_display accepts when no monitor matches.
  if (targets.empty()) targets.push_back({TargetKind::display, static_cast<std::uint32_t>(root), "", root});
  return targets;
}

std::vector<Window> client_windows(Display* display) {
  const Window root = DefaultRootWindow(display);
  // True asks for the atom only if it already exists; None means that no client has used the name
  // on this server, so there is no list to read.
  const Atom client_list = XInternAtom(display, "_NET_CLIENT_LIST", True);
  std::vector<Window> windows;
  if (client_list != None) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, client_list, 0, 65536, False, XA_WINDOW, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
      // Format-32 properties come back as an array of long, whatever its width.
      const auto* ids = reinterpret_cast<const unsigned long*>(data);
      // A list of the right type is final, even an empty one. A property of another type or format
      // is ignored, and the window tree is used instead.
      if (type == XA_WINDOW && format == 32) windows.assign(ids, ids + count);
      XFree(data);
      if (type == XA_WINDOW && format == 32) return windows;
    }
  }
  // No window manager: the viewable top-level windows.
  Window root_return = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_return, &parent, &children, &count) == 0) return windows;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    // Override-redirect windows, such as menus and tooltips, bypass the window manager, and
    // input-only windows have no pixels; both are left out. A window that closed since the query
    // fails the attribute call and is left out too.
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
        attributes.override_redirect == False && attributes.c_class == InputOutput) {
      windows.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return windows;
}

}  // namespace

bool X11CaptureFacility::supported() const {
  auto display = x11::open_display();
  // Only MIT-SHM is required, because every grab goes through it; RandR, Composite and XFixes have
  // fallbacks.
  return display && XShmQueryExtension(display.value().get()) == True;
}

Result<std::vector<CaptureTarget>> X11CaptureFacility::enumerate() {
  auto display = x11::open_display();
  if (!display) return error(display.error());
  Display* connection = display.value().get();
  std::vector<CaptureTarget> targets = display_targets(connection);
  for (const Window window : client_windows(connection)) {
    targets.push_back({TargetKind::window, static_cast<std::uint32_t>(window), x11::window_title(connection, window),
                       window});
  }
  return targets;
}

Result<std::unique_ptr<CaptureStream>> X11CaptureFacility::build_stream(const CaptureTarget& target,
                                                                        const CaptureSettings& settings) {
  return x11::build_capture_stream(target, settings);
}

}  // namespace nuvik
