/*
 * Stands in for the platform's screen capture, so tests can run captures without a desktop.
 * FakeFacility builds FakeStream objects that take their frames from a replaceable function, and
 * both write to one shared EventLog. Tests set the facility's public fields before a start and
 * then read or wait for log entries, whose exact text is the contract between fakes and tests.
 * Streams are driven from capture threads, so the log locks on each access, while the facility's
 * fields have no lock.
 */
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "screen_capture/capture_facility.hpp"

namespace nuvik::testing {

// What the fake streams did, in order, across threads.
class EventLog {
 public:
  void add(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // Returns a copy, so a test can walk through the events while capture threads go on adding more.
  std::vector<std::string> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Searches the whole history on each wake-up, so an event logged before the call counts and
  // returns at once. A second occurrence of the same text cannot be told from the first. False
  // means the limit passed without it.
  bool wait_for(const std::string& event, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      for (const auto& e : events_) {
        if (e == event) return true;
      }
      return false;
    });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
};

// Tightly packed, four bytes per pixel with the same value in each: 64x32 gives 8192 bytes. The
// width is widened first so that the product is not computed in 32 bits.
inline CapturedFrame solid_frame(std::uint32_t width, std::uint32_t height, std::uint8_t value = 0x80) {
  return {width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4, value)};
}

// Delivers frames from `next` (called with the frame number), logging its life.
class FakeStream final : public CaptureStream {
 public:
  using Source = std::function<Result<DeliveredFrame>(std::size_t index, const std::atomic<bool>& cancel)>;
  FakeStream(std::shared_ptr<EventLog> log, std::string name, Source next)
      : log_(std::move(log)), name_(std::move(name)), next_(std::move(next)) {}
  ~FakeStream() override { log_->add(name_ + " destroyed"); }
  // A copy would log a second "destroyed" under the same name and mislead tests that wait for that
  // event.
  FakeStream(const FakeStream&) = delete;
  FakeStream& operator=(const FakeStream&) = delete;

  void start() override { log_->add(name_ + " start"); }
  // Frame numbers start at 0 and rise with each call, failed ones included. The counter is not
  // atomic, so calls must not overlap.
  Result<DeliveredFrame> next_frame(const std::atomic<bool>& cancel) override { return next_(count_++, cancel); }
  // Only the size is recorded, 8192 for a 64x32 frame; the buffer itself is freed when the call
  // returns.
  void reuse(std::vector<std::uint8_t> pixels) override {
    log_->add(name_ + " reuses " + std::to_string(pixels.size()));
  }
  // Leaves a trace but ends nothing: a source that is waiting returns because of the cancel flag.
  void stop() override { log_->add(name_ + " stop"); }

 private:
  std::shared_ptr<EventLog> log_;
  std::string name_;
  Source next_;
  std::size_t count_ = 0;
};

// Frames of a fixed size at roughly `interval`, until cancelled.
inline FakeStream::Source paced_frames(std::uint32_t width, std::uint32_t height,
                                       std::chrono::milliseconds interval = std::chrono::milliseconds(5)) {
  // Captures by value because the function outlives this call. The flag is read after the sleep,
  // so a cancel is noticed within about one interval and no frame follows it.
  return [=](std::size_t, const std::atomic<bool>& cancel) -> Result<DeliveredFrame> {
    std::this_thread::sleep_for(interval);
    if (cancel.load()) return error("cancelled");
    return DeliveredFrame{FramePixelFormat::bgra8, solid_frame(width, height)};
  };
}

// Blocks until cancelled, like a source that never delivers.
inline Result<DeliveredFrame> never_delivers(std::size_t, const std::atomic<bool>& cancel) {
  while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return error("cancelled");
}

// Succeeds by default with no targets. The error strings switch a step to failure when not empty,
// and the hooks let a test step in while a capture opens or builds.
class FakeFacility final : public CaptureFacility {
 public:
  std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
  bool is_supported = true;
  std::string enumeration_error;
  std::vector<CaptureTarget> targets;
  std::string build_error;
  FakeStream::Source source = paced_frames(64, 32);
  // Runs as a stream is built, on the capture thread.
  std::function<void(const CaptureTarget&)> on_build;
  // The open step of a live capture, when set; none otherwise, as for X11.
  std::function<Result<std::unique_ptr<OpenedTarget>>(const CaptureTarget&, const std::atomic<bool>& cancel)> on_open;

  [[nodiscard]] bool supported() const override { return is_supported; }
  Result<std::vector<CaptureTarget>> enumerate() override {
    if (!enumeration_error.empty()) return error(enumeration_error);
    return targets;
  }
  Result<std::unique_ptr<OpenedTarget>> open(const CaptureTarget& target, const std::atomic<bool>& cancel) override {
    if (on_open) return on_open(target, cancel);
    return CaptureFacility::open(target, cancel);
  }
  Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureTarget& target,
                                                      const CaptureSettings& settings) override {
    // For window 2 at 30 frames per second this gives "stream 2@30", to which the stream adds "
    // start", " stop" or " destroyed".
    const std::string name = "stream " + std::to_string(target.id) + "@" + std::to_string(settings.frames_per_second);
    // Logged ahead of the hook and the error, so a build that fails still shows up as attempted.
    log->add("build " + name + (settings.draw_cursor ? " cursor" : " no-cursor"));
    if (on_build) on_build(target);
    if (!build_error.empty()) return error(build_error);
    // The stream gets its own copy of `source`, so replacing the field later affects only streams
    // built afterwards.
    return std::unique_ptr<CaptureStream>(std::make_unique<FakeStream>(log, name, source));
  }
};

}  // namespace nuvik::testing
