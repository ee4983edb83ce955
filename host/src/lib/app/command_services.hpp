#pragma once

#include "framework/app.hpp"
#include "lib/net/http_client.hpp"
#include "screen_capture/capture_commands.hpp"

#include <functional>
#include <string>

namespace nuvik::app {

// What the host commands run on. The host's are the process's own (host_services); tests
// hand in fixture servers and stand-in capture sources.
struct CommandServices {
  // The one https host that the allow rule admits.
  std::string account_server_host;
  net::HttpClientSource http_client;
  CaptureBackend capture;
  // The application's one CaptureState.
  std::function<CaptureState&(const framework::App& app)> capture_state;
};

// ACCOUNT_SERVER_HOST, the shared HTTP client, X11 capture with the encoder selection and
// the managed CaptureState.
CommandServices host_services();

}  // namespace nuvik::app
