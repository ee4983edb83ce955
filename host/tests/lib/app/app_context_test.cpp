#include "lib/app/app_context.hpp"

#include <gtest/gtest.h>

namespace nuvik::app {
namespace {

TEST(FrameworkContext, CarriesTheMainWindowIconAndIdentity) {
  const auto context = framework_context(build_app_context(assets::EmbeddedAssets()));
  ASSERT_EQ(context.windows.size(), 1U);
  const auto& main = context.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_FALSE(main.visible);
  EXPECT_FALSE(main.decorations);
  EXPECT_EQ(main.width, 340);
  EXPECT_EQ(main.height, 500);
  EXPECT_EQ(main.min_width, 340);
  EXPECT_EQ(main.min_height, 500);
  EXPECT_TRUE(main.center);
  EXPECT_EQ(context.default_window_icon.width, 32);
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096U);
  EXPECT_EQ(context.package.name, "Nuvik");
  EXPECT_EQ(context.package.version, "0.1.0");
  EXPECT_EQ(context.package.identifier, "com.tarvonex.nuvik");
}

TEST(FrameworkContext, ChecksPluginCommandsByWindowAndOriginAndTheOpenerScope) {
  const auto context = framework_context(build_app_context(assets::EmbeddedAssets()));
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"plugin:window|set_size", "main", "nuvik://localhost", true},
      {"plugin:window|set_size", "share-overlay", "nuvik://localhost", true},
      {"plugin:event|emit", "share-overlay", "nuvik://localhost", true},
      {"plugin:window|set_size", "other", "nuvik://localhost", false},
      {"plugin:window|set_size", "main", "https://example.com", false},
      {"plugin:window|set_title", "main", "nuvik://localhost", false},
      {"plugin:window|hide", "main", "nuvik://localhost", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(context.check_permission(c.command, c.window, c.origin).ok(), c.allowed)
        << c.command << " " << c.window << " " << c.origin;
  }
  EXPECT_TRUE(context.opener_allows("https://example.com/a"));
  EXPECT_TRUE(context.opener_allows("mailto:a@b.c"));
  EXPECT_FALSE(context.opener_allows("file:///etc/passwd"));
  EXPECT_FALSE(context.opener_allows("javascript:alert(1)"));
}

}  // namespace
}  // namespace nuvik::app
