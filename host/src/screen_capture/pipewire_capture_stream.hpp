#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "screen_capture/capture_facility.hpp"

namespace nuvik::pipewire {

// What the desktop's screen-cast portal hands over once the user picked a source: a PipeWire
// connection of the cast's own and the node that carries its frames.
struct CastRemote {
  int fd = -1;  // owned: the stream closes it
  std::uint32_t node_id = 0;
  // Set by whoever watches the cast's session once the desktop ends it (its own stop button,
  // the session closed); the stream then ends as if its node had gone.
  std::shared_ptr<const std::atomic<bool>> session_closed;
  // Kept for as long as the stream lives; dropping it ends the cast's session.
  std::shared_ptr<void> session;
};

// A stream of the cast's frames, 4 bytes per pixel, on a PipeWire loop of its own. Built on the
// thread that reads it, like every capture stream. It ends (next_frame gives an error) once the
// cast's node goes, the connection fails or the session is closed. Whether the cursor is in the
// pictures is the session's choice; `settings.draw_cursor` plays no part here.
Result<std::unique_ptr<CaptureStream>> build_cast_stream(CastRemote remote, const CaptureSettings& settings);

}  // namespace nuvik::pipewire
