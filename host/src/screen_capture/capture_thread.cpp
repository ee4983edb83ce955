#include "screen_capture/capture_thread.hpp"

#include <cstdio>

namespace nuvik {

CaptureSettings live_capture_settings() { return {30, true}; }

void capture_thread(std::shared_ptr<CaptureFacility> facility, CaptureTarget target, CaptureStopFlag stop,
                    std::shared_ptr<LatestFrameSlot> slot) {
  auto stream = facility->build_stream(target, live_capture_settings());
  if (!stream) {
    std::fprintf(stderr, "[capture] 构建 Capturer 失败: %s\n", stream.error().c_str());
    stop->store(true);
    slot->signal();
    return;
  }
  CaptureStream& capture = *stream.value();
  capture.start();
  while (!stop->load()) {
    if (auto spare = slot->take_given_back(); spare.capacity() > 0) capture.reuse(std::move(spare));
    auto delivered = capture.next_frame(*stop);
    if (!delivered) break;
    if (delivered.value().format != FramePixelFormat::bgra8) continue;
    slot->store(std::move(delivered.value().frame));
  }
  capture.stop();
  slot->signal();
}

}  // namespace nuvik
