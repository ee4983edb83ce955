/*
 * Takes one frame of a capture source and returns it as a base64 JPEG data URL. The capture runs
 * on a detached thread, because building a stream and waiting for a frame can block longer than
 * the caller may wait. The thread and the call share a FrameHandOff: it carries the frame one way
 * and the signal to give up the other way. Once a frame arrives, the calling thread scales it,
 * drops the alpha bytes and encodes it.
 */
#include "screen_capture/thumbnail.hpp"

#include <turbojpeg.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "screen_capture/base64.hpp"
#include "screen_capture/capture_sources.hpp"
#include "screen_capture/downscale.hpp"

namespace nuvik {

namespace {

// Carries at most one frame from the thumbnail thread to the waiting call. Giving up
// also raises `abandoned`, which cancels the thread's blocking wait for a frame.
class FrameHandOff {
 public:
  // False when the receiver has given up; the frame is then dropped.
  bool send(CapturedFrame frame) {
    std::lock_guard lock(mutex_);
    // Checked under the lock that receive_for holds when it gives up, so a frame is either seen by
    // the receiver or refused here.
    if (abandoned_.load()) return false;
    frame_ = std::move(frame);
    changed_.notify_all();
    return true;
  }
  // Wakes the receiver when the thread ends without a frame, so a failed capture does not use up
  // the whole wait.
  void close_sender() {
    std::lock_guard lock(mutex_);
    sender_closed_ = true;
    changed_.notify_all();
  }
  std::optional<CapturedFrame> receive_for(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // The predicate is tested before sleeping too, so a frame sent before this call is found at
    // once.
    changed_.wait_for(lock, wait, [&] { return frame_.has_value() || sender_closed_; });
    if (!frame_) abandoned_.store(true);
    // A moved-from optional still counts as holding a value, so a hand-off is good for one
    // receive.
    return std::move(frame_);
  }
  [[nodiscard]] const std::atomic<bool>& abandoned() const { return abandoned_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<CapturedFrame> frame_;
  bool sender_closed_ = false;
  std::atomic<bool> abandoned_{false};
};

void thumbnail_capture_thread(const std::shared_ptr<CaptureFacility>& facility, const CaptureTarget& target,
                              FrameHandOff& hand_off) {
  auto stream = facility->build_stream(target, thumbnail_capture_settings());
  if (!stream) return;
  CaptureStream& capture = *stream.value();
  capture.start();
  auto delivered = capture.next_frame(hand_off.abandoned());
  // A frame in another pixel format is not sent, since the scaling and the conversion read 4-byte
  // BGRA; the caller then gets the same error as for a timeout.
  if (delivered && delivered.value().format == FramePixelFormat::bgra8) {
    static_cast<void>(hand_off.send(std::move(delivered.value().frame)));
  }
  // Reached after a frame, an error or a cancelled wait alike, so a started capture is stopped in
  // each case.
  capture.stop();
}

}  // namespace

CaptureSettings thumbnail_capture_settings() { return {1, false}; }

std::vector<std::uint8_t> bgra_to_rgb(std::span<const std::uint8_t> bgra) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(bgra.size() / 4 * 3);
  // Swaps the first and third byte and drops the fourth: 10 20 30 255 becomes 30 20 10. The bound
  // keeps i + 2 inside the span, so 7 bytes give one pixel.
  for (std::size_t i = 0; i + 4 <= bgra.size(); i += 4) {
    rgb.push_back(bgra[i + 2]);
    rgb.push_back(bgra[i + 1]);
    rgb.push_back(bgra[i]);
  }
  return rgb;
}

Result<std::vector<std::uint8_t>> encode_rgb_jpeg(std::uint32_t width, std::uint32_t height,
                                                  std::span<const std::uint8_t> rgb, int quality) {
  tjhandle compressor = tjInitCompress();
  // There is no handle to ask yet; with null the library gives the error of the failed init.
  if (compressor == nullptr) return error(tjGetErrorStr2(nullptr));
  unsigned char* jpeg = nullptr;
  unsigned long jpeg_size = 0;
  // The pitch of 0 means rows without padding, width * 3 bytes each. With a null buffer the
  // library allocates the output itself, so it must go back through tjFree.
  const int failed = tjCompress2(compressor, rgb.data(), static_cast<int>(width), 0, static_cast<int>(height),
                                 TJPF_RGB, &jpeg, &jpeg_size, TJSAMP_420, quality, TJFLAG_FASTDCT);
  // The bytes or the error text are copied here, before the buffer and the compressor they come
  // from are freed.
  Result<std::vector<std::uint8_t>> result = failed != 0 ? Result<std::vector<std::uint8_t>>(error(tjGetErrorStr2(compressor)))
                                                         : std::vector<std::uint8_t>(jpeg, jpeg + jpeg_size);
  tjFree(jpeg);
  tjDestroy(compressor);
  return result;
}

Result<std::optional<std::string>> capture_thumbnail_blocking(const std::shared_ptr<CaptureFacility>& facility,
                                                              std::string_view source_id,
                                                              std::chrono::milliseconds wait) {
  auto targets = facility->enumerate();
  if (!targets) return error(targets.error());
  const std::optional<CaptureTarget> target = find_capture_target(targets.value(), source_id);
  if (!target) return error("找不到该来源");
  // Answered before a stream is built; an empty optional is a success without a picture, not an
  // error.
  if (target->desktop_picks) return std::optional<std::string>();

  // Shared with the thread, which may still be using it after this call has timed out and
  // returned. For the same reason the lambda captures the facility and the target by value.
  auto hand_off = std::make_shared<FrameHandOff>();
  std::thread([facility, target = *target, hand_off] {
    thumbnail_capture_thread(facility, target, *hand_off);
    hand_off->close_sender();
  }).detach();

  const std::optional<CapturedFrame> frame = hand_off->receive_for(wait);
  if (!frame) return error("缩略图捕获超时");
  const CapturedFrame scaled = downscale_bgra(frame->width, frame->height, frame->pixels, kThumbnailWidth);
  if (scaled.empty()) return error("空帧");
  const std::vector<std::uint8_t> rgb = bgra_to_rgb(scaled.pixels);
  // The encoder gets no buffer length and reads width * height * 3 bytes: 256 by 144 needs 110592.
  // Widening to size_t first keeps the product from wrapping at 32 bits.
  if (rgb.size() < std::size_t{scaled.width} * scaled.height * 3) return error("构图失败");
  auto jpeg = encode_rgb_jpeg(scaled.width, scaled.height, rgb, 70);
  if (!jpeg) return error(jpeg.error());
  return std::optional<std::string>("data:image/jpeg;base64," + base64_encode(jpeg.value()));
}

}  // namespace nuvik
