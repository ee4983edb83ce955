#pragma once

#include <systemd/sd-bus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/result.hpp"

namespace nuvik::portal {

// What the Responses of the ScreenCast calls carry that the cast needs. Each reader takes a
// Response message read up to its results, a{sv}; entries it does not know are skipped.

// CreateSession's "session_handle".
Result<std::string> read_session_handle(sd_bus_message* response);

// Start's "streams" a(ua{sv}) as their PipeWire node ids, and its "restore_token".
struct StartResults {
  std::vector<std::uint32_t> node_ids;
  std::optional<std::string> restore_token;
};
Result<StartResults> read_start_results(sd_bus_message* response);

}  // namespace nuvik::portal
