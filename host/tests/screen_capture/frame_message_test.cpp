/*
 * Pins the exact text of the frame messages and the base64 inside them. Keys are compared as raw
 * strings, so their order counts, and some messages are also parsed as JSON to show that a reader
 * gets the same values back.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "screen_capture/base64.hpp"
#include "screen_capture/frame_message.hpp"

namespace nuvik {
namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, StandardAlphabetWithPadding) {
  // Lengths 0 to 6 cover each padding case. The last entry splits into the six-bit values 62, 63,
  // 62, 63, the two symbols "+" and "/".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBF", "+/+/"},
  };
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(base64_encode(bytes_of(plain)), encoded) << plain;
}

TEST(FrameMessage, KeysInOrderAndReadableAsJson) {
  const std::vector<std::uint8_t> unit = {0, 0, 0, 1, 0x65, 0xFF};
  // The largest 64-bit time must keep all its digits, which a double could not hold.
  const std::string text = serialize_frame_message({true, 18'446'744'073'709'551'615ull, unit});
  EXPECT_EQ(text, R"({"k":true,"t":18446744073709551615,"d":"AAAAAWX/"})");
  const auto parsed = nlohmann::json::parse(serialize_frame_message({false, 33'366, unit}));
  EXPECT_EQ(parsed["k"], false);
  EXPECT_EQ(parsed["t"].get<std::uint64_t>(), 33'366u);
  EXPECT_EQ(parsed["d"], "AAAAAWX/");
}

TEST(FrameMessage, AStillPictureIsMarkedBeforeItsData) {
  const std::vector<std::uint8_t> unit = {0, 0, 0, 1, 0x41};
  EXPECT_EQ(serialize_frame_message({false, 7, unit, true}), R"({"k":false,"t":7,"s":true,"d":"AAAAAUE="})");
  // An unset mark leaves the "s" key out rather than writing false.
  EXPECT_EQ(serialize_frame_message({false, 7, unit, false}), R"({"k":false,"t":7,"d":"AAAAAUE="})");
}

// The page reads it as the share's end, and never as a frame: it has none of a frame's keys.
TEST(FrameMessage, TheEndMessageIsAnObjectWithEndTrueAlone) {
  EXPECT_EQ(nlohmann::json::parse(kSourceEndedMessage), (nlohmann::json{{"end", true}}));
}

}  // namespace
}  // namespace nuvik
