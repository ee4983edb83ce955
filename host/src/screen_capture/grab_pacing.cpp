#include "screen_capture/grab_pacing.hpp"

namespace nuvik {

GrabClock::time_point next_grab_allowed(GrabClock::time_point allowed_from, GrabClock::time_point grabbed_at,
                                        GrabClock::duration interval, bool picture_changed) {
  if (!picture_changed) return allowed_from;
  // Grabs that keep up with a steady change stay on their grid; the first change after a quiet
  // spell starts a new one, so the rest of its burst of damage is taken in one grab a tick later.
  if (grabbed_at - allowed_from < interval) return allowed_from + interval;
  return grabbed_at + interval;
}

}  // namespace nuvik
