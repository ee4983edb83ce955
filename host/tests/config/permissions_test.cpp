/*
 * Checks which plugin commands a page may call, given the command name, the window label and the
 * page origin. Most tests build their own permission tables with the default origin and pass
 * questions to check, which yields either a grant or an error text. The first tests pin the size
 * and make-up of the command list, the middle ones the yes or no answers, and the later ones the
 * URL scopes that a grant points to. The grants refer to scopes inside the tables, so the tables
 * stay alive while a grant is used.
 */
#include "config/permissions.hpp"
#include "config/plugin_grants.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using nuvik::config::PermissionTables;

// Matches the origin the tables assume when built without an argument, which is why the allowed
// cases below succeed with it.
constexpr const char* ORIGIN = "nuvik://localhost";

// The total and the counts per plugin are both pinned, so moving a grant from one plugin to
// another fails even though the sum stays 139.
TEST(AllowedCommands, Are139CommandsOf14Plugins) {
  const PermissionTables tables;
  const auto& commands = tables.allowed_commands();
  EXPECT_EQ(commands.size(), 139U);
  // Pins the ascending order of the list as well as its contents.
  EXPECT_TRUE(std::is_sorted(commands.begin(), commands.end()));

  std::map<std::string, int> per_plugin;
  for (const auto& name : commands) {
    ASSERT_TRUE(name.starts_with("plugin:")) << name;
    const auto bar = name.find('|');
    ASSERT_NE(bar, std::string::npos) << name;
    // The prefix "plugin:" is 7 characters long, so the plugin name runs from index 7 up to the
    // bar. For "plugin:window|show" the bar is at 13, and substr(7, 6) gives "window".
    ++per_plugin[name.substr(7, bar - 7)];
  }
  const std::map<std::string, int> expected = {
      {"app", 8},   {"dialog", 3}, {"event", 4},     {"http", 5},  {"image", 5},
      {"menu", 22}, {"notification", 16}, {"opener", 2}, {"os", 7}, {"path", 8},
      {"resources", 1}, {"tray", 12}, {"webview", 5}, {"window", 41},
  };
  // Comparing whole maps also catches a plugin that is missing or was not expected.
  EXPECT_EQ(per_plugin, expected);
}

TEST(AllowedCommands, WindowChangesComeOnlyFromSingleGrants) {
  // The sets are kept in a local because the iterator found below points into them.
  const auto sets = nuvik::config::granted_default_sets();
  const auto window = std::find_if(sets.begin(), sets.end(), [](const auto& s) { return s.plugin == "window"; });
  ASSERT_NE(window, sets.end());
  // The window plugin has 41 commands in the count above, so at least 13 of them must come from
  // outside this default set.
  EXPECT_EQ(window->commands.size(), 28U);
  // is_maximized is granted twice, which adds nothing.
  EXPECT_EQ(nuvik::config::granted_single_permissions().size(), 15U);
  EXPECT_EQ(nuvik::config::full_command_name("window", "set_size"), "plugin:window|set_size");
}

// Each row varies the command, the window or the origin around a combination that is granted.
// Since "set_size" passes from the main window at the page origin, a refusal of the same command
// with another label or origin can be put down to that one difference.
TEST(Check, CommandByWindowByOrigin) {
  const PermissionTables tables;
  struct Case {
    const char* command;
    const char* window;
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      // What the presets, title bars and overlay rely on, from both windows.
      {"plugin:window|set_size", "main", ORIGIN, true},
      {"plugin:window|set_min_size", "main", ORIGIN, true},
      {"plugin:window|set_resizable", "main", ORIGIN, true},
      {"plugin:window|center", "main", ORIGIN, true},
      {"plugin:window|show", "main", ORIGIN, true},
      {"plugin:window|set_focus", "main", ORIGIN, true},
      {"plugin:window|minimize", "main", ORIGIN, true},
      {"plugin:window|toggle_maximize", "main", ORIGIN, true},
      {"plugin:window|is_maximized", "main", ORIGIN, true},
      {"plugin:window|start_dragging", "main", ORIGIN, true},
      {"plugin:window|internal_toggle_maximize", "main", ORIGIN, true},
      {"plugin:webview|create_webview_window", "main", ORIGIN, true},
      {"plugin:window|get_all_windows", "main", ORIGIN, true},
      {"plugin:dialog|save", "main", ORIGIN, true},
      {"plugin:notification|notify", "main", ORIGIN, true},
      {"plugin:event|emit", "share-overlay", ORIGIN, true},
      {"plugin:event|listen", "share-overlay", ORIGIN, true},
      {"plugin:window|close", "share-overlay", ORIGIN, true},
      // Not granted.
      {"plugin:window|set_title", "main", ORIGIN, false},
      {"plugin:window|hide", "main", ORIGIN, false},
      {"plugin:os|hostname", "main", ORIGIN, false},
      {"plugin:dialog|ask", "main", ORIGIN, false},
      {"plugin:fs|read_file", "main", ORIGIN, false},
      {"greet", "main", ORIGIN, false},
      {"", "main", ORIGIN, false},
      // Names match byte for byte.
      {"plugin:window|Set_size", "main", ORIGIN, false},
      {"plugin:window|set_size ", "main", ORIGIN, false},
      // Unknown windows, including near misses of the two labels.
      {"plugin:window|set_size", "settings", ORIGIN, false},
      {"plugin:window|set_size", "Main", ORIGIN, false},
      {"plugin:window|set_size", "main ", ORIGIN, false},
      {"plugin:window|set_size", "", ORIGIN, false},
      {"plugin:event|emit", "share-overlay-2", ORIGIN, false},
      // Any other origin.
      {"plugin:window|set_size", "main", "https://account.nuvik.chat", false},
      {"plugin:window|set_size", "main", "nuvik://localhost.evil", false},
      {"plugin:window|set_size", "main", "http://localhost", false},
      {"plugin:window|set_size", "main", "null", false},
      {"plugin:window|set_size", "main", "", false},
  };
  for (const auto& c : cases) {
    const auto result = tables.check(c.command, c.window, c.origin);
    EXPECT_EQ(result.ok(), c.allowed) << c.command << " from " << c.window << " at " << c.origin;
    if (!result.ok()) {
      // The error text is read only on refusal. The wording "not allowed" is part of what is
      // tested, so rephrasing the message needs a change here.
      EXPECT_NE(result.error().find("not allowed"), std::string::npos) << result.error();
    }
  }
}

