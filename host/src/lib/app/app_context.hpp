#pragma once

#include "config/identity.hpp"
#include "config/permissions.hpp"
#include "config/rgba_image.hpp"
#include "config/window.hpp"
#include "framework/context.hpp"
#include "lib/assets/embedded_assets.hpp"

#include <memory>
#include <vector>

namespace nuvik::app {

// The application context: configuration, the page's files, the default window icon,
// package information and the permission tables. Built once, then only read.
struct AppContext {
  config::PackageInfo package;
  std::vector<config::WindowConfig> windows;
  assets::EmbeddedAssets assets;
  config::RgbaImage default_window_icon;
  std::shared_ptr<const config::PermissionTables> permissions;
};

// Builds the whole context from constants and the given assets.
AppContext build_app_context(assets::EmbeddedAssets assets);

// The framework's view of the context: windows, asset lookup with its fallbacks,
// permission check and opener scope.
framework::AppContext framework_context(AppContext context);

}  // namespace nuvik::app
