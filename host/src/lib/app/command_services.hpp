#pragma once

#include "framework/app.hpp"
#include "framework/save_dialog_paths.hpp"
#include "lib/net/http_client.hpp"
#include "screen_capture/capture_commands.hpp"

#include <functional>
#include <memory>
#include <string>

namespace nuvik::app {

// What the host commands run on. The host's are the process's own (host_services); tests
// hand in fixture servers and stand-in capture sources.
struct CommandServices {
  // The addresses the network commands reach.
  net::AllowRule allow_rule;
  net::HttpClientSource http_client;
  CaptureBackend capture;
  // The application's one CaptureState.
  std::function<CaptureState&(const framework::App& app)> capture_state;
  // What the save dialog answered: save_file writes nowhere else.
  std::shared_ptr<framework::SaveDialogPaths> save_dialog_paths;
};

// The allow rule of the build settings (ACCOUNT_SERVER_HOST, LOCAL_HTTP), the shared HTTP
// client, the system's capture (the desktop portal on a Wayland session, else X11) with the
// encoder selection, the managed CaptureState and an empty set of save-dialog paths.
CommandServices host_services();

}  // namespace nuvik::app
