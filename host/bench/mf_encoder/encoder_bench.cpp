// OpenH264 with the software encoder's settings against libx264 (ultrafast, zerolatency)
// through libavcodec, on the same screen-like clip at the same target bitrate.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>

#include <map>

#include "mf_encoder/i420.hpp"
#include "mf_encoder/openh264_encoder.hpp"
#include "mf_encoder/usable_processors.hpp"
#include "screen_capture/encode_thread.hpp"
#include "screen_clip.hpp"

namespace nuvik {
namespace {

// Both benchmarks index the clip with count % kClipFrames, so iteration 90 meets frame 0 again and
// the picture jumps back to the start of its scroll.
constexpr std::uint32_t kClipFrames = 90;

// Builds the frames for a size on the first call and hands out the stored ones afterwards, so both
// encoders meet identical pictures. Adding another size does not move existing map nodes, which
// keeps earlier references valid. The clips stay in memory until the program ends: 90 frames of
// 1920 * 1080 * 4 bytes come to about 746 MB.
const std::vector<std::vector<std::uint8_t>>& clip(std::uint32_t width, std::uint32_t height) {
  static std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<std::vector<std::uint8_t>>> clips;
  auto& frames = clips[{width, height}];
  if (frames.empty()) {
    for (std::uint32_t i = 0; i < kClipFrames; ++i) frames.push_back(bench::screen_like_frame(width, height, i));
  }
  return frames;
}

// Frames per second of encoding, and the bitrate the output would have at 30 fps.
void report(benchmark::State& state, std::uint64_t frames, std::uint64_t bytes, std::uint32_t target) {
  state.SetItemsProcessed(static_cast<std::int64_t>(frames));
  const double seconds_of_video = static_cast<double>(frames) / 30.0;
  // Bytes become bits, then kilobits per second of video: 750,000 bytes over 90 frames are
  // 6,000,000 bits in 3 seconds, which gives 2000.
  state.counters["kbps_at_30fps"] = static_cast<double>(bytes) * 8 / seconds_of_video / 1000;
  state.counters["target_kbps"] = target / 1000.0;
}

void BM_openh264(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  const auto& frames = clip(width, height);
  const std::uint32_t bitrate = encoder_bitrate(width, height);
  auto encoder = create_openh264_encoder({bitrate, encoder_thread_count(usable_processors())});
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    // A count of zero passes too, so the stream opens with an intra frame; gop_size in the libx264
    // run uses the same interval.
    if (count % kIntraFrameInterval == 0) encoder.value()->force_intra_frame();
    auto out = encoder.value()->encode(width, height, frames[count % kClipFrames]);
    bytes += out.value().bytes.size();
    ++count;
  }
  report(state, count, bytes, bitrate);
}
// Wall time is used because the default CPU time covers the benchmark's own thread and would miss
// work done on encoder threads.
BENCHMARK(BM_openh264)->Args({1600, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_libx264_ultrafast_zerolatency(benchmark::State& state) {
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  const auto& frames = clip(width, height);
  const std::uint32_t bitrate = encoder_bitrate(width, height);
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (codec == nullptr) {
    state.SkipWithError("libavcodec has no libx264");
    return;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->width = static_cast<int>(width);
  context->height = static_cast<int>(height);
  context->pix_fmt = AV_PIX_FMT_YUV420P;
  context->time_base = {1, 30};
  context->framerate = {30, 1};
  context->bit_rate = bitrate;
  context->gop_size = static_cast<int>(kIntraFrameInterval);
  context->thread_count = encoder_thread_count(usable_processors());
  // The private options must be set before avcodec_open2, which sets the encoder up from them.
  av_opt_set(context->priv_data, "preset", "ultrafast", 0);
  av_opt_set(context->priv_data, "tune", "zerolatency", 0);
  avcodec_open2(context, codec, nullptr);
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = context->width;
  frame->height = context->height;
  AVPacket* packet = av_packet_alloc();
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
  RowWorkerPool pool(1);
  std::vector<std::uint8_t> i420;
  for (auto _ : state) {
    // Converting inside the timed loop keeps the comparison even, because the OpenH264 encoder is
    // handed BGRA and its time includes the conversion.
    if (!bgra_to_i420(width, height, frames[count % kClipFrames], pool, i420)) state.SkipWithError("frame refused");
    // The frame borrows the planes of i420, so the pointers are set after each conversion, which
    // may have resized the buffer. At 1600x900, U starts at byte 1,440,000 and V at 1,800,000.
    frame->data[0] = i420.data();
    frame->data[1] = i420.data() + std::size_t{width} * height;
    frame->data[2] = frame->data[1] + std::size_t{width} * height / 4;
    frame->linesize[0] = static_cast<int>(width);
    frame->linesize[1] = frame->linesize[2] = static_cast<int>(width / 2);
    frame->pts = static_cast<std::int64_t>(count);
    avcodec_send_frame(context, frame);
    // A frame may yield no packet or several, so this drains until the codec has none ready.
    while (avcodec_receive_packet(context, packet) == 0) {
      bytes += static_cast<std::uint64_t>(packet->size);
      av_packet_unref(packet);
    }
    ++count;
  }
  report(state, count, bytes, bitrate);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&context);
}
BENCHMARK(BM_libx264_ultrafast_zerolatency)->Args({1600, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace nuvik
