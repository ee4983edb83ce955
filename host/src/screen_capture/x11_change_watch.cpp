/*
 * Answers whether a new grab is worthwhile by gathering XDamage, structure and cursor events on
 * one display connection into a single sticky flag. The flag starts true, so the first question is
 * answered yes, and it stays true until rearm clears it. A caller therefore rearms, grabs, then
 * asks or waits again. Pointer motion is found by querying and comparing positions, since no
 * motion events are selected.
 */
#include "screen_capture/x11_change_watch.hpp"

#include <X11/extensions/Xfixes.h>
#include <poll.h>

namespace nuvik::x11 {

ChangeWatch::ChangeWatch(Display* display, Window drawable, bool follow_cursor)
    : display_(display), drawable_(drawable) {
  int event_base = 0;
  int error_base = 0;
  if (XDamageQueryExtension(display_, &event_base, &error_base) == False) return;
  // This report level sends one event when the damage region turns from empty to non-empty, then
  // stays silent until rearm empties the region.
  damage_ = XDamageCreate(display_, drawable_, XDamageReportNonEmpty);
  XSelectInput(display_, drawable_, StructureNotifyMask);
  watches_cursor_ = follow_cursor && XFixesQueryExtension(display_, &event_base, &error_base) != False;
  if (watches_cursor_) XFixesSelectCursorInput(display_, DefaultRootWindow(display_), XFixesDisplayCursorNotifyMask);
  XSync(display_, False);
}

ChangeWatch::~ChangeWatch() {
  if (damage_ == 0) return;
  XDamageDestroy(display_, damage_);
  XSelectInput(display_, drawable_, NoEventMask);
  if (watches_cursor_) XFixesSelectCursorInput(display_, DefaultRootWindow(display_), 0);
  XSync(display_, False);
}

// Only events that mean a change are selected on this connection, so every one counts.
void ChangeWatch::read_events() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    changed_ = true;
  }
}

bool ChangeWatch::pointer_moved() {
  Window root = None;
  Window child = None;
  int x = 0;
  int y = 0;
  int window_x = 0;
  int window_y = 0;
  unsigned mask = 0;
  if (XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &window_x, &window_y, &mask) ==
      False) {
    return false;
  }
  // The stored position starts at -1, -1, so the first successful query on the root counts as a
  // move.
  const bool moved = x != pointer_x_ || y != pointer_y_;
  pointer_x_ = x;
  pointer_y_ = y;
  return moved;
}

bool ChangeWatch::changed() {
  if (damage_ == 0) return true;
  if (watches_cursor_) {
    // The pointer query is a round trip, so it also brings in every event sent before it.
    if (pointer_moved()) changed_ = true;
  } else {
    XSync(display_, False);
  }
  read_events();
  return changed_;
}

// Pending events are read before polling, because events already queued inside Xlib would not make
// the socket readable. The poll result is ignored since changed looks again after either outcome.
// A pointer move alone does not wake the poll and is noticed at the next query.
bool ChangeWatch::wait_for_change(std::chrono::milliseconds limit) {
  if (changed()) return true;
  pollfd connection{ConnectionNumber(display_), POLLIN, 0};
  poll(&connection, 1, static_cast<int>(limit.count()));
  return changed();
}

void ChangeWatch::rearm() {
  changed_ = false;
  if (damage_ != 0) XDamageSubtract(display_, damage_, None, None);
}

}  // namespace nuvik::x11
