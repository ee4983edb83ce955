// A pointer device in a wlroots compositor's seat (zwlr_virtual_pointer_v1), for the headless
// Wayland desktop of scripts/wayland-session.sh. A seat without a pointer device gives clients
// no pointer at all, so `swaymsg seat - cursor press button1` would reach nobody; with it they
// get real pointer events, with the serials that moving or resizing a window needs.
//
// It also moves and presses itself on command, one per line on standard input:
//   move X Y      to layout pixel X, Y (the layout is --extent WIDTHxHEIGHT, 1920x1080 unless given)
//   press         the left button down
//   release       the left button up
// sway moves a window being dragged only on a pointer device's own motion, never on
// `cursor set`. Once the device exists, it writes "ready" to file descriptor 3 and closes it.
#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <poll.h>
#include <unistd.h>
#include <wayland-client.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>

namespace {

struct Extent {
  std::uint32_t width = 1920;
  std::uint32_t height = 1080;
};

struct DisplayClose {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroy {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};
struct ManagerDestroy {
  void operator()(zwlr_virtual_pointer_manager_v1* manager) const { zwlr_virtual_pointer_manager_v1_destroy(manager); }
};
struct PointerDestroy {
  void operator()(zwlr_virtual_pointer_v1* pointer) const { zwlr_virtual_pointer_v1_destroy(pointer); }
};

void on_global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
  auto* manager = static_cast<zwlr_virtual_pointer_manager_v1**>(data);
  if (*manager == nullptr && std::string_view(interface) == zwlr_virtual_pointer_manager_v1_interface.name) {
    *manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  }
}
void on_global_remove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener REGISTRY_LISTENER{on_global, on_global_remove};

std::uint32_t now_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

bool parse_number(std::string_view text, std::uint32_t& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size();
}

// "WIDTHxHEIGHT".
bool parse_extent(std::string_view text, Extent& extent) {
  const auto cross = text.find('x');
  return cross != std::string_view::npos && parse_number(text.substr(0, cross), extent.width) &&
         parse_number(text.substr(cross + 1), extent.height) && extent.width > 0 && extent.height > 0;
}

// Applies one command; false for a line that is none.
bool apply(zwlr_virtual_pointer_v1* pointer, const Extent& extent, std::string_view line) {
  if (line == "press" || line == "release") {
    const auto state = line == "press" ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED;
    zwlr_virtual_pointer_v1_button(pointer, now_ms(), BTN_LEFT, state);
  } else if (line.starts_with("move ")) {
    const std::string_view place = line.substr(5);
    const auto space = place.find(' ');
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    if (space == std::string_view::npos || !parse_number(place.substr(0, space), x) ||
        !parse_number(place.substr(space + 1), y) || x >= extent.width || y >= extent.height) {
      return false;
    }
    zwlr_virtual_pointer_v1_motion_absolute(pointer, now_ms(), x, y, extent.width, extent.height);
  } else {
    return false;
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Extent extent;
  if (argc == 3 && std::string_view(argv[1]) == "--extent") {
    if (!parse_extent(argv[2], extent)) {
      std::fprintf(stderr, "wl_vpointer: an extent is WIDTHxHEIGHT, not %s\n", argv[2]);
      return 2;
    }
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: wl_vpointer [--extent WIDTHxHEIGHT]\n");
    return 2;
  }
  const std::unique_ptr<wl_display, DisplayClose> display(wl_display_connect(nullptr));
  if (!display) {
    std::fprintf(stderr, "wl_vpointer: no Wayland display\n");
    return 1;
  }
  zwlr_virtual_pointer_manager_v1* found = nullptr;
  const std::unique_ptr<wl_registry, RegistryDestroy> registry(wl_display_get_registry(display.get()));
  wl_registry_add_listener(registry.get(), &REGISTRY_LISTENER, &found);
  wl_display_roundtrip(display.get());
  const std::unique_ptr<zwlr_virtual_pointer_manager_v1, ManagerDestroy> manager(found);
  if (!manager) {
    std::fprintf(stderr, "wl_vpointer: the compositor has no zwlr_virtual_pointer_manager_v1\n");
    return 1;
  }
  // No seat given: the compositor's default one.
  const std::unique_ptr<zwlr_virtual_pointer_v1, PointerDestroy> pointer(
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager.get(), nullptr));
  if (wl_display_roundtrip(display.get()) < 0) {
    std::fprintf(stderr, "wl_vpointer: the compositor refused the pointer\n");
    return 1;
  }
  if (write(3, "ready\n", 6) == 6) close(3);

  std::string pending;
  pollfd watched[] = {{wl_display_get_fd(display.get()), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    if (wl_display_flush(display.get()) < 0 || poll(watched, 2, -1) < 0) return 1;
    if (watched[0].revents & (POLLERR | POLLHUP)) return 0;
    if ((watched[0].revents & POLLIN) && wl_display_dispatch(display.get()) < 0) return 0;
    if (!(watched[1].revents & (POLLIN | POLLHUP))) continue;
    char chunk[512];
    const ssize_t got = read(STDIN_FILENO, chunk, sizeof chunk);
    if (got <= 0) {
      // No more commands: the device stays for the compositor's own cursor commands.
      watched[1].fd = -1;
      continue;
    }
    pending.append(chunk, static_cast<std::size_t>(got));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!apply(pointer.get(), extent, line)) std::fprintf(stderr, "wl_vpointer: not a command: %s\n", line.c_str());
    }
  }
}
