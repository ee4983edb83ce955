/*
 * Runs the X11 capture against a real X server, with a window painted in two colours as its
 * subject. The fixture opens and paints the window or skips the test; a test then lists sources,
 * takes a thumbnail, or starts a stream whose messages a DecodingChannel turns back into pictures.
 * The brightness of the two halves tells which painting a picture shows, so tests wait for the
 * right halves after a repaint. The last test needs the opposite, a display that cannot be opened.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <vector>

#include "mf_encoder/create_encoder.hpp"
#include "screen_capture/capture_commands.hpp"
#include "screen_capture/thumbnail.hpp"
#include "screen_capture/x11_capture_facility.hpp"
#include "screen_capture/x11_change_watch.hpp"
#include "screen_capture/x11_connection.hpp"
#include "test_decoding.hpp"
#include "x11_test_window.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

struct X11Capture : ::testing::Test {
  testing::X11TestWindow window{320, 240, "Nuvik 捕获测试"};

  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the tests may take the window as
    // open.
    if (!window.open()) GTEST_SKIP() << "no X display";
    if (DefaultDepth(window.display(), DefaultScreen(window.display())) != 24) GTEST_SKIP() << "needs a 24-bit screen";
    // Colours are 0xRRGGBB, which is why the screen's depth was checked first: red fills the left
    // half and blue the right.
    window.paint_halves(0xFF0000, 0x0000FF);
  }
  [[nodiscard]] std::string window_source() const { return "window:" + std::to_string(window.id()); }
};

// The real capture with room for a busy machine: these checks are about the picture, and the
// 1.5 s deadline has checks of its own against stand-in sources.
Result<std::string> thumbnail_of(std::string_view source_id) {
  auto thumbnail = capture_thumbnail_blocking(std::make_shared<X11CaptureFacility>(), source_id, 10s);
  if (!thumbnail) return error(thumbnail.error());
  // Turns success without a picture into an error, so callers have one check to make and always
  // get a URL on success.
  if (!thumbnail.value()) return error("no picture");
  return *thumbnail.value();
}

CaptureBackend x11_backend() { return {std::make_shared<X11CaptureFacility>(), create_encoder}; }

Result<std::vector<CaptureSource>> x11_sources() {
  X11CaptureFacility facility;
  return list_capture_sources(facility);
}

// Collects the stream's messages and decodes them as they come. Its sink shares it, as
// the encode thread may still send after the capture was stopped.
struct DecodingChannel : std::enable_shared_from_this<DecodingChannel> {
  // Guards the messages, the pictures and the decoder, which the sink uses on the sending thread
  // while the test reads on its own.
  std::mutex mutex;
  std::vector<nlohmann::json> messages;
  std::vector<testing::DecodedPicture> pictures;
  testing::H264TestDecoder decoder;

  FrameSink sink() {
    // The lambda holds a shared pointer to the channel, so the channel must have been made by
    // make_shared; on a plain object shared_from_this would throw.
    return [self = shared_from_this()](std::string text) {
      std::lock_guard lock(self->mutex);
      auto message = nlohmann::json::parse(text);
      // Only messages with encoded data go to the decoder. The end message has none, so it adds a
      // message but no picture. Decoding happens under the lock and in arrival order, as the
      // decoder needs.
      if (message.contains("d")) {
        for (auto& picture : self->decoder.decode(testing::base64_decode(message["d"].get<std::string>()))) {
          self->pictures.push_back(std::move(picture));
        }
      }
      self->messages.push_back(std::move(message));
      return true;
    };
  }
  // The condition runs with the mutex held: it may read the fields directly and must not lock
  // again, or call anything that does. The lock is released before the sleep, so that the sink can
  // add messages in between.
  bool wait_until(const std::function<bool()>& condition, std::chrono::seconds limit = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard lock(mutex);
        if (condition()) return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
};

// Studio-swing luma of a pure colour, as the software path converts it.
constexpr int kRedLuma = 81;   // 0.2578125 * 255 + 16
constexpr int kBlueLuma = 40;  // 0.09765625 * 255 + 16
// With the BT.601 weight for green, 0.504 * 255 + 16 = 144.52, cut to 144.
constexpr int kGreenLuma = 144;

// Samples the middle row at a quarter and three quarters of the width, far from the edges and the
// seam: x = 80 and 240 in a picture 320 wide. The tolerance of 8 absorbs coding loss and still
// separates the colours, whose nearest values, 40 and 81, lie 41 apart.
bool shows_halves(const testing::DecodedPicture& picture, int left_luma, int right_luma) {
  const int row = picture.height / 2;
  return std::abs(picture.luma_at(picture.width / 4, row) - left_luma) <= 8 &&
         std::abs(picture.luma_at(picture.width * 3 / 4, row) - right_luma) <= 8;
}

TEST_F(X11Capture, ListsTheScreenAndTheTestWindow) {
  auto sources = x11_sources();
  ASSERT_TRUE(sources) << sources.error();
  const auto& list = sources.value();
  ASSERT_FALSE(list.empty());
  // The screen is expected ahead of the windows; its name and id are only checked by their
  // beginning, as the rest depends on the machine.
  EXPECT_EQ(list.front().kind, "monitor");
  EXPECT_EQ(list.front().id.rfind("display:", 0), 0u);
  EXPECT_EQ(list.front().name.rfind("整个屏幕 · ", 0), 0u);
  const auto found = std::find_if(list.begin(), list.end(), [&](const CaptureSource& s) { return s.id == window_source(); });
  ASSERT_NE(found, list.end());
  EXPECT_EQ(found->name, "窗口 · Nuvik 捕获测试");
  EXPECT_EQ(found->kind, "window");
}

TEST_F(X11Capture, ThumbnailsAre256WideJpegsOfTheSource) {
  auto window_thumbnail = thumbnail_of(window_source());
  ASSERT_TRUE(window_thumbnail) << window_thumbnail.error();
  const auto jpeg = testing::decode_jpeg_data_url(window_thumbnail.value());
  EXPECT_EQ(jpeg.width, 256);
  // 240 * 256 / 320 = 192, the window's shape kept.
  EXPECT_EQ(jpeg.height, 192);
  ASSERT_FALSE(jpeg.rgb.empty());
  // Byte offset of row 96, the middle of 192. Columns 64 and 192 lie in the centres of the two
  // halves; the first byte of a pixel is red, and + 2 reaches its blue.
  const std::size_t middle_row = std::size_t{96} * 256 * 3;
  EXPECT_GT(jpeg.rgb[middle_row + 64 * 3], 200);          // red on the left
  EXPECT_GT(jpeg.rgb[middle_row + 192 * 3 + 2], 200);     // blue on the right

  auto sources = x11_sources();
  ASSERT_TRUE(sources);
  auto screen_thumbnail = thumbnail_of(sources.value().front().id);
  ASSERT_TRUE(screen_thumbnail) << screen_thumbnail.error();
  EXPECT_EQ(testing::decode_jpeg_data_url(screen_thumbnail.value()).width, 256);

  auto gone = thumbnail_of("window:1");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error(), "找不到该来源");
}

TEST_F(X11Capture, StreamsFramesThatDecodeToThePaintedWindow) {
  CaptureState state;
  auto shared_channel = std::make_shared<DecodingChannel>();
  DecodingChannel& channel = *shared_channel;
  ASSERT_TRUE(start_screen_capture(state, x11_backend(), window_source(), channel.sink()));
  ASSERT_TRUE(channel.wait_until([&] { return !channel.pictures.empty(); }));
  {
    std::lock_guard lock(channel.mutex);
    // The first message has to be a key frame, as a decoder cannot start on a picture that refers
    // to earlier ones.
    EXPECT_EQ(channel.messages.front()["k"], true);
    const auto& first = channel.pictures.front();
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 240);
    EXPECT_TRUE(shows_halves(first, kRedLuma, kBlueLuma))
        << first.luma_at(80, 120) << " " << first.luma_at(240, 120);
  }
  // Both halves get a new colour, so a picture of the old painting cannot pass the check on either
  // side.
  window.paint_halves(0x00FF00, 0xFF0000);
  // Pictures of the old painting may still arrive after the repaint, so this looks at the newest
  // one until it fits. back() has an element since the first wait.
  EXPECT_TRUE(channel.wait_until([&] { return shows_halves(channel.pictures.back(), kGreenLuma, kRedLuma); }));
  stop_screen_capture(state);
}

// A frame is written into the memory of an earlier one when it is given back.
TEST_F(X11Capture, AFrameIsWrittenIntoMemoryGivenBack) {
  X11CaptureFacility facility;
  auto targets = facility.enumerate();
  ASSERT_TRUE(targets) << targets.error();
  // The facility is used without the command layer here, so the window is found by its native
  // handle and not by a source id.
  const auto target = std::find_if(targets.value().begin(), targets.value().end(),
                                   [&](const CaptureTarget& t) { return t.native_handle == window.id(); });
  ASSERT_NE(target, targets.value().end());
  auto stream = facility.build_stream(*target, {30, false});
  ASSERT_TRUE(stream) << stream.error();
  stream.value()->start();
  const std::atomic<bool> cancel{false};
  auto first = stream.value()->next_frame(cancel);
  ASSERT_TRUE(first) << first.error();
  std::vector<std::uint8_t> memory = std::move(first.value().frame.pixels);
  // The address is noted before the memory is given back. Moving a vector keeps its buffer, so the
  // same address in the second frame proves that the memory was used again.
  const std::uint8_t* given = memory.data();
  stream.value()->reuse(std::move(memory));
  // Gives the stream something new to grab, as a still window need not yield another frame.
  window.paint_halves(0x00FF00, 0xFF0000);
  auto second = stream.value()->next_frame(cancel);
  ASSERT_TRUE(second) << second.error();
  EXPECT_EQ(second.value().frame.pixels.data(), given);
  EXPECT_EQ(second.value().frame.pixels.size(), std::size_t{320} * 240 * 4);
  stream.value()->stop();
}

// The page writes a still picture into the shared track only now and then, so a change must
// never come marked still.
TEST_F(X11Capture, RefreshesOfAStillWindowAreMarkedStillAndTheFirstPictureOfAChangeIsNot) {
  CaptureState state;
  auto shared_channel = std::make_shared<DecodingChannel>();
  DecodingChannel& channel = *shared_channel;
  ASSERT_TRUE(start_screen_capture(state, x11_backend(), window_source(), channel.sink()));
  // Three messages without any repaint: the first picture and two refreshes of it.
  ASSERT_TRUE(channel.wait_until([&] { return channel.messages.size() >= 3; }));
  std::size_t before_change = 0;
  {
    std::lock_guard lock(channel.mutex);
    EXPECT_FALSE(channel.messages[0].contains("s"));
    EXPECT_EQ(channel.messages[1]["s"], true);
    EXPECT_EQ(channel.messages[2]["s"], true);
    before_change = channel.messages.size();
  }
  window.paint_halves(0x00FF00, 0xFF0000);
  ASSERT_TRUE(channel.wait_until([&] { return shows_halves(channel.pictures.back(), kGreenLuma, kRedLuma); }));
  // Called before the mutex is taken: the sink needs that mutex, so stopping while holding it
  // could leave both sides waiting.
  stop_screen_capture(state);
  std::lock_guard lock(channel.mutex);
  // One picture for each message, so an index into one list is valid in the other.
  ASSERT_EQ(channel.pictures.size(), channel.messages.size());
  // Starts at the first message that arrived after the earlier count. The search ends inside the
  // list, because the wait above has already seen a picture with the new halves.
  std::size_t first_changed = before_change;
  while (!shows_halves(channel.pictures[first_changed], kGreenLuma, kRedLuma)) ++first_changed;
  EXPECT_FALSE(channel.messages[first_changed].contains("s")) << "message " << first_changed;
}

// The live capture grabs only when this says so: after the first frame a still window is
// never grabbed again, and a change of any kind that shows in the frames is.
TEST_F(X11Capture, TheChangeWatchReportsOnlyWhatChangesTheFrames) {
  // `act` runs on a watched window whose watch has just been rearmed and reported nothing, so the
  // answer that follows comes from `act` alone.
  struct Case {
    const char* what;
    bool follow_cursor;
    std::function<void(testing::X11TestWindow&)> act;
    bool changed;
  };
  const auto warp_pointer = [](testing::X11TestWindow& w, int x) {
    // With no source window and the root as destination, the position is absolute on the screen.
    // The cases use 200 and 300, so the second warp is a real move too. XSync returns once the
    // server has handled the request, so the watch is not asked too early.
    XWarpPointer(w.display(), None, DefaultRootWindow(w.display()), 0, 0, 0, 0, x, 100);
    XSync(w.display(), False);
  };
  const std::vector<Case> cases = {
      {"nothing happens", true, [](testing::X11TestWindow&) {}, false},
      {"the window is repainted", false, [](testing::X11TestWindow& w) { w.paint_halves(0x00FF00, 0xFF0000); }, true},
      {"the pointer moves, drawn into the frames", true, [&](testing::X11TestWindow& w) { warp_pointer(w, 200); }, true},
      {"the pointer moves, not drawn", false, [&](testing::X11TestWindow& w) { warp_pointer(w, 300); }, false},
      {"the window closes", false, [](testing::X11TestWindow& w) { w.destroy(); }, true},
  };
  // Each case gets its own window, connection and watch, since the last one destroys its window
  // and a leftover change would spoil the next answer.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::X11TestWindow watched{160, 120, "Nuvik 变化测试"};
    ASSERT_TRUE(watched.open());
    watched.paint_halves(0xFF0000, 0x0000FF);
    auto display = x11::open_display();
    ASSERT_TRUE(display);
    // The watch works on a borrowed connection. Being declared after `display`, it is destroyed
    // before the connection closes.
    x11::ChangeWatch watch(display.value().get(), watched.id(), c.follow_cursor);
    ASSERT_TRUE(watch.tracks_damage());
    EXPECT_TRUE(watch.changed()) << "the first frame is always due";
    watch.rearm();
    EXPECT_FALSE(watch.changed());
    c.act(watched);
    EXPECT_EQ(watch.changed(), c.changed);
    // Holds for the closed window as well: its end is reported as a change once, and not again
    // after the rearm.
    watch.rearm();
    EXPECT_FALSE(watch.changed()) << "each change is reported once";
  }
}

TEST_F(X11Capture, ClosingTheCapturedWindowEndsTheStreamWithTheEndMessage) {
  CaptureState state;
  auto shared_channel = std::make_shared<DecodingChannel>();
  DecodingChannel& channel = *shared_channel;
  ASSERT_TRUE(start_screen_capture(state, x11_backend(), window_source(), channel.sink()));
  // A still window sends one frame; a change sends the next.
  ASSERT_TRUE(channel.wait_until([&] { return !channel.messages.empty(); }));
  window.paint_halves(0x00FF00, 0xFF0000);
  ASSERT_TRUE(channel.wait_until([&] { return channel.messages.size() >= 2; }));
  window.destroy();
  const nlohmann::json end = {{"end", true}};
  // The end must be the newest message, not merely present.
  ASSERT_TRUE(channel.wait_until([&] { return channel.messages.back() == end; }));
  std::size_t after_end = 0;
  {
    std::lock_guard lock(channel.mutex);
    after_end = channel.messages.size();
  }
  // Sleeps without the lock, so that a sender could still add a message if there were one; the
  // count taken before would then differ.
  std::this_thread::sleep_for(500ms);
  {
    std::lock_guard lock(channel.mutex);
    EXPECT_EQ(channel.messages.size(), after_end) << "nothing follows the end";
  }
  // The source is gone for new starts too.
  auto other = std::make_shared<DecodingChannel>();
  // The refusal comes from the start call itself, so `other` never has to be read.
  auto restarted = start_screen_capture(state, x11_backend(), window_source(), other->sink());
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error(), "找不到该捕获来源（可能已关闭）");
  stop_screen_capture(state);
}

// A session without an X display (Wayland only, say): the page falls back to the web view's
// own display capture when it reads exactly this refusal.
TEST(X11CaptureSupport, WithoutAnXDisplayListingAndStartingSayTheSystemCannotCapture) {
  // Points Xlib at a display that cannot be opened. The variable stays changed for the rest of the
  // process, so tests that need the real display have to run before this one.
  ASSERT_EQ(setenv("DISPLAY", ":65000", 1), 0);
  auto listed = x11_sources();
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), "此系统不支持原生屏幕捕获");
  CaptureState state;
  // Starting refuses with the same text as listing: the missing display is reported before the
  // source id matters.
  auto started = start_screen_capture(state, x11_backend(), "display:1", [](std::string) { return true; });
  ASSERT_FALSE(started);
  EXPECT_EQ(started.error(), "此系统不支持原生屏幕捕获");
}

}  // namespace
}  // namespace nuvik
