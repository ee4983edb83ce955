#pragma once

#include "framework/http_transport.hpp"
#include "framework/plugin.hpp"
#include "framework/save_dialog_paths.hpp"

#include <memory>

namespace nuvik::framework::plugins {

// Opens addresses within the opener scope with the system's handler (a mailto: address
// without the fields that attach local files); its page script sends qualifying link clicks
// there instead of navigating.
Plugin opener();
// Desktop notifications over the freedesktop notification service, title and body escaped
// for markup; one with the tag of an earlier one replaces it (see NotificationCenter).
Plugin notification();
// Native file dialogs (save), proposing only the name of a suggested path. Every path the
// save dialog answers is added to `chosen`.
Plugin dialog(std::shared_ptr<SaveDialogPaths> chosen);
// The host's platform ("linux") and machine facts.
Plugin os();
// The page's fetch within the HTTP scope, over the application's transport. Requests are
// described, sent, read and cancelled by resource id, as the page's HTTP module does.
Plugin http(HttpTransport transport);
// The operating system's credential store: a snapshot for the "main" window's page at
// document start, and asynchronous writes.
Plugin credentials();

}  // namespace nuvik::framework::plugins
