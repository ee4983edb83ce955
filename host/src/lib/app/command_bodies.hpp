#pragma once

#include "framework/command.hpp"
#include "framework/result.hpp"
#include "lib/app/command_services.hpp"

#include <memory>
#include <nlohmann/json.hpp>

// The bodies of the nine host commands: each reads its arguments from the call in the
// order of its declaration (the first that cannot be read answers) and runs the command.
namespace nuvik::app::commands {

using Answer = Result<nlohmann::ordered_json>;

Answer greet(const framework::CommandCall& call);
Answer set_unread_badge(const framework::CommandCall& call);
// Blocking: writes only a path that the save dialog answered in this run.
Answer save_file(const CommandServices& services, const framework::CommandCall& call);

// Asynchronous: they start their request and return; the call, kept until the request
// ends, is answered then, and no thread waits for the network meanwhile.
void sso_http(const CommandServices& services, const std::shared_ptr<framework::CommandCall>& call);
void fetch_avatar(const CommandServices& services, const std::shared_ptr<framework::CommandCall>& call);

// Blocking: the desktop portal may have to be started on the session bus first.
Answer list_capture_sources(const CommandServices& services, const framework::CommandCall& call);
// Blocks up to the thumbnail wait for a frame; null for a source without a picture.
Answer capture_thumbnail(const CommandServices& services, const framework::CommandCall& call);
// Blocking: through the desktop portal it answers once the user picked the source in the
// desktop's dialog, or cancelled it. Frames go to the `onFrame` channel; a failed send ends
// the capture.
Answer start_screen_capture(const CommandServices& services, const framework::CommandCall& call);
Answer stop_screen_capture(const CommandServices& services, const framework::CommandCall& call);

}  // namespace nuvik::app::commands