// Walks the complete command list, so a grant added for just one of the two windows fails with the
// command's name.
TEST(Check, BothWindowsHaveExactlyTheSameRights) {
  const PermissionTables tables;
  for (const auto& command : tables.allowed_commands()) {
    EXPECT_TRUE(tables.check(command, "main", ORIGIN).ok()) << command;
    EXPECT_TRUE(tables.check(command, "share-overlay", ORIGIN).ok()) << command;
  }
}

// A grant has two scope slots: the HTTP commands fill the command scope, the opener commands the
// global scope, and a plain window command neither.
TEST(Check, GrantsCarryTheirScopes) {
  const PermissionTables tables;
  const std::string http_commands[] = {"fetch", "fetch_cancel", "fetch_cancel_body", "fetch_read_body",
                                       "fetch_send"};
  for (const auto& command : http_commands) {
    const auto grant = tables.check("plugin:http|" + command, "main", ORIGIN);
    ASSERT_TRUE(grant.ok()) << command;
    // Addresses are compared, not contents: the grant has to point at the tables' own scope, and
    // an equal copy would fail.
    EXPECT_EQ(grant.value().command_scope, &tables.http_scope()) << command;
    EXPECT_EQ(grant.value().global_scope, nullptr) << command;
  }
  for (const char* command : {"plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"}) {
    // Asking from the overlay shows that the scope comes with the grant there too, not just in the
    // main window.
    const auto grant = tables.check(command, "share-overlay", ORIGIN);
    ASSERT_TRUE(grant.ok()) << command;
    EXPECT_EQ(grant.value().command_scope, nullptr);
    EXPECT_EQ(grant.value().global_scope, &tables.opener_scope());
  }
  // A command without a scope still yields a grant that carries its full name, and both pointers
  // are null, so users of a grant must test them before dereferencing.
  const auto plain = tables.check("plugin:window|show", "main", ORIGIN);
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.value().command, "plugin:window|show");
  EXPECT_EQ(plain.value().command_scope, nullptr);
  EXPECT_EQ(plain.value().global_scope, nullptr);
}

TEST(Check, HttpFetchScopeThroughTheGrant) {
  const PermissionTables tables;
  const auto grant = tables.check("plugin:http|fetch", "main", ORIGIN);
  ASSERT_TRUE(grant.ok());
  // The assertion above has to come first, since a refused check holds no grant to take the scope
  // from.
  const auto& scope = *grant.value().command_scope;
  EXPECT_TRUE(nuvik::config::scope_allows(scope, "https://account.nuvik.chat/api/account/avatar"));
  // The same host and path over plain http is refused, so the scheme is part of the match.
  EXPECT_FALSE(nuvik::config::scope_allows(scope, "http://account.nuvik.chat/api/account/avatar"));
  EXPECT_FALSE(nuvik::config::scope_allows(scope, "https://im.nuvik.chat/api/uploads"));
}

// An origin given to the constructor replaces the default one instead of adding to it, so the
// usual origin is refused by these tables.
TEST(Check, PageOriginIsWhatTheFrameworkSees) {
  const PermissionTables tables("nuvik://app");
  EXPECT_EQ(tables.page_origin(), "nuvik://app");
  EXPECT_TRUE(tables.check("plugin:window|show", "main", "nuvik://app").ok());
  EXPECT_FALSE(tables.check("plugin:window|show", "main", "nuvik://localhost").ok());
}

}  // namespace
