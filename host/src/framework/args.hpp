#pragma once

#include "framework/channel.hpp"
#include "framework/command.hpp"
#include "framework/result.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::framework {

// Argument readers of host commands. Each looks `key` up in the call's argument object;
// a failure is the argument error the page sees:
//   "invalid args `KEY` for command `NAME`: " + reason
// with the reason "command NAME missing required key KEY", "command NAME expected a
// value for key KEY but the IPC call used a bytes payload", or the JSON reader's
// description of the mismatch.
Result<std::string> read_text(const CommandCall& call, std::string_view key);
Result<std::vector<std::uint8_t>> read_bytes(const CommandCall& call, std::string_view key);
Result<std::uint32_t> read_u32(const CommandCall& call, std::string_view key);
Result<Channel> read_channel(const CommandCall& call, std::string_view key);
// A JSON value of any shape, for commands that read a structured record themselves.
Result<nlohmann::json> read_json(const CommandCall& call, std::string_view key);

// The argument error for `key` of command `command` with the given reason.
std::string argument_error(std::string_view command, std::string_view key, std::string_view reason);

// The JSON reader's description of a value that is not what was expected, e.g.
// "invalid type: string \"x\", expected u32".
std::string invalid_type(const nlohmann::json& value, std::string_view expected);

}  // namespace nuvik::framework
