/*
 * Runs the cast capture stream against a test daemon and a test source, from connection to
 * delivered pixels. Each test makes a source, builds a stream on its node through cast_of(), and
 * reads with frame_where() until a frame fits or the stream fails. The tests check pixel
 * conversion, size changes, the still flag, and the ways a cast can end. All reads share the
 * watchdog's cancel flag, so a test that expects an end also checks that the flag is unset:
 * otherwise the timeout itself would pass for the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>

#include "pipewire_test_daemon.hpp"
#include "pipewire_test_source.hpp"
#include "screen_capture/pipewire_capture_stream.hpp"

namespace nuvik::pipewire {
namespace {

using namespace std::chrono_literals;
using testing::SourcePicture;

// Cancels the reads of a test that would otherwise wait for ever on a frame that never comes,
// so that it fails with the stream's own cancellation instead of hanging.
class Watchdog {
 public:
  Watchdog()
      : thread_([this](const std::stop_token& stop) {
          std::mutex mutex;
          std::condition_variable_any woken;
          std::unique_lock lock(mutex);
          // The predicate is constantly false, so the wait ends on a stop request or after 30 s,
          // and only the second cancels the reads.
          woken.wait_for(lock, stop, 30s, [] { return false; });
          if (!stop.stop_requested()) cancel.store(true);
        }) {}
  // Declared before the thread, so it exists when the thread starts and outlives it.
  std::atomic<bool> cancel{false};

 private:
  // Its destructor requests the stop and joins, so a finished test doesn't wait out the 30 s.
  std::jthread thread_;
};

// The test keeps its own shares of what it gave the stream: setting closed plays the end of the
// session, and session shows by its owners how long the stream holds on to it.
struct Cast {
  std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<int> session = std::make_shared<int>(0);
  std::unique_ptr<CaptureStream> stream;
};

class PipeWireCast : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running.
    if (!daemon.running()) FAIL() << "no PipeWire daemon: " << daemon.failure();
  }

  // A started cast stream of the source's node, on a connection of its own.
  Cast cast_of(testing::TestCastSource& source) {
    const std::uint32_t node = source.wait_for_node();
    EXPECT_NE(node, 0u) << "the source's stream failed";
    Cast cast;
    // The checks here are EXPECT, since ASSERT can't be used in a function that returns a value. A
    // failed build leaves the stream null, which the callers assert on.
    auto built = build_cast_stream({daemon.connect(), node, cast.closed, cast.session}, {30, true});
    EXPECT_TRUE(built.ok()) << (built.ok() ? "" : built.error());
    if (built.ok()) {
      cast.stream = std::move(built).value();
      cast.stream->start();
    }
    return cast;
  }

  // The first frame the stream delivers that `wanted` accepts.
  Result<DeliveredFrame> frame_where(CaptureStream& stream, const std::function<bool(const CapturedFrame&)>& wanted) {
    while (true) {
      // Frames that don't fit are dropped. A failed read is returned as it is, so a predicate that
      // is never true reads on to the stream's end.
      auto delivered = stream.next_frame(watchdog.cancel);
      if (!delivered || wanted(delivered.value().frame)) return delivered;
    }
  }

  testing::PipeWireTestDaemon daemon;
  Watchdog watchdog;
};

bool changed(const CapturedFrame& frame) { return !frame.still; }

// Every pixel of `frame` is `bgra`, in packed rows.
::testing::AssertionResult shows(const CapturedFrame& frame, std::uint32_t width, std::uint32_t height,
                                 std::array<std::uint8_t, 4> bgra) {
  if (frame.width != width || frame.height != height) {
    return ::testing::AssertionFailure() << "size " << frame.width << "x" << frame.height;
  }
  // Catches padding left at the row ends: 64x48 must be exactly 64 * 4 * 48 = 12288 bytes. It also
  // keeps the four-byte steps below inside the buffer.
  if (frame.pixels.size() != std::size_t{width} * 4 * height) {
    return ::testing::AssertionFailure() << "rows of " << frame.pixels.size() / height << " bytes";
  }
  for (std::size_t at = 0; at < frame.pixels.size(); at += 4) {
    if (!std::equal(bgra.begin(), bgra.end(), frame.pixels.begin() + static_cast<long>(at))) {
      return ::testing::AssertionFailure() << "wrong pixel at byte " << at << ": " << int{frame.pixels[at]} << ","
                                           << int{frame.pixels[at + 1]} << "," << int{frame.pixels[at + 2]} << ","
                                           << int{frame.pixels[at + 3]};
    }
  }
  return ::testing::AssertionSuccess();
}

struct Layout {
  const char* name;
  std::uint32_t format;
  std::array<std::uint8_t, 4> memory;  // the source's bytes of a pixel
  std::array<std::uint8_t, 4> bgra;    // what the frame holds
};

// GoogleTest finds this by argument lookup and prints the layout's name instead of its raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

class PipeWireCastLayouts : public PipeWireCast, public ::testing::WithParamInterface<Layout> {};

TEST_P(PipeWireCastLayouts, DeliversTheSourcesPictureInBgra) {
  const Layout& layout = GetParam();
  testing::TestCastSource source(daemon.connect(), {layout.format, 64, 48, layout.memory, 36, 200});
  Cast cast = cast_of(source);
  ASSERT_TRUE(cast.stream);
  source.produce(true);
  auto delivered = frame_where(*cast.stream, changed);
  ASSERT_TRUE(delivered.ok()) << delivered.error();
  EXPECT_EQ(delivered.value().format, FramePixelFormat::bgra8);
  EXPECT_TRUE(shows(delivered.value().frame, 64, 48, layout.bgra));
}

// Formats with an unused fourth byte must come out opaque, whatever that byte held: RGBx {90, 60,
// 30, 7} becomes {30, 60, 90, 255}. Formats with alpha keep it, here 128.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PipeWireCastLayouts,
    ::testing::Values(Layout{"BGRx", SPA_VIDEO_FORMAT_BGRx, {30, 60, 90, 0}, {30, 60, 90, 255}},
                      Layout{"BGRA", SPA_VIDEO_FORMAT_BGRA, {30, 60, 90, 128}, {30, 60, 90, 128}},
                      Layout{"RGBx", SPA_VIDEO_FORMAT_RGBx, {90, 60, 30, 7}, {30, 60, 90, 255}},
                      Layout{"RGBA", SPA_VIDEO_FORMAT_RGBA, {90, 60, 30, 128}, {30, 60, 90, 128}}),
    [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

TEST_F(PipeWireCast, FollowsASizeChangeAndRepeatsTheLastPictureWhileTheSourceIsStill) {
  // The width grows while the height shrinks, and the frame goes from 12288 to 15360 bytes, so
  // neither an old row length nor an old buffer size would pass.
  const SourcePicture first{SPA_VIDEO_FORMAT_BGRx, 64, 48, {10, 20, 30, 0}, 16, 64};
  const SourcePicture second{SPA_VIDEO_FORMAT_BGRx, 96, 40, {200, 100, 50, 0}, 0, 0};
  testing::TestCastSource source(daemon.connect(), first);
  Cast cast = cast_of(source);
  ASSERT_TRUE(cast.stream);
  source.produce(true);
  auto before = frame_where(*cast.stream, changed);
  ASSERT_TRUE(before.ok()) << before.error();
  EXPECT_TRUE(shows(before.value().frame, 64, 48, {10, 20, 30, 255}));

  source.show(second);
  // The width is checked too, as frames of the first picture may still arrive after the switch.
  auto after = frame_where(*cast.stream, [](const CapturedFrame& frame) { return frame.width == 96 && !frame.still; });
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_TRUE(shows(after.value().frame, 96, 40, {200, 100, 50, 255}));

  source.produce(false);
  auto still = frame_where(*cast.stream, [](const CapturedFrame& frame) { return frame.still; });
  ASSERT_TRUE(still.ok()) << still.error();
  EXPECT_TRUE(shows(still.value().frame, 96, 40, {200, 100, 50, 255}));
  // Still pictures keep coming, written into the memory given back, and show the last picture.
  cast.stream->reuse(std::move(still.value().frame.pixels));
  auto again = frame_where(*cast.stream, [](const CapturedFrame& frame) { return frame.still; });
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_TRUE(shows(again.value().frame, 96, 40, {200, 100, 50, 255}));
}

// The source sends its picture every 10 ms, as a compositor redraws an output: only a new
// picture is a change, the same one sent again comes out as the still refreshes.
TEST_F(PipeWireCast, HandsOutAPictureSentAgainAsStillUntilAnotherComes) {
  const SourcePicture grey{SPA_VIDEO_FORMAT_BGRx, 64, 48, {90, 90, 90, 0}, 0, 0};
  testing::TestCastSource source(daemon.connect(), grey);
  Cast cast = cast_of(source);
  ASSERT_TRUE(cast.stream);
  source.produce(true);
  ASSERT_TRUE(frame_where(*cast.stream, changed).ok());
  for (int repeat = 0; repeat < 3; ++repeat) {
    // Read directly rather than through frame_where(), which would skip a repeat wrongly marked as
    // a change instead of failing on it.
    auto again = cast.stream->next_frame(watchdog.cancel);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_TRUE(again.value().frame.still) << "repeat " << repeat;
    EXPECT_TRUE(shows(again.value().frame, 64, 48, {90, 90, 90, 255}));
  }

  // Size and format stay the same, so the pixels alone tell this picture from the last.
  source.show({SPA_VIDEO_FORMAT_BGRx, 64, 48, {10, 200, 30, 0}, 0, 0});
  auto next = frame_where(*cast.stream, changed);
  ASSERT_TRUE(next.ok()) << next.error();
  EXPECT_TRUE(shows(next.value().frame, 64, 48, {10, 200, 30, 255}));
}

TEST_F(PipeWireCast, EndsWhenTheSourceNodeGoesAway) {
  testing::TestCastSource source(daemon.connect(), {SPA_VIDEO_FORMAT_BGRx, 32, 32, {1, 2, 3, 0}, 0, 0});
  Cast cast = cast_of(source);
  ASSERT_TRUE(cast.stream);
  source.produce(true);
  ASSERT_TRUE(frame_where(*cast.stream, changed).ok());

  source.destroy_node();
  // Accepts no frame, so this returns only once a read fails.
  auto ended = frame_where(*cast.stream, [](const CapturedFrame&) { return false; });
  ASSERT_FALSE(ended.ok());
  EXPECT_FALSE(watchdog.cancel.load()) << "the stream went on after its node had gone";
}

TEST_F(PipeWireCast, EndsWhenTheSessionIsClosedAndLetsItGoWhenDestroyed) {
  testing::TestCastSource source(daemon.connect(), {SPA_VIDEO_FORMAT_BGRx, 32, 32, {1, 2, 3, 0}, 0, 0});
  Cast cast = cast_of(source);
  ASSERT_TRUE(cast.stream);
  source.produce(true);
  ASSERT_TRUE(frame_where(*cast.stream, changed).ok());

  cast.closed->store(true);
  // A single read must fail, without first handing out another frame.
  EXPECT_FALSE(cast.stream->next_frame(watchdog.cancel).ok());
  cast.stream->stop();
  // Watches the session without owning it. Once the test's share is dropped, the stream's is what
  // keeps it alive, even after stop(), until the stream is destroyed.
  const std::weak_ptr<int> session = cast.session;
  cast.session.reset();
  EXPECT_FALSE(session.expired()) << "the session went before the stream";
  cast.stream.reset();
  EXPECT_TRUE(session.expired());
}

TEST_F(PipeWireCast, EndsWhenTheConnectionDrops) {
  testing::TestCastSource source(daemon.connect(), {SPA_VIDEO_FORMAT_BGRx, 32, 32, {1, 2, 3, 0}, 0, 0});
  Cast cast = cast_of(source);
  ASSERT_TRUE(cast.stream);
  source.produce(true);
  ASSERT_TRUE(frame_where(*cast.stream, changed).ok());

  // The source and the stream lose their daemon together, with both objects still alive in the
  // test.
  daemon.stop();
  auto ended = frame_where(*cast.stream, [](const CapturedFrame&) { return false; });
  ASSERT_FALSE(ended.ok());
  EXPECT_FALSE(watchdog.cancel.load()) << "the stream went on after its connection had dropped";
}

TEST_F(PipeWireCast, EndsAtOnceForANodeThatDoesNotExist) {
  Cast cast;
  // Building succeeds even though no source was made for this id; the failure shows at the first
  // read.
  auto built = build_cast_stream({daemon.connect(), 4242, cast.closed, cast.session}, {30, true});
  ASSERT_TRUE(built.ok()) << built.error();
  built.value()->start();
  EXPECT_FALSE(built.value()->next_frame(watchdog.cancel).ok());
  // The failure has to come from the stream, not from the watchdog running out.
  EXPECT_FALSE(watchdog.cancel.load());
}

}  // namespace
}  // namespace nuvik::pipewire
