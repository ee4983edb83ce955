// End-to-end latency under X: a helper window paints a frame counter 30 times a second;
// the real pipeline (XShm, slot, downscale, I420, OpenH264, base64, JSON) streams it to
// a channel that decodes each message with libavcodec and reads the counter back.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "screen_capture/capture_commands.hpp"
#include "test_decoding.hpp"
#include "x11_test_window.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int read_counter(const nuvik::testing::DecodedPicture& picture) {
  const int stripe = picture.width / 16;
  int value = 0;
  for (int bit = 0; bit < 16; ++bit) value = (value << 1) | (picture.luma_at(bit * stripe + stripe / 2, picture.height / 2) > 128);
  return value;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  nuvik::testing::X11TestWindow window(1280, 720, "latency");
  if (!window.open()) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  std::mutex mutex;
  std::map<int, Clock::time_point> painted;
  std::map<int, Clock::time_point> first_seen;
  std::size_t messages = 0;
  nuvik::testing::H264TestDecoder decoder;
  nuvik::FrameSink sink = [&](std::string text) {
    const auto message = nlohmann::json::parse(text);
    const auto bytes = nuvik::testing::base64_decode(message["d"].get<std::string>());
    std::lock_guard lock(mutex);
    ++messages;
    for (const auto& picture : decoder.decode(bytes)) first_seen.try_emplace(read_counter(picture), Clock::now());
    return true;
  };

  window.paint_stripes(0);
  nuvik::CaptureState state;
  auto started = nuvik::start_screen_capture(state, "window:" + std::to_string(window.id()), sink);
  if (!started) {
    std::fprintf(stderr, "start failed: %s\n", started.error().c_str());
    return 1;
  }
  std::this_thread::sleep_for(1s);  // past the encoder fallback and the first key frame
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  auto next = Clock::now();
  for (int counter = 1; Clock::now() < end; ++counter) {
    window.paint_stripes(static_cast<std::uint32_t>(counter));
    {
      std::lock_guard lock(mutex);
      painted[counter] = Clock::now();
    }
    next += 33'333us;
    std::this_thread::sleep_until(next);
  }
  std::this_thread::sleep_for(500ms);
  nuvik::stop_screen_capture(state);
  std::this_thread::sleep_for(400ms);

  std::lock_guard lock(mutex);
  std::vector<double> latencies;
  for (const auto& [counter, seen] : first_seen) {
    const auto paint = painted.find(counter);
    if (paint != painted.end()) latencies.push_back(std::chrono::duration<double, std::milli>(seen - paint->second).count());
  }
  std::printf("window 1280x720 (encoded as is: under 1600 wide), %d s\n", seconds);
  std::printf("frames painted: %zu, messages sent: %zu, painted frames seen: %zu\n", painted.size(), messages,
              latencies.size());
  std::printf("latency paint -> decoded: p50 %.1f ms, p95 %.1f ms\n", percentile(latencies, 0.5),
              percentile(latencies, 0.95));
  return 0;
}
