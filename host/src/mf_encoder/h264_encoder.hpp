#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "framework/result.hpp"

namespace nuvik {

// One access unit of the hardware encoder, in Annex-B form.
struct EncodedPacket {
  std::vector<std::uint8_t> bytes;
  std::int64_t time = 0;  // 100-nanosecond units, as the encoder reports it
  bool keyframe = false;
};

// The hardware variant takes NV12 and is asynchronous: one call may answer output of
// earlier frames, or nothing yet.
class HardwareH264Encoder {
 public:
  virtual ~HardwareH264Encoder() = default;
  // Empty on failure; the encoder stays usable for the next frame.
  virtual std::vector<EncodedPacket> encode_frame(std::span<const std::uint8_t> nv12, std::int64_t sample_time,
                                                  std::int64_t sample_duration) = 0;
};

struct SoftwareEncodedFrame {
  std::vector<std::uint8_t> bytes;  // empty when the encoder skipped the frame
  bool keyframe = false;
};

// The software variant takes packed BGRA of one fixed size and answers synchronously.
class SoftwareH264Encoder {
 public:
  virtual ~SoftwareH264Encoder() = default;
  virtual void force_intra_frame() = 0;
  virtual Result<SoftwareEncodedFrame> encode(std::uint32_t width, std::uint32_t height,
                                              std::span<const std::uint8_t> bgra) = 0;
};

// At most one of the two variants is set; neither means no encoder could be made.
// Destroying it releases the encoder.
struct H264Encoder {
  std::unique_ptr<HardwareH264Encoder> hardware;
  std::unique_ptr<SoftwareH264Encoder> software;

  [[nodiscard]] bool exists() const { return hardware || software; }
};

// create_encoder's shape, so the encode thread can be driven by a stand-in encoder.
using EncoderFactory = std::function<H264Encoder(std::uint32_t width, std::uint32_t height, std::uint32_t bitrate,
                                                 std::uint16_t threads)>;

}  // namespace nuvik
