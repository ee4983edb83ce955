#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>

namespace nuvik::x11 {

// Tells whether a drawable's picture may have changed since the last `rearm`: damage to its
// contents (XDamage), a change of its structure (resized, unmapped, destroyed), and where the
// cursor is drawn into the frames the pointer moving or the cursor changing shape. Without
// XDamage every question answers yes, so the capture keeps its fixed tick. Lives on the
// connection of the thread that uses it.
class ChangeWatch {
 public:
  ChangeWatch(Display* display, Window drawable, bool follow_cursor);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  // Reads what the server has sent so far; true when something changed since `rearm`.
  bool changed();
  // Waits at most `limit` for word from the server, then answers as `changed`.
  bool wait_for_change(std::chrono::milliseconds limit);
  // Called just before a grab: what changes from here on is reported again.
  void rearm();
  [[nodiscard]] bool tracks_damage() const { return damage_ != 0; }

 private:
  void read_events();
  bool pointer_moved();

  Display* display_;
  Window drawable_;
  Damage damage_ = 0;
  bool watches_cursor_ = false;
  bool changed_ = true;
  int pointer_x_ = -1;
  int pointer_y_ = -1;
};

}  // namespace nuvik::x11
