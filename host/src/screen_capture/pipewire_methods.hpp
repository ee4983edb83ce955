#pragma once

#include <pipewire/pipewire.h>

namespace nuvik::pipewire {

// Typed forms of the library's method macros, which cast their object the C way.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"

inline void add_core_listener(pw_core* core, spa_hook* listener, const pw_core_events* events, void* data) {
  pw_core_add_listener(core, listener, events, data);
}

// The sequence number of the `done` event that answers it, sent once the server has handled
// everything asked before.
inline int sync_core(pw_core* core) { return pw_core_sync(core, PW_ID_CORE, 0); }

inline void add_registry_listener(pw_registry* registry, spa_hook* listener, const pw_registry_events* events,
                                  void* data) {
  pw_registry_add_listener(registry, listener, events, data);
}

#pragma GCC diagnostic pop

}  // namespace nuvik::pipewire
