/*
 * Runs the encode thread against fake encoders and a fake page channel, and checks which messages
 * reach the page, which encoders are built, and how the thread ends. Frames go into the
 * latest-frame slot, are scaled, encoded and sent as JSON text through the sink; the encoder log
 * records the builds and calls for comparison afterwards. The stop flag is shared by the capture
 * and encode threads, so a failed send ends both, while a closed slot leads to an end message.
 * Tests join the threads before reading the messages without the channel's lock.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <thread>

#include "capture_fakes.hpp"
#include "encoder_fakes.hpp"
#include "mf_encoder/usable_processors.hpp"
#include "screen_capture/capture_thread.hpp"
#include "screen_capture/encode_thread.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;
using testing::EncoderLog;

// The page's channel: keeps every message; refuses from message `fail_at` on.
struct FakeChannel {
  // The sink runs on the encode thread while the test thread polls count().
  std::mutex mutex;
  std::vector<nlohmann::json> messages;
  std::size_t fail_at = SIZE_MAX;

  FrameSink sink() {
    // The returned function holds a bare pointer to this channel, so the channel must outlive the
    // thread that sends; the tests declare it before the run.
    return [this](std::string text) {
      std::lock_guard lock(mutex);
      if (messages.size() >= fail_at) return false;
      messages.push_back(nlohmann::json::parse(text));
      return true;
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return messages.size();
  }
};

// Runs the encode thread on its own slot, feeding a frame of `frame_for(i)` every 2 ms
// until `done` says so, then stops it and waits for it.
struct EncodeRun {
  // These members are initialized in the order they are declared, and the thread starts in the
  // constructor with copies of both pointers. Moving `thread` above them would hand it pointers
  // not yet set.
  std::shared_ptr<LatestFrameSlot> slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  // Must be joined before the run is destroyed, through finish() or directly, because destroying a
  // joinable std::thread ends the process.
  std::thread thread;

  EncodeRun(FakeChannel& channel, EncoderFactory factory)
      : thread(encode_thread, slot, stop, channel.sink(), std::move(factory)) {}

  // Feeds until `done` is true or the thread has set the flag; false on timeout.
  bool feed(const std::function<CapturedFrame(std::size_t)>& frame_for, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (std::size_t i = 0; !done(); ++i) {
      // Asks once more before giving up, as the goal may have been reached between the loop's
      // check and the flag or deadline.
      if (stop->load() || std::chrono::steady_clock::now() > deadline) return done();
      slot->store(frame_for(i));
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  void finish() {
    // The flag is set before the signal, so a thread woken by it finds the stop; in the other
    // order it could go back to waiting for another round.
    stop->store(true);
    slot->signal();
    thread.join();
  }
};

TEST(EncodeThread, BitrateIsHeldWithinItsBoundsAndComputedIn64Bits) {
  struct Case {
    std::uint32_t width, height, bitrate;
  };
  // The middle range works out at 3.6 bits per pixel: 1920 * 1080 = 2,073,600 pixels give
  // 7,464,960. Below 2,000,000 and above 30,000,000 the bounds apply. For 4096 x 2913, pixels
  // times 360 is 4,295,393,280, just over 2^32, so a product taken that way in 32 bits would wrap
  // to a small number and end at the lower bound.
  const Case cases[] = {
      {1920, 1080, 7'464'960}, {640, 360, 2'000'000}, {4096, 2304, 30'000'000}, {1600, 900, 5'184'000},
      {1366, 768, 3'776'716},  {2, 2, 2'000'000},     {4096, 2913, 30'000'000}, {4096, 4096, 30'000'000},
  };
  for (const Case& c : cases) EXPECT_EQ(encoder_bitrate(c.width, c.height), c.bitrate) << c.width << "x" << c.height;
}

TEST(EncodeThread, EncoderThreadCountFollowsTheProcessors) {
  // Zero processors gets its own answer of 4 rather than the minimum of 2; other counts are held
  // between 2 and 8.
  EXPECT_EQ(encoder_thread_count(0), 4);
  EXPECT_EQ(encoder_thread_count(1), 2);
  EXPECT_EQ(encoder_thread_count(6), 6);
  EXPECT_EQ(encoder_thread_count(64), 8);
}

TEST(EncodeThread, WithoutHardwareTheFirstFrameIsDroppedAndFramesShrinkToTheSentSize) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  EncodeRun run(channel, testing::fake_encoder_factory(log));
  ASSERT_TRUE(run.feed([](std::size_t) { return testing::solid_frame(1920, 1080); },
                       [&] { return channel.count() >= 3; }));
  run.finish();

  std::lock_guard lock(log->mutex);
  // The first build is for the captured size and its encoder is given up, the second for the size
  // that is sent. Its bitrate follows the smaller picture: 1280 * 720 * 3.6 = 3,317,760.
  ASSERT_EQ(log->builds.size(), 2u);
  EXPECT_EQ(log->builds[0].width, 1920u);
  EXPECT_EQ(log->builds[0].bitrate, 7'464'960u);
  EXPECT_EQ(log->builds[1].width, 1280u);
  EXPECT_EQ(log->builds[1].height, 720u);
  EXPECT_EQ(log->builds[1].bitrate, 3'317'760u);
  EXPECT_EQ(log->builds[1].threads, encoder_thread_count(usable_processors()));
  // No frame of 1920 reached an encoder, which shows that the frame spent on the first build was
  // dropped and not encoded late.
  for (const std::uint32_t width : log->encoded_widths) EXPECT_EQ(width, 1280u);
  EXPECT_EQ(log->released, 2u);  // the discarded one at once, the kept one at the end
  EXPECT_EQ(channel.messages[0]["k"], true);
  EXPECT_EQ(channel.messages[0]["d"], "AAAAAWU=");
  EXPECT_EQ(channel.messages[1]["k"], false);
  EXPECT_LE(channel.messages[0]["t"].get<std::uint64_t>(), channel.messages[1]["t"].get<std::uint64_t>());
  // The index counts encode calls, so the first picture the kept encoder gets is requested as an
  // intra frame.
  EXPECT_EQ(log->intra_requests.front(), 0u);
}

// Each picture is scaled into the memory of the one before, and each captured frame's memory
// goes back to the capture for a later frame: no frame costs fresh megabytes.
TEST(EncodeThread, FramesAreScaledIntoReusedMemoryAndCapturedMemoryGoesBack) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  EncodeRun run(channel, testing::fake_encoder_factory(log));
  std::mutex fed_mutex;
  std::vector<const std::uint8_t*> fed;
  ASSERT_TRUE(run.feed(
      [&](std::size_t) {
        CapturedFrame frame = testing::solid_frame(1920, 1080);
        const std::lock_guard lock(fed_mutex);
        // Moving a vector keeps its storage, so this address still identifies the memory after the
        // frame has gone through the slot.
        fed.push_back(frame.pixels.data());
        return frame;
      },
      [&] { return channel.count() >= 4; }));
  run.finish();

  // No capture thread runs here to take memory out of the slot, so what the encode thread gave
  // back is still there after the join.
  const std::vector<std::uint8_t> given_back = run.slot->take_given_back();
  // The capacity is what matters: the vector is passed on for its allocation, whatever its size.
  ASSERT_GT(given_back.capacity(), 0u);
  EXPECT_NE(std::find(fed.begin(), fed.end(), given_back.data()), fed.end());
  std::lock_guard lock(log->mutex);
  ASSERT_GE(log->encoded_pixels.size(), 3u);
  // One address for all pictures means that the scaled picture's buffer came back from each encode
  // and was used for the next.
  for (const std::uint8_t* pixels : log->encoded_pixels) EXPECT_EQ(pixels, log->encoded_pixels.front());
}

TEST(EncodeThread, AStillPictureIsMarkedStillInItsMessageAndAChangedOneIsNot) {
  for (const bool still : {true, false}) {
    auto log = std::make_shared<EncoderLog>();
    FakeChannel channel;
    EncodeRun run(channel, testing::fake_encoder_factory(log));
    ASSERT_TRUE(run.feed(
        [&](std::size_t) {
          CapturedFrame frame = testing::solid_frame(1280, 720);
          frame.still = still;
          return frame;
        },
        [&] { return channel.count() >= 3; }));
    run.finish();
    for (const nlohmann::json& message : channel.messages) {
      // The key is left out for a changed picture rather than sent as false, so its presence alone
      // is compared.
      EXPECT_EQ(message.contains("s"), still) << message.dump();
      if (still) {
        EXPECT_EQ(message["s"], true);
      }
    }
  }
}

// The encoder skipped the change, so the still picture after it is the first to carry it.
TEST(EncodeThread, AStillPictureAfterAFrameTheEncoderSkippedIsSentAsAChange) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  // Call 0 gives the first message, call 1 gives none, and calls from 2 on give the rest. Message
  // 1 therefore comes from call 2.
  EncodeRun run(channel, testing::fake_encoder_factory(log, false, [](std::size_t call) {
    return call == 0 ? std::string("key") : call == 1 ? std::string("skip") : std::string("delta");
  }));
  ASSERT_TRUE(run.feed(
      [&](std::size_t) {
        CapturedFrame frame = testing::solid_frame(1280, 720);
        std::lock_guard lock(log->mutex);
        // Frames count as changed until the encoder has had two calls, the second of which is the
        // skipped one; those made afterwards are marked still.
        frame.still = log->encode_calls >= 2;
        return frame;
      },
      [&] { return channel.count() >= 3; }));
  run.finish();
  EXPECT_FALSE(channel.messages[0].contains("s"));
  EXPECT_FALSE(channel.messages[1].contains("s")) << "the message after the skipped change";
  // Once the skipped change has been carried by message 1, the still mark is passed on again.
  EXPECT_EQ(channel.messages[2]["s"], true);
}

TEST(EncodeThread, IntraFrameEverySixtiethFrameWhateverTheOutcome) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  // Some calls match both rules, such as 38 (38 % 7 = 3 and 38 % 11 = 5), and are skips as that
  // test comes first. Call 60 is a failure (60 % 11 = 5), so a requested intra frame is lost
  // there, and the next request still has to come at 120.
  auto script = [](std::size_t call) -> std::string {
    if (call == 0) return "key";
    if (call % 7 == 3) return "skip";
    if (call % 11 == 5) return "fail";
    return "delta";
  };
  ::testing::internal::CaptureStderr();
  EncodeRun run(channel, testing::fake_encoder_factory(log, false, script));
  ASSERT_TRUE(run.feed([](std::size_t) { return testing::solid_frame(64, 32); }, [&] {
    std::lock_guard lock(log->mutex);
    return log->encode_calls >= 130;
  }));
  run.finish();
  // Read after the thread has been joined, so nothing more can be written to the captured output.
  const std::string errors = ::testing::internal::GetCapturedStderr();

  std::lock_guard lock(log->mutex);
  std::vector<std::size_t> expected;
  // With 130 calls or more the requests must be at 0, 60, 120 and so on. Counting only the frames
  // that were sent would shift them.
  for (std::size_t i = 0; i < log->encode_calls; i += 60) expected.push_back(i);
  EXPECT_EQ(log->intra_requests, expected);
  EXPECT_NE(errors.find("[capture] 编码失败: scripted failure\n"), std::string::npos);
  // Skipped and failed frames send nothing.
  std::size_t sent = 0;
  for (std::size_t i = 0; i < log->encode_calls; ++i) sent += (i % 7 == 3 || (i % 11 == 5 && i != 0)) ? 0 : 1;
  EXPECT_EQ(channel.messages.size(), sent);
}

TEST(EncodeThread, AFailedSendSetsTheFlagAndEndsTheThread) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  channel.fail_at = 2;
  EncodeRun run(channel, testing::fake_encoder_factory(log));
  // `done` stays false, so the feeding ends through the stop flag, or at the deadline if the flag
  // is never set.
  run.feed([](std::size_t) { return testing::solid_frame(64, 32); }, [] { return false; });
  EXPECT_TRUE(run.stop->load());
  // Joined without finish(), as the thread must have ended by itself.
  run.thread.join();
  EXPECT_EQ(channel.count(), 2u);
  std::lock_guard lock(log->mutex);
  // Two messages were accepted and the third was refused, so the thread made no encode call after
  // the refusal.
  EXPECT_EQ(log->encode_calls, 3u);
}

TEST(EncodeThread, SendFailureEndsTheCaptureThreadToo) {
  auto facility = std::make_shared<testing::FakeFacility>();
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  channel.fail_at = 1;
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  // Both threads get the same slot and the same flag. The test never sets the flag itself: the
  // refused second message makes the encode thread set it, and that ends the capture.
  std::thread capture(capture_thread, facility, CaptureTarget{TargetKind::window, 9, "w", 9}, nullptr, stop, slot);
  std::thread encode(encode_thread, slot, stop, channel.sink(), testing::fake_encoder_factory(log));
  encode.join();
  capture.join();
  EXPECT_TRUE(stop->load());
  EXPECT_TRUE(facility->log->wait_for("stream 9@30 stop", 0ms));
}

// Both threads of a live capture, over the fake facility's source, until both have ended.
std::vector<nlohmann::json> messages_of_capture(const std::shared_ptr<testing::FakeFacility>& facility,
                                                const std::function<void(const CaptureStopFlag&)>& while_running) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  auto slot = std::make_shared<LatestFrameSlot>();
  CaptureStopFlag stop = make_stop_flag();
  std::thread capture(capture_thread, facility, CaptureTarget{TargetKind::window, 9, "w", 9}, nullptr, stop, slot);
  std::thread encode(encode_thread, slot, stop, channel.sink(), testing::fake_encoder_factory(log));
  while_running(stop);
  // The capture is joined first because its end is what the encode thread reacts to, through the
  // closed slot or the flag. Only after both joins can the messages be read without the lock.
  capture.join();
  encode.join();
  return channel.messages;
}

const nlohmann::json kEndMessage = {{"end", true}};

TEST(EncodeThread, ASourceThatEndsByItselfEndsWithTheEndMessage) {
  auto facility = std::make_shared<testing::FakeFacility>();
  facility->source = [](std::size_t index, const std::atomic<bool>&) -> Result<DeliveredFrame> {
    std::this_thread::sleep_for(5ms);
    if (index < 4) return DeliveredFrame{FramePixelFormat::bgra8, testing::solid_frame(64, 32)};
    return error("the desktop ended the cast");
  };
  const auto messages = messages_of_capture(facility, [](const CaptureStopFlag&) {});
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), kEndMessage);
  // Being last is not enough; the count shows that the message is sent once and not again on a
  // later round.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), kEndMessage), 1);
}

TEST(EncodeThread, AStoppedCaptureSendsNoEndMessage) {
  auto facility = std::make_shared<testing::FakeFacility>();
  const auto messages = messages_of_capture(facility, [&](const CaptureStopFlag& stop) {
    // Waits until the stream has started, so the stop meets a running capture. The ASSERT returns
    // from this lambda alone, and the joins after it still run.
    ASSERT_TRUE(facility->log->wait_for("stream 9@30 start", 5s));
    stop->store(true);
  });
  EXPECT_EQ(std::count(messages.begin(), messages.end(), kEndMessage), 0);
}

TEST(EncodeThread, StopIsSeenWhileNoFramesArrive) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  EncodeRun run(channel, testing::fake_encoder_factory(log));
  std::this_thread::sleep_for(50ms);
  const auto stopped_at = std::chrono::steady_clock::now();
  run.stop->store(true);  // no signal: only the 300 ms round notices it
  run.thread.join();
  // The bound is far above one 300 ms round, leaving room for a busy machine, yet would catch a
  // thread that waits on for a frame.
  EXPECT_LT(std::chrono::steady_clock::now() - stopped_at, 1500ms);
}

// Each message of the hardware path carries the time of the frame that produced it (the
// encoder answers one frame late), in microseconds: the 100 ns sample time / 10, truncated.
TEST(EncodeThread, HardwarePacketsCarryTheirFramesTimesAndNewSizesRebuild) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  // Taken before the thread exists, so no frame time counted from within the run can exceed the
  // span measured after finish().
  const auto started = std::chrono::steady_clock::now();
  EncodeRun run(channel, testing::fake_encoder_factory(log, true));
  // The index counts frames fed, not frames encoded, since the slot keeps just the latest. The end
  // is therefore judged by the log: three frames at the second encoder. The odd size 801 x 601 is
  // sent as 800 x 600.
  ASSERT_TRUE(run.feed([](std::size_t i) { return i < 4 ? testing::solid_frame(640, 360) : testing::solid_frame(801, 601); },
                       [&] {
                         std::lock_guard lock(log->mutex);
                         return std::count_if(log->hardware_frames.begin(), log->hardware_frames.end(),
                                              [](const auto& frame) { return frame.encoder == 1; }) >= 3;
                       }));
  run.finish();
  // In units of 100 ns, the same as the sample times it is compared with.
  const auto elapsed_100ns = (std::chrono::steady_clock::now() - started) / std::chrono::nanoseconds(100);

  std::lock_guard lock(log->mutex);
  ASSERT_EQ(log->builds.size(), 2u);
  EXPECT_EQ(log->builds[0].width, 640u);
  EXPECT_EQ(log->builds[0].height, 360u);
  EXPECT_EQ(log->builds[0].bitrate, 2'000'000u);
  EXPECT_FALSE(log->builds[0].software);
  EXPECT_EQ(log->builds[1].width, 800u);
  EXPECT_EQ(log->builds[1].height, 600u);
  // NV12 has a full plane of brightness and half as many bytes of colour: 640 * 360 * 3 / 2 =
  // 345,600 bytes, and 720,000 for the second size.
  const std::size_t nv12_sizes[] = {640 * 360 * 3 / 2, 800 * 600 * 3 / 2};

  // Expected messages: every frame of an encoder but its last, in order.
  struct Expected {
    bool key;
    std::uint64_t t;
  };
  std::vector<Expected> expected;
  std::int64_t previous_time = 0;
  for (std::size_t i = 0; i < log->hardware_frames.size(); ++i) {
    const auto& frame = log->hardware_frames[i];
    EXPECT_EQ(frame.nv12_size, nv12_sizes[frame.encoder]) << i;
    // One frame at 30 per second in units of 100 ns: 10,000,000 / 30, rounded down.
    EXPECT_EQ(frame.sample_duration, 333'333) << i;
    EXPECT_GE(frame.sample_time, previous_time) << i;
    EXPECT_LE(frame.sample_time, elapsed_100ns) << i;
    previous_time = frame.sample_time;
    // A packet comes out when the next frame goes in, so the last frame of an encoder yields no
    // message, whether the encoder is replaced for a new size or the run ends.
    const bool last_of_encoder =
        i + 1 == log->hardware_frames.size() || log->hardware_frames[i + 1].encoder != frame.encoder;
    const bool first_of_encoder = i == 0 || log->hardware_frames[i - 1].encoder != frame.encoder;
    // The first frame of each encoder must be a key frame, so the rebuild for the new size starts
    // with one too. A sample time of 333,339 would be sent as 33,333.
    if (!last_of_encoder) expected.push_back({first_of_encoder, static_cast<std::uint64_t>(frame.sample_time / 10)});
  }
  ASSERT_EQ(channel.messages.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(channel.messages[i]["k"], expected[i].key) << i;
    // Taking the time of the frame just put in would give each message the time of the following
    // frame and fail here.
    EXPECT_EQ(channel.messages[i]["t"].get<std::uint64_t>(), expected[i].t) << i;
    EXPECT_EQ(channel.messages[i]["d"], expected[i].key ? "AAABZQ==" : "AAABQQ==") << i;
  }
}

TEST(EncodeThread, NoEncoderEndsTheThreadWithoutSettingTheFlag) {
  FakeChannel channel;
  std::atomic<int> builds{0};
  ::testing::internal::CaptureStderr();
  EncodeRun run(channel, [&](std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t) {
    ++builds;
    // An encoder left at its default stands for none being available.
    return H264Encoder{};
  });
  // One frame is enough: the factory takes a size, so it is called once a frame has arrived, and
  // the thread ends after that single try.
  run.slot->store(testing::solid_frame(64, 32));
  run.thread.join();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[capture] 无可用编码器，停止\n");
  EXPECT_FALSE(run.stop->load());
  EXPECT_EQ(builds.load(), 1);
}

TEST(EncodeThread, FramesThatDoNotMatchTheirSizeAreDropped) {
  auto log = std::make_shared<EncoderLog>();
  FakeChannel channel;
  EncodeRun run(channel, testing::fake_encoder_factory(log));
  run.feed(
      [](std::size_t i) {
        CapturedFrame frame = testing::solid_frame(64, 32);
        // 255 bytes is less than one row of 64 pixels, so no stride fits and the scaled frame is
        // empty. From the sixth frame on the sizes agree.
        if (i < 5) frame.pixels.resize(64 * 4 - 1);
        return frame;
      },
      [&] { return channel.count() >= 1; });
  run.finish();
  std::lock_guard lock(log->mutex);
  // Two builds are what a run without hardware makes in any case, so the bad frames added none.
  EXPECT_EQ(log->builds.size(), 2u);
  // The dropped frames did not use up the request: the first picture that is encoded is still an
  // intra frame.
  EXPECT_EQ(log->intra_requests.front(), 0u);
}

}  // namespace
}  // namespace nuvik
