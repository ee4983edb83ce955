#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "screen_capture/capture_facility.hpp"

namespace nuvik::portal {

// The ScreenCast portal's numbers, as its interface defines them.
inline constexpr std::uint32_t kMonitorSource = 1;
inline constexpr std::uint32_t kWindowSource = 2;
inline constexpr std::uint32_t kHiddenCursor = 1;
inline constexpr std::uint32_t kEmbeddedCursor = 2;
inline constexpr std::uint32_t kPersistUntilRevoked = 2;
// The first version that keeps a choice with a restore token.
inline constexpr std::uint32_t kRestoreTokenVersion = 4;

// What the portal offers: its version, AvailableSourceTypes and AvailableCursorModes.
struct ScreenCastOffer {
  std::uint32_t version = 0;
  std::uint32_t source_types = 0;
  std::uint32_t cursor_modes = 0;
};

// One entry of an a{sv} option dictionary.
struct Option {
  std::string key;
  std::variant<std::uint32_t, bool, std::string> value;
  friend bool operator==(const Option&, const Option&) = default;
};
using Options = std::vector<Option>;

int append_options(sd_bus_message* message, const Options& options);

std::uint32_t source_type_of(TargetKind kind);

// SelectSources' options but the handle token: one source of the kind, the cursor drawn into
// the frames where the portal can (hidden otherwise), and with a portal that keeps choices,
// kept until revoked and the restore token of the last share of this kind.
Options select_sources_options(const ScreenCastOffer& offer, TargetKind kind,
                               const std::optional<std::string>& restore_token);

}  // namespace nuvik::portal
