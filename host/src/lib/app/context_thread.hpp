#pragma once

#include "lib/app/app_context.hpp"
#include "lib/app/run.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace nuvik::app {

inline constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;
inline constexpr char CONTEXT_THREAD_NAME[] = "nuvik-context";

// The context thread's body: the context, or nothing when its construction ended
// abnormally (an exception escaping the builder).
std::optional<AppContext> context_thread_body(const ContextBuilder& build_context, assets::EmbeddedAssets assets);

struct ContextThreadResult {
  std::optional<AppContext> context;
  std::string spawn_error;  // set when the thread could not be created
};

// Builds the context on a named thread with an 8 MiB stack and joins it.
ContextThreadResult build_context_on_thread(const ContextBuilder& build_context, assets::EmbeddedAssets assets);

}  // namespace nuvik::app
