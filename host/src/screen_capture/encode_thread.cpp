#include "screen_capture/encode_thread.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "mf_encoder/nv12.hpp"
#include "mf_encoder/row_worker_pool.hpp"
#include "mf_encoder/usable_processors.hpp"
#include "screen_capture/downscale.hpp"

namespace nuvik {

std::uint32_t encoder_bitrate(std::uint32_t width, std::uint32_t height) {
  const std::uint64_t bits = ((std::uint64_t{width} * height * 360) >> 2) / 25;
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(bits, 2'000'000, 30'000'000));
}

std::uint16_t encoder_thread_count(unsigned reported_processors) {
  if (reported_processors == 0) return 4;
  return static_cast<std::uint16_t>(std::clamp(reported_processors, 2u, 8u));
}

namespace {

using Clock = std::chrono::steady_clock;

class EncodeLoop {
 public:
  EncodeLoop(std::shared_ptr<LatestFrameSlot> slot, CaptureStopFlag stop, FrameSink send, EncoderFactory factory)
      : slot_(std::move(slot)),
        stop_(std::move(stop)),
        send_(std::move(send)),
        factory_(std::move(factory)),
        threads_(encoder_thread_count(usable_processors())) {}

  void run() {
    while (true) {
      std::optional<CapturedFrame> frame = slot_->wait_for_frame(*stop_, kFrameWaitRound);
      if (stop_->load()) return;
      if (!frame) {
        static_cast<void>(send_(kSourceEndedMessage));
        return;
      }
      CapturedFrame scaled = downscale_bgra(frame->width, frame->height, frame->pixels, max_width_, max_height_,
                                            std::move(scaled_storage_));
      // A change that no message carried yet (a skipped or lost frame) is in this picture.
      scaled.still = frame->still && !change_unsent_;
      change_unsent_ = !scaled.still;
      slot_->give_back(std::move(frame->pixels));
      frame.reset();
      if (scaled.empty()) continue;
      const Step step = ensure_encoder(scaled.width, scaled.height);
      if (step == Step::end) return;
      if (step == Step::encode) {
        const bool sent = encoder_.hardware ? encode_on_hardware(scaled) : encode_in_software(scaled);
        if (!sent) {
          stop_->store(true);
          return;
        }
        ++frame_counter_;
      }
      scaled_storage_ = std::move(scaled.pixels);
    }
  }

 private:
  enum class Step { encode, skip_frame, end };

  Step ensure_encoder(std::uint32_t width, std::uint32_t height) {
    if (encoder_.exists() && width == encoder_width_ && height == encoder_height_) return Step::encode;
    H264Encoder created = factory_(width, height, encoder_bitrate(width, height), threads_);
    if (!created.exists()) {
      std::fprintf(stderr, "[capture] 无可用编码器，停止\n");
      return Step::end;
    }
    // The first software encoder of a capture is dropped in favour of smaller frames: from
    // the next frame on nothing larger than the page sends a screen at (1280 x 720) reaches
    // an encoder, so neither the encoder here nor the peers' encoders scale a frame twice.
    if (created.software && max_width_ != kSoftwareMaxWidth) {
      max_width_ = kSoftwareMaxWidth;
      max_height_ = kSoftwareMaxHeight;
      return Step::skip_frame;
    }
    encoder_ = {};
    encoder_ = std::move(created);
    encoder_width_ = width;
    encoder_height_ = height;
    return Step::encode;
  }

  // The frame is lost; the encoder stays in use for the next one.
  static void report_lost_frame(const std::string& reason) {
    std::fprintf(stderr, "[capture] 编码失败: %s\n", reason.c_str());
  }

  bool encode_on_hardware(const CapturedFrame& frame) {
    HardwareH264Encoder& encoder = *encoder_.hardware;
    if (!nv12_pool_) nv12_pool_ = std::make_unique<RowWorkerPool>(conversion_worker_count());
    if (auto converted = bgra_to_nv12(frame.width, frame.height, frame.pixels, *nv12_pool_, nv12_); !converted) {
      report_lost_frame(converted.error());
      return true;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start_).count();
    constexpr std::int64_t kThirtiethOfSecond = 333'333;  // in 100 ns units
    // None is marked still: a packet may carry an earlier frame than the one just given.
    for (const EncodedPacket& packet : encoder.encode_frame(nv12_, elapsed / 100, kThirtiethOfSecond)) {
      const auto time_us = static_cast<std::uint64_t>(packet.time / 10);
      if (!send_(serialize_frame_message({packet.keyframe, time_us, packet.bytes}))) return false;
      change_unsent_ = false;
    }
    return true;
  }

  bool encode_in_software(const CapturedFrame& frame) {
    SoftwareH264Encoder& encoder = *encoder_.software;
    if (frame_counter_ % kIntraFrameInterval == 0) encoder.force_intra_frame();
    auto encoded = encoder.encode(frame.width, frame.height, frame.pixels);
    if (!encoded) {
      report_lost_frame(encoded.error());
      return true;
    }
    if (encoded.value().bytes.empty()) return true;
    const auto time_us = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_).count());
    if (!send_(serialize_frame_message({encoded.value().keyframe, time_us, encoded.value().bytes, frame.still}))) {
      return false;
    }
    change_unsent_ = false;
    return true;
  }

  std::shared_ptr<LatestFrameSlot> slot_;
  CaptureStopFlag stop_;
  FrameSink send_;
  EncoderFactory factory_;
  const Clock::time_point start_ = Clock::now();
  const std::uint16_t threads_;
  std::uint32_t max_width_ = kInitialMaxWidth;
  std::uint32_t max_height_ = UINT32_MAX;
  H264Encoder encoder_;
  std::uint32_t encoder_width_ = 0;
  std::uint32_t encoder_height_ = 0;
  std::uint64_t frame_counter_ = 0;
  bool change_unsent_ = false;
  // The memory of the last scaled picture, which the next one is written into.
  std::vector<std::uint8_t> scaled_storage_;
  std::unique_ptr<RowWorkerPool> nv12_pool_;
  std::vector<std::uint8_t> nv12_;
};

}  // namespace

void encode_thread(std::shared_ptr<LatestFrameSlot> slot, CaptureStopFlag stop, FrameSink send,
                   EncoderFactory create_encoder) {
  EncodeLoop(std::move(slot), std::move(stop), std::move(send), std::move(create_encoder)).run();
}

}  // namespace nuvik
