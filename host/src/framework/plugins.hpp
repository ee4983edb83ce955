#pragma once

#include "framework/plugin.hpp"

namespace nuvik::framework::plugins {

// Opens addresses within the opener scope with the system's handler; its page script
// sends qualifying link clicks there instead of navigating.
Plugin opener();
// Desktop notifications over the freedesktop notification service.
Plugin notification();
// Native file dialogs (save).
Plugin dialog();
// The host's platform ("linux") and machine facts.
Plugin os();
// The operating system's credential store: a snapshot for the "main" window's page at
// document start, and asynchronous writes.
Plugin credentials();

}  // namespace nuvik::framework::plugins
