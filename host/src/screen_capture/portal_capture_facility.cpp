/*
 * Presents the desktop's screen-cast portal as capture targets and turns a chosen one into a
 * stream. The portal's offer is cached and decides which targets are listed. open() runs the
 * handshake on a fresh connection, passing in the token stored for that kind and storing the one
 * that comes back. The cast it returns holds the remote until build_stream hands it to the
 * configured builder. One mutex guards the offer and the token file, but it is not held during bus
 * calls, so a dialog left open does not block other callers.
 */
#include "screen_capture/portal_capture_facility.hpp"

#include <unistd.h>

#include <cstdio>

#include "screen_capture/portal_bus.hpp"
#include "screen_capture/restore_tokens.hpp"
#include "screen_capture/screencast_portal.hpp"

namespace nuvik {

namespace {

// The cast the user agreed to, until the capture thread builds its stream from it.
class OpenedCast final : public OpenedTarget {
 public:
  OpenedCast(pipewire::CastRemote remote, CastStreamBuilder build)
      : remote_(std::move(remote)), build_(std::move(build)) {}
  OpenedCast(const OpenedCast&) = delete;
  OpenedCast& operator=(const OpenedCast&) = delete;
  // Closes the descriptor only if no stream took it over.
  ~OpenedCast() override {
    if (remote_.fd >= 0) close(remote_.fd);
  }

  Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureSettings& settings) override {
    pipewire::CastRemote remote = std::move(remote_);
    // Moving an int merely copies it; without this reset, the destructor would close a descriptor
    // that the stream now owns.
    remote_.fd = -1;
    return build_(std::move(remote), settings);
  }

 private:
  pipewire::CastRemote remote_;
  CastStreamBuilder build_;
};

}  // namespace

std::vector<CaptureTarget> portal_targets(std::uint32_t source_types) {
  std::vector<CaptureTarget> targets;
  for (const TargetKind kind : {TargetKind::display, TargetKind::window}) {
    const std::uint32_t type = portal::source_type_of(kind);
    // With source_types 3, both the display (1) and the window (2) are listed; with 2, only the
    // window.
    if ((source_types & type) != 0) targets.push_back({kind, type, "", 0, true});
  }
  return targets;
}

Result<portal::ScreenCastOffer> PortalCaptureFacility::offer() const {
  {
    const std::lock_guard lock(mutex_);
    // The lock ends with this block. Two early callers may therefore both ask the portal, and the
    // later result replaces the earlier. A failure is not cached, so the next call tries again.
    if (offer_) return *offer_;
  }
  auto bus = portal::connect_bus(settings_.bus_address);
  if (!bus) return error(bus.error());
  auto read = portal::read_screencast_offer(bus.value().get());
  if (!read) return error(read.error());
  const std::lock_guard lock(mutex_);
  offer_ = read.value();
  return read;
}

bool PortalCaptureFacility::supported() const {
  auto offered = offer();
  return offered && !portal_targets(offered.value().source_types).empty();
}

Result<std::vector<CaptureTarget>> PortalCaptureFacility::enumerate() {
  auto offered = offer();
  if (!offered) return error(offered.error());
  return portal_targets(offered.value().source_types);
}

Result<std::unique_ptr<OpenedTarget>> PortalCaptureFacility::open(const CaptureTarget& target,
                                                                  const std::atomic<bool>& cancel) {
  auto offered = offer();
  if (!offered) return error(offered.error());
  auto bus = portal::connect_bus(settings_.bus_address);
  if (!bus) return error(bus.error());
  std::optional<std::string> token;
  {
    const std::lock_guard lock(mutex_);
    token = read_restore_tokens(settings_.restore_token_file).of(target.kind);
  }
  auto cast = portal::open_screen_cast(std::move(bus.value()), offered.value(), target.kind, token, cancel);
  // A cancelled or failed handshake returns here, leaving the token file as it was.
  if (!cast) return error(cast.error());
  // A token is good for one share: the next one brings back this choice, or none is kept.
  keep_restore_token(target.kind, std::move(cast.value().restore_token));
  return std::unique_ptr<OpenedTarget>(
      std::make_unique<OpenedCast>(std::move(cast.value().remote), settings_.build_cast_stream));
}

void PortalCaptureFacility::keep_restore_token(TargetKind kind, std::optional<std::string> token) {
  const std::lock_guard lock(mutex_);
  // Read again under the lock, so that the other kind's token survives the rewrite.
  RestoreTokens tokens = read_restore_tokens(settings_.restore_token_file);
  if (tokens.of(kind) == token) return;
  tokens.of(kind) = std::move(token);
  // A failed write is only logged: the share itself goes ahead.
  if (auto written = write_restore_tokens(settings_.restore_token_file, tokens); !written) {
    std::fprintf(stderr, "[capture] %s\n", written.error().c_str());
  }
}

Result<std::unique_ptr<CaptureStream>> PortalCaptureFacility::build_stream(const CaptureTarget&,
                                                                           const CaptureSettings&) {
  return error("须先在桌面的对话框中选择共享的内容");
}

}  // namespace nuvik
