// End-to-end latency under X: a helper window paints a frame counter 29 times a second,
// so that the paints drift across the phases of the 30 grabs a second instead of keeping
// the one phase they start with for the whole run;
// the real pipeline (XShm, slot, downscale, I420, OpenH264, base64, JSON) streams it to
// a channel that decodes each message with libavcodec and reads the counter back. Run
// for a 1280x720 window (encoded as it is) and for the whole 1920x1080 screen (scaled
// to 1280x720 first, as every capture larger than that on the software encoder), then
// the steps of one screen frame timed one by one.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "latency_stages.hpp"
#include "mf_encoder/create_encoder.hpp"
#include "screen_capture/capture_commands.hpp"
#include "screen_capture/x11_capture_facility.hpp"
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

// Paints counters into `window` for `seconds` while `source_id` is captured, and prints
// paint -> decoded for the painted frames that came through.
bool measure(const char* label, nuvik::testing::X11TestWindow& window, const std::string& source_id, int seconds) {
  std::mutex mutex;
  std::map<int, Clock::time_point> painted;
  std::map<int, Clock::time_point> first_seen;
  std::size_t messages = 0;
  int decoded_width = 0;
  int decoded_height = 0;
  nuvik::testing::H264TestDecoder decoder;
  nuvik::FrameSink sink = [&](std::string text) {
    const auto message = nlohmann::json::parse(text);
    // The end message of a source that went away carries no picture.
    if (!message.contains("d")) return true;
    const auto bytes = nuvik::testing::base64_decode(message["d"].get<std::string>());
    std::lock_guard lock(mutex);
    ++messages;
    for (const auto& picture : decoder.decode(bytes)) {
      decoded_width = picture.width;
      decoded_height = picture.height;
      first_seen.try_emplace(read_counter(picture), Clock::now());
    }
    return true;
  };

  window.paint_stripes(0);
  nuvik::CaptureState state;
  const nuvik::CaptureBackend x11{std::make_shared<nuvik::X11CaptureFacility>(), nuvik::create_encoder};
  auto started = nuvik::start_screen_capture(state, x11, source_id, sink);
  if (!started) {
    std::fprintf(stderr, "start failed: %s\n", started.error().c_str());
    return false;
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
    next += 34'483us;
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
  std::printf("%s, encoded as %dx%d, %d s\n", label, decoded_width, decoded_height, seconds);
  std::printf("frames painted: %zu, messages sent: %zu, painted frames seen: %zu\n", painted.size(), messages,
              latencies.size());
  std::printf("latency paint -> decoded: p50 %.1f ms, p95 %.1f ms\n", percentile(latencies, 0.5),
              percentile(latencies, 0.95));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  // Before any other Xlib call: the capture threads share Xlib with the painting windows.
  XInitThreads();
  // A bare X server resets when its last client leaves, refusing connections meanwhile;
  // this one keeps it up between the two runs.
  const std::unique_ptr<Display, int (*)(Display*)> session(XOpenDisplay(nullptr), XCloseDisplay);
  if (!session) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  {
    nuvik::testing::X11TestWindow window(1280, 720, "latency");
    if (!measure("window 1280x720", window, "window:" + std::to_string(window.id()), seconds)) return 1;
  }
  // The counter window covers the whole screen, so the monitor's frames show it.
  nuvik::X11CaptureFacility facility;
  auto sources = nuvik::list_capture_sources(facility);
  if (!sources || sources.value().empty() || sources.value().front().kind != "monitor") {
    std::fprintf(stderr, "no monitor to capture\n");
    return 1;
  }
  const std::string monitor = sources.value().front().id;
  nuvik::testing::X11TestWindow screen(1920, 1080, "latency screen", 0, 0);
  std::printf("\n");
  if (!measure("monitor 1920x1080", screen, monitor, seconds)) return 1;
  nuvik::bench::print_stage_times(monitor, 60, [&](int i) { screen.paint_stripes(static_cast<std::uint32_t>(1000 + i)); });
  return 0;
}
