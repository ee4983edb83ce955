/*
 * Gathers the application's configuration and recasts it as the values and callbacks the framework
 * works with. build_app_context collects the data; framework_context takes that struct by value
 * and returns a context whose callbacks hold what they need themselves. The permission check and
 * the opener check share ownership of one PermissionTables, so the tables live as long as either
 * callback does.
 */
#include "lib/app/app_context.hpp"

#include "config/icon.hpp"
#include "lib/assets/asset_request.hpp"

namespace nuvik::app {
namespace {

framework::WindowOptions window_options(const config::WindowConfig& window) {
  framework::WindowOptions options;
  options.label = window.label;
  options.url = window.url;
  options.title = window.title;
  options.width = window.width;
  options.height = window.height;
  options.min_width = window.minWidth;
  options.min_height = window.minHeight;
  options.max_width = window.maxWidth;
  options.max_height = window.maxHeight;
  options.x = window.x;
  options.y = window.y;
  options.center = window.center;
  options.decorations = window.decorations;
  options.visible = window.visible;
  options.resizable = window.resizable;
  options.focus = window.focus;
  options.always_on_top = window.alwaysOnTop;
  options.skip_taskbar = window.skipTaskbar;
  options.maximized = window.maximized;
  return options;
}

// The grant's command and global scopes as one check: no deny pattern of either matches and
// an allow pattern of either does.
framework::ScopeCheck grant_scope_check(const config::CommandGrant& grant) {
  // A grant without scopes gives an empty ScopeCheck, not one that refuses everything. Calling an
  // empty one throws std::bad_function_call, so a user tests it first, as the HTTP transport's
  // send does.
  if (grant.command_scope == nullptr && grant.global_scope == nullptr) return {};
  config::UrlScope merged;
  for (const config::UrlScope* scope : {grant.command_scope, grant.global_scope}) {
    if (scope == nullptr) continue;
    // The patterns are copied, so the returned check keeps no pointer into the tables. Example: a
    // URL allowed by the command scope but matched by a global deny pattern is refused, since both
    // lists end up in one scope.
    merged.allow.insert(merged.allow.end(), scope->allow.begin(), scope->allow.end());
    merged.deny.insert(merged.deny.end(), scope->deny.begin(), scope->deny.end());
  }
  return [merged = std::move(merged)](std::string_view url) { return config::scope_allows(merged, url); };
}

}  // namespace

AppContext build_app_context(assets::EmbeddedAssets assets) {
  return AppContext{
      .package = config::package_info(),
      .windows = config::configured_windows(),
      .assets = assets,
      .default_window_icon = config::default_window_icon(),
      .permissions = std::make_shared<const config::PermissionTables>(),
  };
}

framework::AppContext framework_context(AppContext context) {
  framework::AppContext result;
  result.package = framework::PackageInfo{context.package.name, context.package.version.text(),
                                          std::string(config::IDENTIFIER)};
  for (const auto& window : context.windows) {
    // Entries whose create is false stay out of the framework's window list.
    if (window.create) result.windows.push_back(window_options(window));
  }
  result.assets = [assets = context.assets](std::string_view target) -> Result<framework::Asset> {
    auto response = assets::resolve_request(assets, target);
    if (!response) return Error{response.error()};
    return framework::Asset{std::move(response.value().content_type), std::move(response.value().body)};
  };
  result.default_window_icon = std::move(context.default_window_icon);
  // A refusal is passed on as an error; a grant becomes the URL check built from its scopes, which
  // may be empty.
  result.check_permission = [tables = context.permissions](std::string_view command, std::string_view label,
                                                           std::string_view origin) -> Result<framework::ScopeCheck> {
    auto grant = tables->check(command, label, origin);
    if (!grant) return Error{grant.error()};
    return grant_scope_check(grant.value());
  };
  result.opener_allows = [tables = context.permissions](std::string_view url) {
    return config::scope_allows(tables->opener_scope(), url);
  };
  return result;
}

}  // namespace nuvik::app
