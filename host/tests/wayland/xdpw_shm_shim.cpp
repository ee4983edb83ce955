// Preloaded into xdg-desktop-portal-wlr 0.7 (Debian 12) by scripts/wayland-session.sh where the
// machine has no DRM render node, so that the portal casts over shared memory.
//
// Before it starts a cast, xdpw 0.7 takes one screencopy frame and gives up ("unable to receive a
// valid format from wlr_screencopy") unless that frame announced a DMA-BUF format as well as a
// shared-memory one: it compares its own portal interface version, always 3 or more, where the
// screencopy protocol's was meant. A compositor rendering in software (sway headless with pixman)
// announces shared memory only, so no cast ever starts. Here every screencopy frame's shared-memory
// announcement is followed by a DMA-BUF one of the same format and size. xdpw offers PipeWire
// DMA-BUF buffers only for formats the compositor's linux-dmabuf global lists, and such a
// compositor has none, so the stream still runs on shared memory, which is what it can fill. A
// real DMA-BUF announcement comes after the shared-memory one and so still wins.
#include <dlfcn.h>
#include <wayland-client-core.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// zwlr_screencopy_frame_v1's events in protocol order, as of version 3.
struct FrameListener {
  void (*buffer)(void* data, wl_proxy* frame, std::uint32_t format, std::uint32_t width, std::uint32_t height,
                 std::uint32_t stride);
  void (*flags)(void* data, wl_proxy* frame, std::uint32_t flags);
  void (*ready)(void* data, wl_proxy* frame, std::uint32_t sec_hi, std::uint32_t sec_lo, std::uint32_t nsec);
  void (*failed)(void* data, wl_proxy* frame);
  void (*damage)(void* data, wl_proxy* frame, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                 std::uint32_t height);
  void (*linux_dmabuf)(void* data, wl_proxy* frame, std::uint32_t format, std::uint32_t width, std::uint32_t height);
  void (*buffer_done)(void* data, wl_proxy* frame);
};

constexpr std::uint32_t LINUX_DMABUF_SINCE = 3;

// A listener given in place of the portal's, which it refers to; `events` comes first, so a
// pointer to it is a pointer to the whole.
struct Wrapped {
  FrameListener events;
  const FrameListener* original;
};

// The wl_shm codes are DRM fourcc codes but for the first two.
std::uint32_t drm_format_of(std::uint32_t shm_format) {
  constexpr std::uint32_t DRM_ARGB8888 = 0x34325241;  // 'AR24'
  constexpr std::uint32_t DRM_XRGB8888 = 0x34325258;  // 'XR24'
  if (shm_format == 0) return DRM_ARGB8888;
  if (shm_format == 1) return DRM_XRGB8888;
  return shm_format;
}

void buffer_with_dmabuf(void* data, wl_proxy* frame, std::uint32_t format, std::uint32_t width, std::uint32_t height,
                        std::uint32_t stride) {
  const auto* wrapped = reinterpret_cast<const Wrapped*>(wl_proxy_get_listener(frame));
  wrapped->original->buffer(data, frame, format, width, height, stride);
  if (wl_proxy_get_version(frame) >= LINUX_DMABUF_SINCE && wrapped->original->linux_dmabuf != nullptr) {
    wrapped->original->linux_dmabuf(data, frame, drm_format_of(format), width, height);
  }
}

// One wrapper per listener the portal uses (it has one); a listener beyond them is left as it is.
const FrameListener* wrapper_of(const FrameListener* original) {
  static std::array<Wrapped, 4> wrappers{};
  for (Wrapped& wrapped : wrappers) {
    if (wrapped.original == original) return &wrapped.events;
    if (wrapped.original == nullptr) {
      wrapped.events = *original;
      wrapped.events.buffer = buffer_with_dmabuf;
      wrapped.original = original;
      return &wrapped.events;
    }
  }
  return original;
}

using AddListener = int (*)(wl_proxy*, void (**)(void), void*);

}  // namespace

extern "C" int wl_proxy_add_listener(wl_proxy* proxy, void (**implementation)(void), void* data) {
  static const auto next = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
  if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") == 0) {
    const auto* original = reinterpret_cast<const FrameListener*>(implementation);
    // The listener table is only read through this pointer, as libwayland reads it.
    implementation = reinterpret_cast<void (**)(void)>(const_cast<FrameListener*>(wrapper_of(original)));
  }
  return next(proxy, implementation, data);
}
