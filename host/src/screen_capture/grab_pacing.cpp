#include "screen_capture/grab_pacing.hpp"

#include <algorithm>

namespace nuvik {

GrabClock::time_point next_grab_allowed(GrabClock::time_point allowed_from, GrabClock::time_point grabbed_at,
                                        GrabClock::duration interval, bool picture_changed) {
  if (!picture_changed) return allowed_from;
  return std::max(allowed_from + interval, grabbed_at);
}

}  // namespace nuvik
