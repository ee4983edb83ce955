/*
 * Pins the rules that pick a capture backend from the environment and that translate between the
 * portal's numbers and the application's sources, object paths, outcomes and request options.
 * Table-driven tests walk through their cases and print the input of a failing one. The expected
 * texts, ids and option keys are written out literally, so changing one in the code under test
 * fails here.
 */
#include <gtest/gtest.h>

#include <map>

#include "screen_capture/capture_commands.hpp"
#include "screen_capture/capture_sources.hpp"
#include "screen_capture/capture_system.hpp"
#include "screen_capture/portal_capture_facility.hpp"
#include "screen_capture/portal_request.hpp"
#include "screen_capture/screencast_options.hpp"
#include "screen_capture/x11_capture_facility.hpp"

namespace nuvik {
namespace {

using portal::Option;
using portal::Options;
using portal::ScreenCastOffer;

// Stands in for the process environment. The lambda owns its map, so the lookup outlives the
// argument, and a missing variable (nullopt) stays distinct from one set to the empty string.
EnvironmentLookup environment_of(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
    const auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

// Either sign is enough: a session type of wayland, or a WAYLAND_DISPLAY that is not empty, even
// beside a session type of x11. An empty WAYLAND_DISPLAY counts as none, and DISPLAY never changes
// the answer.
TEST(CaptureSystem, AWaylandSessionIsCapturedThroughThePortalWhateverDisplaySays) {
  const std::pair<std::map<std::string, std::string>, bool> cases[] = {
      {{}, false},
      {{{"DISPLAY", ":0"}}, false},
      {{{"XDG_SESSION_TYPE", "x11"}, {"DISPLAY", ":0"}}, false},
      {{{"XDG_SESSION_TYPE", "tty"}}, false},
      {{{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}}, false},
      {{{"XDG_SESSION_TYPE", "wayland"}}, true},
      {{{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}}, true},
      {{{"XDG_SESSION_TYPE", "x11"}, {"WAYLAND_DISPLAY", "wayland-1"}}, true},
  };
  for (const auto& [variables, wayland] : cases) {
    std::string shown;
    for (const auto& [name, value] : variables) shown += name + "=" + value + " ";
    EXPECT_EQ(is_wayland_session(environment_of(variables)), wayland) << shown;
  }
}

TEST(CaptureSystem, TheSystemBackendFollowsTheSession) {
  // This test goes through the real process environment. The session type is cleared so that
  // WAYLAND_DISPLAY alone decides; the changes are not undone and stay for tests that run later in
  // the same process.
  ASSERT_EQ(unsetenv("XDG_SESSION_TYPE"), 0);
  ASSERT_EQ(setenv("DISPLAY", ":0", 1), 0);
  ASSERT_EQ(setenv("WAYLAND_DISPLAY", "wayland-0", 1), 0);
  EXPECT_TRUE(dynamic_cast<PortalCaptureFacility*>(system_capture_backend("/nonexistent/tokens").facility.get()));
  ASSERT_EQ(unsetenv("WAYLAND_DISPLAY"), 0);
  EXPECT_TRUE(dynamic_cast<X11CaptureFacility*>(system_capture_backend("/nonexistent/tokens").facility.get()));
}

TEST(PortalSources, OneSourcePerKindOffered) {
  using Listed = std::vector<std::vector<std::string>>;
  // The number is a set of bits: 1 for monitors, 2 for windows, 4 for virtual screens. So 7 offers
  // all three, yet lists the same two sources as 3.
  const std::pair<std::uint32_t, Listed> cases[] = {
      {0, {}},
      {1, {{"display:1", "整个屏幕", "monitor"}}},
      {2, {{"window:2", "窗口", "window"}}},
      {3, {{"display:1", "整个屏幕", "monitor"}, {"window:2", "窗口", "window"}}},
      // Virtual screens are not offered to the page.
      {4, {}},
      {7, {{"display:1", "整个屏幕", "monitor"}, {"window:2", "窗口", "window"}}},
  };
  for (const auto& [types, expected] : cases) {
    const std::vector<CaptureTarget> targets = portal_targets(types);
    // The portal's own dialog does the choosing, so each target stands for a kind and not for a
    // particular screen or window.
    for (const CaptureTarget& target : targets) EXPECT_TRUE(target.desktop_picks);
    Listed listed;
    for (const CaptureSource& source : capture_sources_from_targets(targets)) {
      listed.push_back({source.id, source.name, source.kind});
    }
    EXPECT_EQ(listed, expected) << types;
  }
}

TEST(PortalRequests, PathsFollowTheSendersUniqueNameAndTheToken) {
  // The sender loses its leading colon and its dots become underscores, so :1.42 turns into 1_42.
  EXPECT_EQ(portal::request_path(":1.42", "nuvik1"), "/org/freedesktop/portal/desktop/request/1_42/nuvik1");
  EXPECT_EQ(portal::session_path(":1.7", "nuvik_session"), "/org/freedesktop/portal/desktop/session/1_7/nuvik_session");
}

TEST(PortalRequests, ResponseCodes) {
  // A null text stands for success. Code 3 checks that a value beyond the known ones is treated as
  // a failure like 2, not as success or a cancel.
  const std::pair<std::uint32_t, const char*> cases[] = {
      {0, nullptr}, {1, "已取消屏幕共享"}, {2, "桌面未能开始屏幕共享"}, {3, "桌面未能开始屏幕共享"}};
  for (const auto& [code, text] : cases) {
    const Result<Unit> outcome = portal::response_outcome(code);
    EXPECT_EQ(outcome.ok(), text == nullptr) << code;
    if (text != nullptr) {
      EXPECT_EQ(outcome.error(), text) << code;
    }
  }
  // The page recognises the cancel by this very text.
  EXPECT_STREQ(kShareCancelled, "已取消屏幕共享");
}

TEST(PortalRequests, SelectSourcesAsksForOneSourceOfTheKindWithTheCursorAndTheKeptChoice) {
  struct Case {
    ScreenCastOffer offer;
    TargetKind kind;
    std::optional<std::string> token;
    Options expected;
  };
  // The kind decides "types": 1 for a display, 2 for a window. Cursor mode 2 is taken where its
  // bit is offered (7 and 2), and 1 when it is the only one. Versions 4 and 5 ask to persist the
  // choice while 3 does not, and a restore token goes along only when there is one to send.
  const Case cases[] = {
      {{3, 3, 7}, TargetKind::display, std::nullopt, {{"types", 1u}, {"multiple", false}, {"cursor_mode", 2u}}},
      // An older portal keeps no choice: the token is not sent.
      {{3, 3, 2}, TargetKind::display, "kept", {{"types", 1u}, {"multiple", false}, {"cursor_mode", 2u}}},
      {{4, 3, 1},
       TargetKind::window,
       std::nullopt,
       {{"types", 2u}, {"multiple", false}, {"cursor_mode", 1u}, {"persist_mode", 2u}}},
      // No cursor modes offered (the interface's first version): none asked for.
      {{5, 1, 0},
       TargetKind::display,
       "kept",
       {{"types", 1u}, {"multiple", false}, {"persist_mode", 2u}, {"restore_token", std::string("kept")}}},
  };
  for (const Case& c : cases) {
    // The options are compared whole, so an extra key fails just as a missing one does.
    EXPECT_EQ(portal::select_sources_options(c.offer, c.kind, c.token), c.expected)
        << "version " << c.offer.version << ", cursor modes " << c.offer.cursor_modes;
  }
}

}  // namespace
}  // namespace nuvik
