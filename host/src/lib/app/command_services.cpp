/*
 * Ties the host commands to the process's own network client, capture backend and state.
 * capture_state looks CaptureState up at each call, so the application must manage one before a
 * capture command runs.
 */
#include "lib/app/command_services.hpp"

#include "config/build_settings.hpp"
#include "lib/app/data_folder.hpp"

#include <memory>

namespace nuvik::app {

CommandServices host_services() {
  return CommandServices{
      .allow_rule = net::AllowRule{std::string(config::ACCOUNT_SERVER_HOST), config::LOCAL_HTTP},
      .http_client = net::shared_http_client,
      .capture = system_capture_backend(app_data_file(environment_variable, "screencast-restore-tokens")),
      .capture_state = [](const framework::App& app) -> CaptureState& { return app.state<CaptureState>(); },
      .save_dialog_paths = std::make_shared<framework::SaveDialogPaths>(),
  };
}

}  // namespace nuvik::app
