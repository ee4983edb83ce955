#include <gtest/gtest.h>

#include "screen_capture/grab_pacing.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

TEST(GrabPacing, OnlyGrabsOfAChangedPictureHoldBackTheNext) {
  struct Case {
    GrabClock::duration allowed_from, grabbed_at;
    bool changed;
    GrabClock::duration next;
  };
  const Case cases[] = {
      {0ms, 0ms, true, 33ms},      // a change grabbed as soon as allowed: one interval on
      {0ms, 20ms, true, 33ms},     // grabbed later than allowed, within the interval: the grid holds
      {0ms, 50ms, true, 83ms},     // the first change after a quiet spell: its burst waits a whole interval
      {0ms, 33ms, true, 66ms},
      {33ms, 100ms, false, 33ms},  // a still refresh leaves the schedule as it was
      {133ms, 100ms, false, 133ms},
      {0ms, 0ms, false, 0ms},
  };
  const GrabClock::time_point origin{};
  for (const Case& c : cases) {
    EXPECT_EQ(next_grab_allowed(origin + c.allowed_from, origin + c.grabbed_at, 33ms, c.changed), origin + c.next)
        << c.allowed_from.count() << " " << c.grabbed_at.count() << " " << c.changed;
  }
}

}  // namespace
}  // namespace nuvik
