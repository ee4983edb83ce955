#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "mf_encoder/h264_encoder.hpp"

namespace nuvik::testing {

// Everything the fake encoders were asked, across the encode thread and the test.
struct EncoderLog {
  struct Build {
    std::uint32_t width, height, bitrate;
    std::uint16_t threads;
    bool software;
  };
  std::mutex mutex;
  std::vector<Build> builds;
  std::vector<std::uint32_t> encoded_widths;
  // Where the pixels of each encoded frame were.
  std::vector<const std::uint8_t*> encoded_pixels;
  // What the hardware encoders were fed, frame by frame.
  struct HardwareFrame {
    std::size_t encoder;  // index of its encoder's build
    std::size_t nv12_size;
    std::int64_t sample_time, sample_duration;
  };
  std::vector<HardwareFrame> hardware_frames;
  std::vector<std::size_t> intra_requests;  // index of the next encode call when asked
  std::size_t encode_calls = 0;
  std::size_t released = 0;
};

// A software encoder that answers a scripted result per call: "key", "delta", "skip"
// or "fail".
class FakeSoftwareEncoder final : public SoftwareH264Encoder {
 public:
  FakeSoftwareEncoder(std::shared_ptr<EncoderLog> log, std::function<std::string(std::size_t)> script)
      : log_(std::move(log)), script_(std::move(script)) {}
  ~FakeSoftwareEncoder() override {
    std::lock_guard lock(log_->mutex);
    ++log_->released;
  }
  FakeSoftwareEncoder(const FakeSoftwareEncoder&) = delete;
  FakeSoftwareEncoder& operator=(const FakeSoftwareEncoder&) = delete;

  void force_intra_frame() override {
    std::lock_guard lock(log_->mutex);
    log_->intra_requests.push_back(log_->encode_calls);
  }
  Result<SoftwareEncodedFrame> encode(std::uint32_t width, std::uint32_t, std::span<const std::uint8_t> bgra) override {
    std::size_t call = 0;
    {
      std::lock_guard lock(log_->mutex);
      call = log_->encode_calls++;
      log_->encoded_widths.push_back(width);
      log_->encoded_pixels.push_back(bgra.data());
    }
    const std::string outcome = script_ ? script_(call) : (call == 0 ? "key" : "delta");
    if (outcome == "fail") return error("scripted failure");
    if (outcome == "skip") return SoftwareEncodedFrame{};
    return SoftwareEncodedFrame{{0, 0, 0, 1, static_cast<std::uint8_t>(outcome == "key" ? 0x65 : 0x41)},
                                outcome == "key"};
  }

 private:
  std::shared_ptr<EncoderLog> log_;
  std::function<std::string(std::size_t)> script_;
};

class FakeHardwareEncoder final : public HardwareH264Encoder {
 public:
  FakeHardwareEncoder(std::shared_ptr<EncoderLog> log, std::size_t build) : log_(std::move(log)), build_(build) {}
  ~FakeHardwareEncoder() override {
    std::lock_guard lock(log_->mutex);
    ++log_->released;
  }
  FakeHardwareEncoder(const FakeHardwareEncoder&) = delete;
  FakeHardwareEncoder& operator=(const FakeHardwareEncoder&) = delete;

  // Answers each frame one call late, as an asynchronous encoder may, with that frame's
  // time: an IDR access unit first, then non-IDR ones.
  std::vector<EncodedPacket> encode_frame(std::span<const std::uint8_t> nv12, std::int64_t sample_time,
                                          std::int64_t sample_duration) override {
    {
      std::lock_guard lock(log_->mutex);
      ++log_->encode_calls;
      log_->hardware_frames.push_back({build_, nv12.size(), sample_time, sample_duration});
    }
    std::vector<EncodedPacket> out;
    if (pending_time_ >= 0) {
      const bool key = !answered_;
      out.push_back({{0, 0, 1, static_cast<std::uint8_t>(key ? 0x65 : 0x41)}, pending_time_, key});
      answered_ = true;
    }
    pending_time_ = sample_time;
    return out;
  }

 private:
  std::shared_ptr<EncoderLog> log_;
  std::size_t build_;
  std::int64_t pending_time_ = -1;
  bool answered_ = false;
};

// create_encoder without hardware (or with it), recording every build.
inline EncoderFactory fake_encoder_factory(std::shared_ptr<EncoderLog> log, bool hardware = false,
                                           std::function<std::string(std::size_t)> script = {}) {
  return [=](std::uint32_t width, std::uint32_t height, std::uint32_t bitrate, std::uint16_t threads) {
    std::size_t build = 0;
    {
      std::lock_guard lock(log->mutex);
      build = log->builds.size();
      log->builds.push_back({width, height, bitrate, threads, !hardware});
    }
    if (hardware) return H264Encoder{std::make_unique<FakeHardwareEncoder>(log, build), nullptr};
    return H264Encoder{nullptr, std::make_unique<FakeSoftwareEncoder>(log, script)};
  };
}

}  // namespace nuvik::testing
