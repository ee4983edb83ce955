#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "screen_capture/capture_facility.hpp"
#include "screen_capture/pipewire_capture_stream.hpp"
#include "screen_capture/screencast_options.hpp"

namespace nuvik {

using CastStreamBuilder =
    std::function<Result<std::unique_ptr<CaptureStream>>(pipewire::CastRemote remote, const CaptureSettings& settings)>;

struct PortalSettings {
  // The bus the portal is on; the user's session bus when empty.
  std::string bus_address;
  // Where the portal's restore tokens are kept between shares.
  std::filesystem::path restore_token_file;
  CastStreamBuilder build_cast_stream = pipewire::build_cast_stream;
};

// One target per kind of source the portal offers ("display:1" for a screen, "window:2" for a
// window), each picked in the desktop's dialog when a share starts.
std::vector<CaptureTarget> portal_targets(std::uint32_t source_types);

// Capture through the desktop's ScreenCast portal, with frames from PipeWire. Opening a target
// runs the portal's handshake on a connection of its own, which the cast keeps until its stream
// goes. What the portal offers is read once, on the first call that succeeds.
class PortalCaptureFacility final : public CaptureFacility {
 public:
  explicit PortalCaptureFacility(PortalSettings settings) : settings_(std::move(settings)) {}

  [[nodiscard]] bool supported() const override;
  Result<std::vector<CaptureTarget>> enumerate() override;
  Result<std::unique_ptr<OpenedTarget>> open(const CaptureTarget& target, const std::atomic<bool>& cancel) override;
  // Refused: a cast's stream is built only from what open() answered.
  Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureTarget& target,
                                                      const CaptureSettings& settings) override;

 private:
  Result<portal::ScreenCastOffer> offer() const;
  void keep_restore_token(TargetKind kind, std::optional<std::string> token);

  const PortalSettings settings_;
  // Guards the offer and the token file.
  mutable std::mutex mutex_;
  mutable std::optional<portal::ScreenCastOffer> offer_;
};

}  // namespace nuvik
