/*
 * Runs the steps of a frame one after another, so that none is timed while it waits for another.
 * Results leave each timed lambda through captured variables and feed the next step. The encoder,
 * decoder, worker pool and I420 buffer live across frames, so the codecs see one continuous
 * stream. A source that is not found, a stream that cannot be built or a failed grab ends the run
 * with a line on stderr and no medians.
 */
#include "latency_stages.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "mf_encoder/i420.hpp"
#include "mf_encoder/openh264_encoder.hpp"
#include "mf_encoder/usable_processors.hpp"
#include "screen_capture/capture_sources.hpp"
#include "screen_capture/capture_thread.hpp"
#include "screen_capture/downscale.hpp"
#include "screen_capture/encode_thread.hpp"
#include "screen_capture/frame_message.hpp"
#include "screen_capture/x11_capture_facility.hpp"
#include "test_decoding.hpp"

namespace nuvik::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values: with 60 samples, index 30. No samples give 0, as for message and decode when
// every frame encoded to nothing.
double median_ms(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double time_ms(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

void print_stage_times(const std::string& source_id, int frames, const std::function<void(int)>& change_picture) {
  X11CaptureFacility facility;
  auto targets = facility.enumerate();
  const auto target = targets ? find_capture_target(targets.value(), source_id) : std::nullopt;
  // As fast as the grabs go, so that no wait for the next frame time is counted.
  auto stream = target ? facility.build_stream(*target, {1000, true}) : error("no such source");
  if (!stream) {
    std::fprintf(stderr, "steps not timed: %s\n", stream.error().c_str());
    return;
  }
  stream.value()->start();
  std::atomic<bool> cancel{false};

  std::vector<double> grab, scale, convert, encode, message, decode;
  CapturedFrame scaled;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  RowWorkerPool pool(1);
  std::vector<std::uint8_t> i420;
  std::unique_ptr<SoftwareH264Encoder> encoder;
  testing::H264TestDecoder decoder;
  for (int i = 0; i < frames; ++i) {
    Result<DeliveredFrame> delivered = error("");
    // Painting comes before the grab and outside its timer, so the grab figure leaves out the cost
    // of drawing.
    change_picture(i);
    grab.push_back(time_ms([&] { delivered = stream.value()->next_frame(cancel); }));
    if (!delivered) {
      std::fprintf(stderr, "steps not timed: %s\n", delivered.error().c_str());
      return;
    }
    const CapturedFrame& frame = delivered.value().frame;
    source_width = frame.width;
    source_height = frame.height;
    scale.push_back(time_ms([&] { scaled = downscale_bgra(frame.width, frame.height, frame.pixels, kSoftwareMaxWidth, kSoftwareMaxHeight); }));
    // Timed on its own for the printout only: the encoder below gets the BGRA pixels and converts
    // them again, so the I420 and encode figures must not be added up.
    convert.push_back(time_ms([&] { static_cast<void>(bgra_to_i420(scaled.width, scaled.height, scaled.pixels, pool, i420)); }));
    // Created at the first frame because the bitrate depends on the scaled size, and outside the
    // timers so that set-up is not counted. The forced intra frame gives the decoder a picture to
    // start from.
    if (!encoder) {
      encoder = std::move(create_openh264_encoder({encoder_bitrate(scaled.width, scaled.height),
                                                   encoder_thread_count(usable_processors())})
                              .value());
      encoder->force_intra_frame();
    }
    Result<SoftwareEncodedFrame> encoded = error("");
    encode.push_back(time_ms([&] { encoded = encoder->encode(scaled.width, scaled.height, scaled.pixels); }));
    // Such a frame keeps its grab, scale, convert and encode samples but adds none for message or
    // decode, so those medians can rest on fewer frames.
    if (!encoded || encoded.value().bytes.empty()) continue;
    std::string text;
    message.push_back(time_ms([&] { text = serialize_frame_message({encoded.value().keyframe, 0, encoded.value().bytes}); }));
    decode.push_back(time_ms([&] { static_cast<void>(decoder.decode(encoded.value().bytes)); }));
  }
  stream.value()->stop();
  std::printf("steps, median of %d frames of %ux%u scaled to %ux%u: grab %.2f ms, downscale %.2f ms, I420 %.2f ms, "
              "encode with I420 %.2f ms, message %.2f ms, decode %.2f ms\n",
              frames, source_width, source_height, scaled.width, scaled.height, median_ms(grab), median_ms(scale), median_ms(convert), median_ms(encode),
              median_ms(message), median_ms(decode));
  // The longest wait is one frame interval, for example 33.3 ms at 30 frames a second.
  std::printf("before these, a change waits for its grab only while the last grab is under %.1f ms old (%u frames a second)\n",
              1000.0 / live_capture_settings().frames_per_second, live_capture_settings().frames_per_second);
}

}  // namespace nuvik::bench
