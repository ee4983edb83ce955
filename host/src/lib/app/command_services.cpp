#include "lib/app/command_services.hpp"

#include "config/build_settings.hpp"
#include "mf_encoder/create_encoder.hpp"
#include "screen_capture/x11_capture_facility.hpp"

#include <memory>

namespace nuvik::app {

CommandServices host_services() {
  return CommandServices{
      .allow_rule = net::AllowRule{std::string(config::ACCOUNT_SERVER_HOST), config::LOCAL_HTTP},
      .http_client = net::shared_http_client,
      .capture = CaptureBackend{std::make_shared<X11CaptureFacility>(), create_encoder},
      .capture_state = [](const framework::App& app) -> CaptureState& { return app.state<CaptureState>(); },
      .save_dialog_paths = std::make_shared<framework::SaveDialogPaths>(),
  };
}

}  // namespace nuvik::app
