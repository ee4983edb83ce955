/*
 * Hands the newest captured frame from one thread to another and passes used pixel memory back,
 * with the frame, that memory and the closed flag guarded by one mutex. store, signal and close
 * each wake the waiting reader.
 */
#include "screen_capture/latest_frame_slot.hpp"

namespace nuvik {

void LatestFrameSlot::store(CapturedFrame frame) {
  std::optional<CapturedFrame> replaced(std::move(frame));
  {
    std::lock_guard lock(mutex_);
    // A change that was never taken reaches the encoder in the newer picture.
    if (frame_ && !frame_->still) replaced->still = false;
    frame_.swap(replaced);
  }
  // The frame it replaced is freed here, outside the lock.
  changed_.notify_one();
}

void LatestFrameSlot::give_back(std::vector<std::uint8_t> pixels) {
  const std::lock_guard lock(mutex_);
  given_back_.swap(pixels);
}

std::vector<std::uint8_t> LatestFrameSlot::take_given_back() {
  std::vector<std::uint8_t> taken;
  const std::lock_guard lock(mutex_);
  taken.swap(given_back_);
  return taken;
}

// A wake-up that falls between the reader's look at the stop flag and its wait is lost; the reader
// then sees the flag after at most one round.
void LatestFrameSlot::signal() { changed_.notify_one(); }

void LatestFrameSlot::close() {
  {
    const std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_one();
}

bool LatestFrameSlot::closed() {
  const std::lock_guard lock(mutex_);
  return closed_;
}

std::optional<CapturedFrame> LatestFrameSlot::wait_for_frame(const std::atomic<bool>& stop,
                                                             std::chrono::milliseconds round) {
  std::unique_lock lock(mutex_);
  while (true) {
    std::optional<CapturedFrame> taken;
    taken.swap(frame_);
    // The frame is taken before the flags are looked at, so one stored before close() is still
    // returned.
    if (taken || stop.load() || closed_) return taken;
    changed_.wait_for(lock, round);
  }
}

}  // namespace nuvik
