#pragma once

#include <chrono>

namespace nuvik {

using GrabClock = std::chrono::steady_clock;

// How long a picture that has not changed goes without a grab: the page's decoding and its
// peers' encoders show nothing from a trickle of single frames, so a still source is grabbed
// again at this low rate.
inline constexpr std::chrono::milliseconds kStillRefresh{100};

// The earliest time of the grab after one made at `grabbed_at`, when that grab had been
// allowed from `allowed_from`. Grabs of a changed picture keep to one per `interval`, and the one
// after a grab of a new change waits a whole interval, so a burst of damage is not grabbed twice;
// a refresh of a still picture moves nothing, so a change that follows one is grabbed at once
// instead of waiting out an interval that showed nothing new.
GrabClock::time_point next_grab_allowed(GrabClock::time_point allowed_from, GrabClock::time_point grabbed_at,
                                        GrabClock::duration interval, bool picture_changed);

}  // namespace nuvik
