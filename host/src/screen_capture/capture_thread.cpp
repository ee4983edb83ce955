/*
 * Runs one live capture: builds the stream, then moves frames into the shared slot until the flag
 * is set or the stream ends.
 */
#include "screen_capture/capture_thread.hpp"

#include <cstdio>

namespace nuvik {

CaptureSettings live_capture_settings() { return {30, true}; }

void capture_thread(std::shared_ptr<CaptureFacility> facility, CaptureTarget target,
                    std::unique_ptr<OpenedTarget> opened, CaptureStopFlag stop, std::shared_ptr<LatestFrameSlot> slot) {
  auto stream = opened ? opened->build_stream(live_capture_settings())
                       : facility->build_stream(target, live_capture_settings());
  opened.reset();
  if (!stream) {
    std::fprintf(stderr, "[capture] 构建 Capturer 失败: %s\n", stream.error().c_str());
    slot->close();
    return;
  }
  CaptureStream& capture = *stream.value();
  capture.start();
  while (!stop->load()) {
    // A capacity above zero means that a buffer really came back; offering it before next_frame
    // lets that frame use the memory.
    if (auto spare = slot->take_given_back(); spare.capacity() > 0) capture.reuse(std::move(spare));
    auto delivered = capture.next_frame(*stop);
    if (!delivered) break;
    // Frames in another pixel format are skipped without ending the capture.
    if (delivered.value().format != FramePixelFormat::bgra8) continue;
    slot->store(std::move(delivered.value().frame));
  }
  capture.stop();
  // A stream that ended by itself (a closed window, the desktop ended the cast) ends the share.
  if (stop->load()) {
    slot->signal();
  } else {
    slot->close();
  }
}

}  // namespace nuvik
