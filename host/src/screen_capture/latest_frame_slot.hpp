#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "screen_capture/captured_frame.hpp"

namespace nuvik {

// Set once by whoever stops a live capture; never cleared.
using CaptureStopFlag = std::shared_ptr<std::atomic<bool>>;
inline CaptureStopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

// One-frame mailbox between the capture thread (only writer) and the encode thread
// (only reader): a newer frame replaces one not yet taken, so a slow encoder skips; it is
// taken as still only when the one it replaced was still too. The memory of a frame the
// reader is done with goes back the other way, for the writer's next frame: a screen's frame
// is megabytes, and fresh memory costs the kernel a fault per page each time.
class LatestFrameSlot {
 public:
  void store(CapturedFrame frame);
  // Keeps `pixels` for the writer, in place of any kept before.
  void give_back(std::vector<std::uint8_t> pixels);
  // What was given back since the last call; empty when nothing was.
  std::vector<std::uint8_t> take_given_back();
  void signal();
  // The writer is done for good: its source ended. A frame stored before is still handed over.
  void close();
  [[nodiscard]] bool closed();
  // Takes the frame, waiting in rounds of `round` until one is there, `stop` is set or the slot
  // is closed; none when the wait ended on the flag or the close.
  std::optional<CapturedFrame> wait_for_frame(const std::atomic<bool>& stop, std::chrono::milliseconds round);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<CapturedFrame> frame_;
  std::vector<std::uint8_t> given_back_;
  bool closed_ = false;
};

}  // namespace nuvik
