#pragma once

#include "framework/app.hpp"
#include "framework/command.hpp"
#include "framework/context.hpp"
#include "framework/plugin.hpp"
#include "framework/result.hpp"

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace nuvik::framework {

// Assembles the application: plugins in order, managed state, the host-command handler
// and the setup hook. Nothing here creates a window or touches the display.
class AppBuilder {
 public:
  AppBuilder& plugin(Plugin plugin);

  template <class T, class... Args>
  AppBuilder& manage(Args&&... args) {
    states_[typeid(T)] = std::make_shared<T>(std::forward<Args>(args)...);
    return *this;
  }

  AppBuilder& invoke_handler(CommandHandler handler);
  // Called once on the main thread right after the configured windows were created.
  AppBuilder& setup(std::function<Result<Unit>(App& app)> hook);

  // Creates the toolkit application, the web profile and the asset scheme; no window.
  Result<App> build(AppContext context) &&;

 private:
  std::vector<Plugin> plugins_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  CommandHandler handler_;
  std::function<Result<Unit>(App& app)> setup_;
};

}  // namespace nuvik::framework
