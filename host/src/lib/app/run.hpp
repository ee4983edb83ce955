#pragma once

#include "lib/app/app_context.hpp"

#include <functional>

namespace nuvik::app {

using ContextBuilder = std::function<AppContext(assets::EmbeddedAssets assets)>;

// Assembles the application and hands the main thread to its event loop; the process
// ends from there (0 when the loop ends, 101 when start-up fails).
[[noreturn]] void run();

// `run` with the context built by `build_context` on the context thread. Lets a test
// program exercise a failing context construction through the real start-up.
[[noreturn]] void run_with(const ContextBuilder& build_context);

// The process entry's body.
[[noreturn]] void main_body();

}  // namespace nuvik::app
