/*
 * Obtains an activation token over a short-lived Wayland connection, in two blocking round trips.
 * The first lets the registry announce its globals, from which on_global binds the activation
 * interface; the second carries the token request and brings back on_done with the string. Both
 * callbacks write through a data pointer to a local of new_activation_token, which outlives the
 * round trips. A failure at either stage gives nullopt.
 */
#include "framework/qt/wayland_activation.hpp"

#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <string_view>

namespace nuvik::framework::detail {
namespace {

// The owners below are declared after the display's, so they are destroyed first, while the
// connection their proxies belong to is still open.
struct DisplayClose {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroy {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct ActivationDestroy {
  void operator()(xdg_activation_v1* activation) const { xdg_activation_v1_destroy(activation); }
};
struct TokenDestroy {
  void operator()(xdg_activation_token_v1* token) const { xdg_activation_token_v1_destroy(token); }
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* activation = static_cast<xdg_activation_v1**>(data);
  // The first matching global wins; binding another would overwrite the pointer and leak the
  // earlier proxy.
  if (*activation == nullptr && std::string_view(interface) == xdg_activation_v1_interface.name) {
    *activation = static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
  }
}
// Nothing to do, but libwayland aborts on an event whose listener entry is null.
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener REGISTRY_LISTENER{on_global, on_global_remove};

// Copies the text, as the event's string is valid only during the callback.
void on_done(void* data, xdg_activation_token_v1*, const char* token) {
  *static_cast<std::optional<std::string>*>(data) = std::string(token);
}
constexpr xdg_activation_token_v1_listener TOKEN_LISTENER{on_done};

}  // namespace

std::optional<std::string> new_activation_token(const std::string& app_id) {
  const std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
  if (!display) return std::nullopt;
  xdg_activation_v1* found = nullptr;
  const std::unique_ptr<wl_registry, RegistryDestroy> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &REGISTRY_LISTENER, &found);
  if (wl_display_roundtrip(display.get()) < 0 || found == nullptr) return std::nullopt;
  const std::unique_ptr<xdg_activation_v1, ActivationDestroy> activation(found);
  const std::unique_ptr<xdg_activation_token_v1, TokenDestroy> request(
      xdg_activation_v1_get_activation_token(activation.get()));
  std::optional<std::string> token;
  xdg_activation_token_v1_add_listener(request.get(), &TOKEN_LISTENER, &token);
  // The app id has to be set before the commit, which ends the request's setup.
  if (!app_id.empty()) xdg_activation_token_v1_set_app_id(request.get(), app_id.c_str());
  xdg_activation_token_v1_commit(request.get());
  // The compositor answers the commit at once; the token stays valid once this connection is gone,
  // as a launcher's token does for the program it starts.
  if (wl_display_roundtrip(display.get()) < 0) return std::nullopt;
  // Still empty if the round trip ended without a done event.
  return token;
}

}  // namespace nuvik::framework::detail
