#pragma once

#include <functional>
#include <string>

namespace nuvik::bench {

// The median time of each step that a captured frame of `source_id` goes through before
// the page gets it, each step timed on its own over `frames` frames of what the source
// shows: the X grab and copy, the downscale to the software encoder's width, the I420
// conversion, the OpenH264 encode (conversion included), the message text and the decode.
// `change_picture(i)` paints something new on the source before grab `i`: a still source is
// grabbed only on its slow refresh, and its frames encode to nothing.
void print_stage_times(const std::string& source_id, int frames, const std::function<void(int)>& change_picture);

}  // namespace nuvik::bench
