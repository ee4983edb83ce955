#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/result.hpp"
#include "screen_capture/captured_frame.hpp"

namespace nuvik {

enum class TargetKind { display, window };

// One display or window as the capture facility enumerates it; `id` is the same in
// every enumeration for as long as the display or window exists.
struct CaptureTarget {
  TargetKind kind = TargetKind::display;
  std::uint32_t id = 0;
  std::string title;
  std::uint64_t native_handle = 0;
  // The desktop's own dialog picks which screen or window is captured once the capture starts:
  // the target stands for a kind of source and has no title and no thumbnail.
  bool desktop_picks = false;
};

// What a start answers when the user cancelled the desktop's dialog, or the capture was
// stopped before it began; the page knows this text and shows nothing for it.
inline constexpr const char* kShareCancelled = "已取消屏幕共享";

struct CaptureSettings {
  std::uint32_t frames_per_second = 30;
  bool draw_cursor = true;
};

enum class FramePixelFormat { bgra8, other };

struct DeliveredFrame {
  FramePixelFormat format = FramePixelFormat::bgra8;
  CapturedFrame frame;
};

class CaptureStream {
 public:
  virtual ~CaptureStream() = default;
  virtual void start() = 0;
  // Blocks for the next frame. An error means the stream has ended (the source went
  // away), or `cancel` was seen set while waiting.
  virtual Result<DeliveredFrame> next_frame(const std::atomic<bool>& cancel) = 0;
  // Memory of a delivered frame that is no longer needed, which a later frame may be written
  // into; a stream that makes no use of it lets it go.
  virtual void reuse(std::vector<std::uint8_t> pixels) { static_cast<void>(pixels); }
  virtual void stop() = 0;
};

// A target made ready for one live capture (the desktop granted it, say); the capture thread
// builds the capture's stream from it, once.
class OpenedTarget {
 public:
  virtual ~OpenedTarget() = default;
  virtual Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureSettings& settings) = 0;
};

// The platform's screen-capture facility. Its operations may be called from several
// threads at once; each stream is used by the one thread that built it.
class CaptureFacility {
 public:
  virtual ~CaptureFacility() = default;
  [[nodiscard]] virtual bool supported() const = 0;
  virtual Result<std::vector<CaptureTarget>> enumerate() = 0;
  // The step of a live capture before its threads start, so that the start answers with its
  // outcome: through the desktop portal it waits for the user's choice in the desktop's own
  // dialog, until `cancel` is set. Capture that needs no such step (X11) answers none, and the
  // capture thread builds the stream with build_stream.
  virtual Result<std::unique_ptr<OpenedTarget>> open(const CaptureTarget& target, const std::atomic<bool>& cancel) {
    static_cast<void>(target);
    static_cast<void>(cancel);
    return std::unique_ptr<OpenedTarget>();
  }
  virtual Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureTarget& target,
                                                              const CaptureSettings& settings) = 0;
};

}  // namespace nuvik
