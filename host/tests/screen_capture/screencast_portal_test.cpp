/*
 * Runs the portal facility against a scripted portal on a private bus, from listing sources
 * through the handshake to a live capture. A test calls start_portal before it uses a facility,
 * except the one that wants a bus without a portal. Where only the handshake matters,
 * keeping_builder stores the remote instead of making a stream, and share hands it to the test.
 * The portal's log then shows which calls arrived and in what order; closing calls are waited for,
 * as they may arrive after the facility has answered.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "capture_fakes.hpp"
#include "encoder_fakes.hpp"
#include "fake_screencast_portal.hpp"
#include "private_session_bus.hpp"
#include "screen_capture/capture_commands.hpp"
#include "screen_capture/portal_capture_facility.hpp"
#include "screen_capture/restore_tokens.hpp"

namespace nuvik {
namespace {

using namespace std::chrono_literals;

// The handles match the source type bits sent to the portal: opening kScreen asks for types=1 and
// opening kWindow for types=2.
const CaptureTarget kScreen{TargetKind::display, 1, "", 0, true};
const CaptureTarget kWindow{TargetKind::window, 2, "", 0, true};

// Waits, within `limit`, for `condition` to hold.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
  // The condition is tried before the clock, so it runs at least once and one that already holds
  // costs no sleep. It is called without a lock, so it has to take those it needs.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The portal facility against the fake portal on a bus of the test's own. The casts' streams
// are built by `build`, which keeps what the portal handed over.
struct PortalCapture : ::testing::Test {
  // Declared first and so destroyed last: the portal, which is built on this bus's address, goes
  // before it.
  testing::PrivateSessionBus bus;
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("nuvik-portal-" + std::to_string(getpid()));
  std::filesystem::path token_file = folder / "data" / "screencast-restore-tokens";
  std::unique_ptr<testing::FakeScreenCastPortal> portal;
  std::mutex mutex;
  std::vector<pipewire::CastRemote> remotes;

  // A fatal failure here keeps the test body from running, so no test works with an empty address.
  void SetUp() override { ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start"; }
  // A kept remote holds its session, and letting go of that sends Session.Close. The remotes are
  // therefore dropped while the portal and bus members still exist.
  void TearDown() override {
    remotes.clear();
    std::filesystem::remove_all(folder);
  }

  void start_portal(testing::PortalScript script = {}) {
    portal = std::make_unique<testing::FakeScreenCastPortal>(bus.address(), script);
    ASSERT_TRUE(portal->ready());
  }

  // The returned error only means that no stream was made. The remote has been moved into
  // `remotes` by then, and its descriptor is left for the test to close. The builder captures the
  // fixture, so it must not be called after the fixture is gone.
  CastStreamBuilder keeping_builder() {
    return [this](pipewire::CastRemote remote, const CaptureSettings&) -> Result<std::unique_ptr<CaptureStream>> {
      const std::lock_guard lock(mutex);
      remotes.push_back(std::move(remote));
      return error("kept by the test");
    };
  }

  // Facilities of one test share the bus and the token file; only the way a stream is built
  // differs.
  std::shared_ptr<PortalCaptureFacility> facility(CastStreamBuilder build) {
    PortalSettings settings;
    settings.bus_address = bus.address();
    settings.restore_token_file = token_file;
    settings.build_cast_stream = std::move(build);
    return std::make_shared<PortalCaptureFacility>(std::move(settings));
  }

  // Opens the target and builds its stream, which hands the remote to the test.
  Result<pipewire::CastRemote> share(PortalCaptureFacility& portal_facility, const CaptureTarget& target) {
    // The opened target is dropped on return, but the session stays open through the `session`
    // owner inside the remote. A test decides when it closes by keeping or resetting that owner.
    std::atomic<bool> cancel{false};
    auto opened = portal_facility.open(target, cancel);
    if (!opened) return error(opened.error());
    // The result is the builder's own "kept by the test" error and is ignored. The call matters
    // for its side effect: without it `remotes` would have no last entry to take below.
    static_cast<void>(opened.value()->build_stream(live_settings));
    const std::lock_guard lock(mutex);
    pipewire::CastRemote remote = std::move(remotes.back());
    remotes.pop_back();
    return remote;
  }

  CaptureSettings live_settings{30, true};
};

// A descriptor gets a new number when it is passed over the bus, so the numbers cannot be
// compared. The inode stays the same and shows that both ends refer to one file. The zeroed struct
// makes a failed fstat give 0.
ino_t inode_of(int fd) {
  struct stat status {};
  fstat(fd, &status);
  return status.st_ino;
}

TEST_F(PortalCapture, WithoutAPortalOnTheBusTheSystemCannotCapture) {
  auto without_portal = facility(keeping_builder());
  EXPECT_FALSE(without_portal->supported());
  auto listed = list_capture_sources(*without_portal);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error(), "此系统不支持原生屏幕捕获");
}

TEST_F(PortalCapture, ListsOneSourcePerKindThePortalOffers) {
  // With source_types = 2 only the window bit is set, so the list has the single entry "window:2"
  // and no display.
  start_portal(
      {.version = 4, .source_types = 2, .cursor_modes = 3, .start_code = 0, .start_waits = false, .node_id = 57});
  auto listed = list_capture_sources(*facility(keeping_builder()));
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed.value().size(), 1u);
  EXPECT_EQ(listed.value()[0].id, "window:2");
  EXPECT_EQ(listed.value()[0].name, "窗口");
}

TEST_F(PortalCapture, AShareHandsTheNodeAndTheRemoteToTheStream) {
  start_portal();
  auto cast = share(*facility(keeping_builder()), kScreen);
  ASSERT_TRUE(cast) << cast.error();
  EXPECT_EQ(cast.value().node_id, 57u);
  // 0 is a valid descriptor, so only a negative value means that none was handed over.
  ASSERT_GE(cast.value().fd, 0);
  EXPECT_EQ(inode_of(cast.value().fd), portal->remote_inode());
  close(cast.value().fd);
  ASSERT_TRUE(cast.value().session_closed);
  EXPECT_FALSE(cast.value().session_closed->load());
  // Exactly four events also means that no Session.Close was sent, as `cast` still holds the
  // session. SelectSources has no restore_token because no token file exists yet.
  const auto events = portal->log().events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0], "CreateSession " + portal->session_path());
  EXPECT_EQ(events[1], "SelectSources cursor_mode=2 multiple=false persist_mode=2 types=1");
  EXPECT_EQ(events[2], "Start parent=");
  EXPECT_EQ(events[3], "OpenPipeWireRemote");
}

TEST_F(PortalCapture, TheNextShareOfAKindSendsTheRestoreTokenOfTheLastOne) {
  start_portal();
  auto portal_facility = facility(keeping_builder());
  // The portal numbers its tokens across both kinds. The first screen share stores token-1 and the
  // window share token-2. The second screen share sends token-1 and stores token-3 in its place,
  // while the window's token stays untouched.
  ASSERT_TRUE(share(*portal_facility, kScreen));
  EXPECT_EQ(read_restore_tokens(token_file), (RestoreTokens{"token-1", std::nullopt}));
  ASSERT_TRUE(share(*portal_facility, kWindow));
  ASSERT_TRUE(share(*portal_facility, kScreen));
  EXPECT_EQ(read_restore_tokens(token_file), (RestoreTokens{"token-3", "token-2"}));
  std::vector<std::string> selections;
  for (const auto& event : portal->log().events()) {
    if (event.starts_with("SelectSources")) selections.push_back(event);
  }
  EXPECT_EQ(selections, (std::vector<std::string>{
                            "SelectSources cursor_mode=2 multiple=false persist_mode=2 types=1",
                            "SelectSources cursor_mode=2 multiple=false persist_mode=2 types=2",
                            "SelectSources cursor_mode=2 multiple=false persist_mode=2 restore_token=token-1 types=1",
                        }));
}

// The user's cancel of the desktop's dialog, and a failure of the portal, are the open's answer;
// the session the handshake made is closed either way.
TEST_F(PortalCapture, ACancelledOrFailedDialogAnswersItsTextAndClosesTheSession) {
  const std::pair<std::uint32_t, const char*> cases[] = {{1, "已取消屏幕共享"}, {2, "桌面未能开始屏幕共享"}};
  for (const auto& [code, text] : cases) {
    testing::PortalScript script;
    script.start_code = code;
    start_portal(script);
    std::atomic<bool> cancel{false};
    // The facility is a temporary and the open fails, so nothing in the test keeps the session
    // alive.
    auto opened = facility(keeping_builder())->open(kScreen, cancel);
    ASSERT_FALSE(opened) << code;
    EXPECT_EQ(opened.error(), text);
    EXPECT_TRUE(portal->log().wait_for("Session.Close " + portal->session_path(), 5s)) << code;
    // A share that did not start must not leave a token behind.
    EXPECT_FALSE(std::filesystem::exists(token_file)) << code;
    // start_portal builds the new portal before the assignment destroys the old one. Resetting
    // here keeps two portals from being on the bus at once in the next round.
    portal.reset();
  }
}

TEST_F(PortalCapture, ACancelWhileTheDialogWaitsClosesTheRequestAndTheSession) {
  testing::PortalScript script;
  script.start_waits = true;
  start_portal(script);
  auto portal_facility = facility(keeping_builder());
  std::atomic<bool> cancel{false};
  // A placeholder that the thread overwrites. It is read only after the join, which is what makes
  // the access from two threads sound.
  Result<std::unique_ptr<OpenedTarget>> opened = error("not answered");
  std::thread waiting([&] { opened = portal_facility->open(kScreen, cancel); });
  // Waits until Start has reached the portal, so that the cancel hits a pending dialog and not an
  // earlier step of the handshake.
  ASSERT_TRUE(portal->log().wait_for("Start parent=", 5s));
  cancel.store(true);
  waiting.join();
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), "已取消屏幕共享");
  ASSERT_TRUE(portal->log().wait_for("Session.Close " + portal->session_path(), 5s));
  const auto events = portal->log().events();
  const auto closed_request = std::find_if(
      events.begin(), events.end(), [](const std::string& event) { return event.starts_with("Request.Close "); });
  ASSERT_NE(closed_request, events.end());
  // Requests are numbered in order: CreateSession is 1, SelectSources 2 and Start 3. The suffix
  // therefore proves that the pending dialog was closed, not a finished request.
  EXPECT_TRUE(closed_request->ends_with("/nuvik3")) << *closed_request << ": the third request, Start's";
}

TEST_F(PortalCapture, TheDesktopClosingTheSessionSetsTheFlagAndDroppingTheOwnerClosesIt) {
  start_portal();
  auto cast = share(*facility(keeping_builder()), kScreen);
  ASSERT_TRUE(cast) << cast.error();
  close(cast.value().fd);
  // Copies the shared pointer, so the flag can be polled apart from the remote.
  const auto closed = cast.value().session_closed;
  portal->close_session();
  // The closing travels over the bus, so the flag turns true some time after close_session
  // returns.
  EXPECT_TRUE(eventually([&] { return closed->load(); }));

  const std::string session_close = "Session.Close " + portal->session_path();
  // The desktop ending the session only sets the flag. The closing call must wait until the owner
  // is reset below, and then it must come.
  for (const auto& event : portal->log().events()) EXPECT_NE(event, session_close) << "not before the owner goes";
  cast.value().session.reset();
  EXPECT_TRUE(portal->log().wait_for(session_close, 5s));
}

// The whole live capture on the portal: frames until the desktop ends the cast, then the end
// message; a stop instead closes the session and sends no end message.
TEST_F(PortalCapture, ALiveCaptureEndsWithTheCastOrWithAStop) {
  for (const bool desktop_ends : {true, false}) {
    start_portal();
    auto log = std::make_shared<testing::EventLog>();
    auto live =
        facility([log](pipewire::CastRemote remote, const CaptureSettings&) -> Result<std::unique_ptr<CaptureStream>> {
          // The fake stream makes its own frames and reads nothing from PipeWire, so the
          // descriptor is closed at once.
          close(remote.fd);
          return std::unique_ptr<CaptureStream>(std::make_unique<testing::FakeStream>(
              log, "cast",
              [closed = remote.session_closed, session = remote.session](
                  std::size_t, const std::atomic<bool>& cancel) -> Result<DeliveredFrame> {
                std::this_thread::sleep_for(5ms);
                // Either flag ends the stream: `cancel` for a stop, `closed` for the desktop. The
                // lambda also holds `session`, so the session lives exactly as long as something
                // keeps this stream source.
                if (cancel.load() || closed->load()) return error("ended");
                return DeliveredFrame{FramePixelFormat::bgra8, testing::solid_frame(64, 32)};
              }));
        });
    struct Channel {
      std::mutex mutex;
      std::vector<nlohmann::json> messages;
    };
    // Shared with the sink, so the messages outlive this round of the loop if a sender still holds
    // the sink.
    auto channel = std::make_shared<Channel>();
    auto count = [&] {
      const std::lock_guard lock(channel->mutex);
      return channel->messages.size();
    };
    CaptureState state;
    auto encoders = std::make_shared<testing::EncoderLog>();
    ASSERT_TRUE(start_screen_capture(state, {live, testing::fake_encoder_factory(encoders)}, "display:1",
                                     [channel](std::string text) {
                                       const std::lock_guard lock(channel->mutex);
                                       channel->messages.push_back(nlohmann::json::parse(text));
                                       return true;
                                     }));
    // Waits for a first message, so that both endings hit a running capture and back() below has
    // an element to read.
    ASSERT_TRUE(eventually([&] { return count() > 0; })) << desktop_ends;
    if (desktop_ends) {
      portal->close_session();
    } else {
      stop_screen_capture(state);
    }
    // The order follows ownership: once the stream is destroyed its hold on the session is gone,
    // and Session.Close can reach the portal.
    ASSERT_TRUE(log->wait_for("cast destroyed", 5s)) << desktop_ends;
    EXPECT_TRUE(portal->log().wait_for("Session.Close " + portal->session_path(), 5s)) << desktop_ends;
    const nlohmann::json end = {{"end", true}};
    if (desktop_ends) {
      // The end message may come after the stream's destruction, so it is waited for and not read
      // once.
      EXPECT_TRUE(eventually([&] {
        const std::lock_guard lock(channel->mutex);
        return channel->messages.back() == end;
      }));
    } else {
      stop_screen_capture(state);
      // Lets the capture's threads finish first, so that a late end message would already be in
      // the list when it is counted.
      state.threads().wait_idle(5s);
      const std::lock_guard lock(channel->mutex);
      EXPECT_EQ(std::count(channel->messages.begin(), channel->messages.end(), end), 0);
    }
    portal.reset();
  }
}

}  // namespace
}  // namespace nuvik
