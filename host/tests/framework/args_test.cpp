/*
 * Feeds tables of JSON payloads to the argument readers and checks both the values they return and
 * the wording of their errors. call_of wraps a payload in a CommandCall, a reader looks up one key
 * in it, and the result holds either the value or an error naming key and command. Errors are
 * compared as whole strings, except for malformed channel references, where the opening is enough.
 * The channel test also follows a reference back to the page port that the call carried.
 */
#include "framework/args.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nuvik::framework {
namespace {

using nlohmann::json;

// A page port that records what would reach the page, or refuses once "closed".
class RecordingPort : public PagePort {
 public:
  // A refusal leaves the list as it was, so its size counts accepted messages only.
  bool push_callback(std::uint64_t callback_id, json message) override {
    if (closed) return false;
    pushed.emplace_back(callback_id, std::move(message));
    return true;
  }
  // The text is parsed before the closed check runs, so malformed JSON throws even on a closed
  // port.
  bool push_callback_text(std::uint64_t callback_id, std::string json_text) override {
    return push_callback(callback_id, json::parse(json_text));
  }
  bool closed = false;
  std::vector<std::pair<std::uint64_t, json>> pushed;
};

// The resolver's callback does nothing, so a call that goes out of scope unanswered has no effect
// on a test. The page may stay null for readers that produce plain values; a test that sends on a
// channel has to pass one.
CommandCall call_of(std::string name, Payload payload, std::shared_ptr<PagePort> page = nullptr) {
  return CommandCall{std::move(name), std::move(payload), Window(), App(), Resolver([](bool, json) {}),
                     std::move(page)};
}

// The args are the whole payload, key included, which lets a row leave the key out. The label is
// printed on failure to identify the row.
struct ReaderCase {
  const char* label;
  json args;
  const char* expected_error;  // nullptr: reads fine
};

TEST(ArgumentReaders, TextAcceptsAnyStringAndNamesTheMismatch) {
  // A braced pair that starts with a string becomes a JSON object entry. The missing row spells
  // out json::object() because empty braces would give null instead of an object without keys.
  const ReaderCase cases[] = {
      {"plain", {{"name", "Ann"}}, nullptr},
      {"empty", {{"name", ""}}, nullptr},
      {"untrimmed", {{"name", "  x "}}, nullptr},
      {"missing", json::object(), "invalid args `name` for command `greet`: command greet missing required key name"},
      {"number", {{"name", 5}}, "invalid args `name` for command `greet`: invalid type: integer `5`, expected a string"},
      {"null", {{"name", nullptr}}, "invalid args `name` for command `greet`: invalid type: null, expected a string"},
      {"array", {{"name", json::array()}}, "invalid args `name` for command `greet`: invalid type: sequence, expected a string"},
  };
  for (const auto& c : cases) {
    const auto call = call_of("greet", c.args);
    const auto text = read_text(call, "name");
    if (c.expected_error == nullptr) {
      ASSERT_TRUE(text.ok()) << c.label;
      // Comparing with the original string shows that nothing is trimmed: "  x " keeps its three
      // spaces.
      EXPECT_EQ(text.value(), c.args["name"].get<std::string>()) << c.label;
    } else {
      ASSERT_FALSE(text.ok()) << c.label;
      EXPECT_EQ(text.error(), c.expected_error) << c.label;
    }
  }
}

TEST(ArgumentReaders, BytesAreIntegersFrom0To255) {
  // A value that is no array fails as a whole with "expected a sequence", while a bad element is
  // reported by itself with "expected u8". Integers out of range are an invalid value, other kinds
  // an invalid type: {1, 256} names 256, and {1.5} names the floating point number.
  const ReaderCase cases[] = {
      {"bytes", {{"bytes", {0, 1, 255}}}, nullptr},
      {"empty", {{"bytes", json::array()}}, nullptr},
      {"missing", {{"path", "/tmp/x"}},
       "invalid args `bytes` for command `save_file`: command save_file missing required key bytes"},
      {"string", {{"bytes", "abc"}},
       "invalid args `bytes` for command `save_file`: invalid type: string \"abc\", expected a sequence"},
      {"256", {{"bytes", {1, 256}}},
       "invalid args `bytes` for command `save_file`: invalid value: integer `256`, expected u8"},
      {"negative", {{"bytes", {-1}}},
       "invalid args `bytes` for command `save_file`: invalid value: integer `-1`, expected u8"},
      {"fraction", {{"bytes", {1.5}}},
       "invalid args `bytes` for command `save_file`: invalid type: floating point `1.5`, expected u8"},
      {"text element", {{"bytes", {"1"}}},
       "invalid args `bytes` for command `save_file`: invalid type: string \"1\", expected u8"},
  };
  for (const auto& c : cases) {
    const auto call = call_of("save_file", c.args);
    const auto bytes = read_bytes(call, "bytes");
    if (c.expected_error == nullptr) {
      ASSERT_TRUE(bytes.ok()) << c.label;
      EXPECT_EQ(bytes.value(), c.args["bytes"].get<std::vector<std::uint8_t>>()) << c.label;
    } else {
      ASSERT_FALSE(bytes.ok()) << c.label;
      EXPECT_EQ(bytes.error(), c.expected_error) << c.label;
    }
  }
}

TEST(ArgumentReaders, U32CoversItsWholeRangeAndNothingElse) {
  // The limit is 2^32 - 1: 4294967295 is read and 4294967296 is the first integer refused. Neither
  // the text "3" nor true is converted to a number.
  const ReaderCase cases[] = {
      {"zero", {{"count", 0}}, nullptr},
      {"max", {{"count", 4294967295U}}, nullptr},
      {"negative", {{"count", -1}},
       "invalid args `count` for command `set_unread_badge`: invalid value: integer `-1`, expected u32"},
      {"too large", {{"count", 4294967296ULL}},
       "invalid args `count` for command `set_unread_badge`: invalid value: integer `4294967296`, expected u32"},
      {"fraction", {{"count", 2.5}},
       "invalid args `count` for command `set_unread_badge`: invalid type: floating point `2.5`, expected u32"},
      {"text", {{"count", "3"}},
       "invalid args `count` for command `set_unread_badge`: invalid type: string \"3\", expected u32"},
      {"boolean", {{"count", true}},
       "invalid args `count` for command `set_unread_badge`: invalid type: boolean `true`, expected u32"},
  };
  for (const auto& c : cases) {
    const auto call = call_of("set_unread_badge", c.args);
    const auto count = read_u32(call, "count");
    if (c.expected_error == nullptr) {
      ASSERT_TRUE(count.ok()) << c.label;
      // The expected number is taken as 64 bits, so it is not narrowed to the width under test
      // before the comparison.
      EXPECT_EQ(count.value(), c.args["count"].get<std::uint64_t>()) << c.label;
    } else {
      ASSERT_FALSE(count.ok()) << c.label;
      EXPECT_EQ(count.error(), c.expected_error) << c.label;
    }
  }
}

// A bytes payload has no keys, so the kind of payload decides before any lookup or type check.
// That holds for read_bytes too: it does not take the raw payload as the value of the key.
TEST(ArgumentReaders, EveryReaderRefusesABytesPayloadNamingKeyAndCommand) {
  const auto call = call_of("save_file", std::vector<std::uint8_t>{1, 2, 3});
  const std::string expected =
      "invalid args `path` for command `save_file`: command save_file expected a value for key path but the IPC "
      "call used a bytes payload";
  EXPECT_EQ(read_text(call, "path").error(), expected);
  EXPECT_EQ(read_bytes(call, "path").error(), expected);
  EXPECT_EQ(read_u32(call, "path").error(), expected);
  EXPECT_EQ(read_channel(call, "path").error(), expected);
}

TEST(ArgumentReaders, ChannelReadsThePagesReferenceAndSendsThroughItsPage) {
  auto page = std::make_shared<RecordingPort>();
  const auto call = call_of("start_screen_capture", json{{"onFrame", "__CHANNEL__:42"}}, page);
  // The digits after the colon become the id, so "__CHANNEL__:42" gives 42.
  auto channel = read_channel(call, "onFrame");
  ASSERT_TRUE(channel.ok());
  EXPECT_EQ(channel.value().id(), 42U);
  EXPECT_TRUE(channel.value().send({{"k", true}}).ok());
  // One send makes one push, under the id from the reference and on the port passed with the call.
  ASSERT_EQ(page->pushed.size(), 1U);
  EXPECT_EQ(page->pushed[0].first, 42U);

  // In turn: no digits, a letter after a digit, a different prefix, and a number where a string is
  // needed.
  for (const json& bad : {json("__CHANNEL__:"), json("__CHANNEL__:4x"), json("channel:4"), json(4)}) {
    const auto refused = read_channel(call_of("start_screen_capture", json{{"onFrame", bad}}, page), "onFrame");
    ASSERT_FALSE(refused.ok()) << bad.dump();
    // The comparison stops after "invalid ", which leaves open whether a wrong type or a wrong
    // value is reported.
    EXPECT_TRUE(refused.error().starts_with("invalid args `onFrame` for command `start_screen_capture`: invalid "))
        << refused.error();
  }
}

// A wrong value is quoted by its first 64 characters only, cut between UTF-8 characters.
TEST(ArgumentReaders, AWrongValueIsQuotedByAShortPrefix) {
  // Ten mebibytes of text, which an error quoting the full value would carry along.
  const std::string huge(10 * 1024 * 1024, 'a');
  // This is 65 characters but 69 bytes, as each of the last two takes three bytes in UTF-8.
  // Character 64 is the first of them and must survive whole; a cut at byte 64 would split it.
  const std::string chinese = std::string(63, 'x') + "字字";
  // Exactly 64 characters are quoted in full without an ellipsis; the ellipsis appears only when
  // something was left out.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(64, 'a'), "\"" + std::string(64, 'a') + "\""},
      {huge, "\"" + std::string(64, 'a') + "…\""},
      {chinese, "\"" + std::string(63, 'x') + "字…\""},
  };
  for (const auto& [value, quoted] : cases) {
    EXPECT_EQ(read_u32(call_of("set_unread_badge", json{{"count", value}}), "count").error(),
              "invalid args `count` for command `set_unread_badge`: invalid type: string " + quoted + ", expected u32");
  }
  // An unknown command's name is cut at the same length, but stands without quotes.
  EXPECT_EQ(command_not_found(huge), "Command " + std::string(64, 'a') + "… not found");
}

// Looking up a string key on a JSON array throws in nlohmann::json, so the reader has to treat a
// payload of another kind as one that lacks the key.
TEST(ArgumentReaders, AnArgumentObjectThatIsNotAnObjectLacksEveryKey) {
  const auto call = call_of("greet", json::array({"Ann"}));
  EXPECT_EQ(read_text(call, "name").error(),
            "invalid args `name` for command `greet`: command greet missing required key name");
}

}  // namespace
}  // namespace nuvik::framework
