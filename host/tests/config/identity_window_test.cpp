/*
 * Pins the compiled-in identity, server settings and window configuration to literal values, so an
 * edit to any checked constant shows up as a failed test. The tests share no state and can run in
 * any order. The window tests first check the list of configured windows, then the main window's
 * fields one group at a time.
 */
#include "config/build_settings.hpp"
#include "config/identity.hpp"
#include "config/window.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace {

using nuvik::config::WindowConfig;

TEST(Identity, NameVersionAndIdentifier) {
  EXPECT_EQ(nuvik::config::PRODUCT_NAME, "Nuvik");
  EXPECT_EQ(nuvik::config::IDENTIFIER, "com.tarvonex.nuvik");
  const auto package = nuvik::config::package_info();
  EXPECT_EQ(package.name, "Nuvik");
  EXPECT_EQ(package.version, (nuvik::config::SemanticVersion{0, 1, 0}));
  // Ties the numeric version to the separate version string, so raising one without the other
  // fails.
  EXPECT_EQ(package.version.text(), nuvik::config::PRODUCT_VERSION);
}

TEST(BuildSettings, ProductionDefaults) {
  EXPECT_EQ(nuvik::config::ACCOUNT_SERVER_HOST, "account.nuvik.chat");
  // The position of each host counts here, as the hosts are compared by index.
  EXPECT_EQ(nuvik::config::DEV_HTTP_HOSTS[0], "127.0.0.1");
  EXPECT_EQ(nuvik::config::DEV_HTTP_HOSTS[1], "192.168.1.100");
  EXPECT_EQ(nuvik::config::DEV_HTTP_HOSTS[2], "10.0.2.2");
  EXPECT_EQ(nuvik::config::DEV_HTTP_PORT, 3010);
}

TEST(Windows, OnlyMainIsConfigured) {
  const auto windows = nuvik::config::configured_windows();
  // Stops the test on a wrong count, so the next line does not index an empty list.
  ASSERT_EQ(windows.size(), 1U);
  EXPECT_EQ(windows[0].label, "main");
}

TEST(Windows, MainStartsHiddenUndecoratedAtTheLoginSize) {
  const WindowConfig w = nuvik::config::main_window();
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.url, "index.html");
  EXPECT_EQ(w.title, "Nuvik");
  EXPECT_EQ(w.width, 340);
  EXPECT_EQ(w.height, 500);
  // The minimum equals the starting size: the window may grow from 340 by 500 but not shrink below
  // it.
  EXPECT_EQ(w.minWidth, 340);
  EXPECT_EQ(w.minHeight, 500);

  // Each flag is paired with its name so that a failure in the loop below can print which one
  // differs.
  const std::pair<const char*, bool> flags[] = {
      {"center", w.center},
      {"decorations", w.decorations},
      {"visible", w.visible},
      {"dragDropEnabled", w.dragDropEnabled},
      {"create", w.create},
      {"resizable", w.resizable},
      {"maximizable", w.maximizable},
      {"minimizable", w.minimizable},
      {"closable", w.closable},
      {"focus", w.focus},
      {"focusable", w.focusable},
      {"fullscreen", w.fullscreen},
      {"maximized", w.maximized},
      {"transparent", w.transparent},
      {"alwaysOnTop", w.alwaysOnTop},
      {"alwaysOnBottom", w.alwaysOnBottom},
      {"visibleOnAllWorkspaces", w.visibleOnAllWorkspaces},
      {"contentProtected", w.contentProtected},
      {"skipTaskbar", w.skipTaskbar},
  };
  const std::set<std::string> expected_true = {"center", "create", "resizable", "maximizable", "minimizable",
                                               "closable", "focus", "focusable"};
  // A flag must be true exactly when its name is in the set: "center" is listed and gives a count
  // of 1, "visible" is not and must be false. A new flag needs a row above, and a set entry if it
  // is on.
  for (const auto& [key, value] : flags) EXPECT_EQ(value, expected_true.count(key) == 1) << key;

  // One set value among these is enough to fail the check, so giving the window a fixed position
  // or a maximum size means changing this test.
  EXPECT_FALSE(w.x || w.y || w.maxWidth || w.maxHeight);
  EXPECT_FALSE(w.userAgent || w.theme || w.windowClassname || w.parent || w.proxyUrl || w.devtools ||
               w.backgroundColor);
}

}  // namespace
