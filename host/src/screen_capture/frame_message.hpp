#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace nuvik {

// The page's onFrame channel: takes one message's JSON text; false once the channel is
// gone. Callable from any thread.
using FrameSink = std::function<bool(std::string json_text)>;

// One encoded access unit for the page: key-frame mark, microseconds since the encode
// thread started, Annex-B bytes.
struct FrameMessage {
  bool key = false;
  std::uint64_t time_us = 0;
  std::span<const std::uint8_t> access_unit;
  // The picture of the access unit before it again: the source showed no change.
  bool still = false;
};

// {"k":…,"t":…,"d":"<base64>"} with the keys in that order, and "s":true before "d" for a still picture.
std::string serialize_frame_message(const FrameMessage& message);

// The last message of a capture whose source ended by itself (a closed window, the desktop ended
// the cast): the page ends its share. A stopped capture sends none.
inline constexpr const char* kSourceEndedMessage = R"({"end":true})";

}  // namespace nuvik
