/*
 * Builds the application context with empty embedded assets, converts it to the framework's
 * context and checks what the framework will read from it. The first test covers fixed values for
 * the window, icon and package; the others ask the permission check about a command, a window
 * label and an origin. A granted command may carry a scope, a predicate over URLs that narrows
 * what the command may reach.
 */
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
  // 32 by 32 pixels with 4 bytes each make 4096 bytes.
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
  // The command, the window and the origin must all match. Starting from the allowed first row,
  // the fourth changes only the window, the fifth only the origin and the last two only the
  // command.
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
  // The opener's scope goes by more than web addresses: mail links pass too, while local files and
  // script URLs do not.
  EXPECT_TRUE(context.opener_allows("https://example.com/a"));
  EXPECT_TRUE(context.opener_allows("mailto:a@b.c"));
  EXPECT_FALSE(context.opener_allows("file:///etc/passwd"));
  EXPECT_FALSE(context.opener_allows("javascript:alert(1)"));
}

TEST(FrameworkContext, HandsTheHttpCommandsTheirScopeAndOtherCommandsNone) {
  const auto context = framework_context(build_app_context(assets::EmbeddedAssets()));
  for (const char* command : {"plugin:http|fetch", "plugin:http|fetch_send", "plugin:http|fetch_cancel_body"}) {
    const auto granted = context.check_permission(command, "share-overlay", "nuvik://localhost");
    ASSERT_TRUE(granted) << command;
    const auto& scope = granted.value();
    ASSERT_TRUE(scope) << command;
    EXPECT_TRUE(scope("https://account.nuvik.chat/api/account/avatar"));
    EXPECT_TRUE(scope("http://127.0.0.1:3010/api/account/avatar"));
    // The scheme counts: this URL passed above over https. On the loopback address, the next line
    // shows that one allowed port does not open another port and path.
    EXPECT_FALSE(scope("http://account.nuvik.chat/api/account/avatar"));
    EXPECT_FALSE(scope("http://127.0.0.1:3020/api/conversations"));
    // The allowed host name is only the beginning of this one, so a plain prefix comparison would
    // let it through.
    EXPECT_FALSE(scope("https://account.nuvik.chat.example.com/"));
  }
  const auto window = context.check_permission("plugin:window|set_size", "main", "nuvik://localhost");
  ASSERT_TRUE(window);
  // The assertion above tests that the command is granted, this line that the grant carries no
  // scope. An empty scope is therefore not a refusal.
  EXPECT_FALSE(window.value());
  const auto opener = context.check_permission("plugin:opener|open_url", "main", "nuvik://localhost");
  // Both the grant and its scope are required before the scope is called below.
  ASSERT_TRUE(opener && opener.value());
  EXPECT_TRUE(opener.value()("mailto:a@b.c"));
  EXPECT_FALSE(opener.value()("file:///etc/passwd"));
}

}  // namespace
}  // namespace nuvik::app
