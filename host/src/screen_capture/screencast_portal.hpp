#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "framework/result.hpp"
#include "screen_capture/capture_facility.hpp"
#include "screen_capture/pipewire_capture_stream.hpp"
#include "screen_capture/portal_bus.hpp"
#include "screen_capture/screencast_options.hpp"

namespace nuvik::portal {

// The portal's ScreenCast properties; an error when the bus has no portal or the portal no
// ScreenCast.
Result<ScreenCastOffer> read_screencast_offer(sd_bus* bus);

// A cast the user agreed to: its PipeWire remote (whose `session` owns the portal session and
// the connection), and the restore token that brings the same choice back next time, when the
// portal gave one.
struct ScreenCast {
  pipewire::CastRemote remote;
  std::optional<std::string> restore_token;
};

// The whole handshake on `bus`: CreateSession, SelectSources (one source of `kind`, with the
// restore token of the last share of that kind), Start (the desktop's dialog, which waits on the
// user) and OpenPipeWireRemote. Once `cancel` is set the pending request is closed and the
// answer is kShareCancelled, as when the user cancels the dialog.
Result<ScreenCast> open_screen_cast(Bus bus, const ScreenCastOffer& offer, TargetKind kind,
                                    const std::optional<std::string>& restore_token, const std::atomic<bool>& cancel);

}  // namespace nuvik::portal
