#include "lib/app/dispatcher.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace nuvik::app {
namespace {

using framework::CommandCall;
using framework::Payload;
using nlohmann::json;

struct Answer {
  bool answered = false;
  bool ok = false;
  json value;
};

// Dispatches one call outside a running application and returns its answer.
std::pair<bool, Answer> dispatch(const std::string& name, Payload payload) {
  Answer answer;
  CommandCall call{name, std::move(payload), framework::Window(), framework::App(),
                   framework::Resolver([&answer](bool ok, json value) {
                     answer = Answer{true, ok, std::move(value)};
                   }),
                   nullptr};
  const bool handled = dispatch_command(call);
  return {handled, answer};
}

std::string contents_of(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(DispatchCommand, UnknownNamesAreLeftToTheFrameworkUnanswered) {
  for (const char* name : {"Greet", "greet ", "", "plugin:os|platform", "save-file", "STOP_SCREEN_CAPTURE"}) {
    const auto [handled, answer] = dispatch(name, json{{"name", "x"}});
    EXPECT_FALSE(handled) << name;
    EXPECT_FALSE(answer.answered) << name;
  }
}

TEST(DispatchCommand, GreetAnswersTheNameUnchanged) {
  const auto [handled, answer] = dispatch("greet", json{{"name", ""}});
  ASSERT_TRUE(handled);
  ASSERT_TRUE(answer.ok);
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("Hello, ! ")) << answer.value;
}

TEST(DispatchCommand, ArgumentErrorsAreAnsweredWithTheFrameworkTexts) {
  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  const Case cases[] = {
      {"greet", json::object(), "invalid args `name` for command `greet`: command greet missing required key name"},
      {"save_file", {{"bytes", {1}}},
       "invalid args `path` for command `save_file`: command save_file missing required key path"},
      {"save_file", {{"path", "x"}},
       "invalid args `bytes` for command `save_file`: command save_file missing required key bytes"},
      {"save_file", {{"path", "x"}, {"bytes", "abc"}},
       "invalid args `bytes` for command `save_file`: invalid type: string \"abc\", expected a sequence"},
      {"save_file", {{"path", "x"}, {"bytes", {256}}},
       "invalid args `bytes` for command `save_file`: invalid value: integer `256`, expected u8"},
      {"set_unread_badge", {{"count", -1}},
       "invalid args `count` for command `set_unread_badge`: invalid value: integer `-1`, expected u32"},
      {"set_unread_badge", {{"count", 4294967296ULL}},
       "invalid args `count` for command `set_unread_badge`: invalid value: integer `4294967296`, expected u32"},
      {"start_screen_capture", {{"onFrame", "__CHANNEL__:1"}},
       "invalid args `sourceId` for command `start_screen_capture`: command start_screen_capture missing required "
       "key sourceId"},
      {"start_screen_capture", {{"sourceId", "display:0"}},
       "invalid args `onFrame` for command `start_screen_capture`: command start_screen_capture missing required "
       "key onFrame"},
  };
  for (const auto& c : cases) {
    const auto [handled, answer] = dispatch(c.command, c.args);
    ASSERT_TRUE(handled) << c.command;
    ASSERT_TRUE(answer.answered) << c.command;
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.value, c.error) << c.command;
  }
}

TEST(DispatchCommand, SaveFileWithABadArgumentWritesNothing) {
  const auto folder = std::filesystem::temp_directory_path() / "nuvik-dispatcher-test";
  std::filesystem::create_directories(folder);
  const auto target = folder / "kept.bin";
  { std::ofstream(target) << "previous"; }
  const auto [handled, answer] = dispatch("save_file", json{{"path", target.string()}, {"bytes", {1, 2, 256}}});
  ASSERT_TRUE(handled);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(contents_of(target), "previous");
  std::filesystem::remove_all(folder);
}

TEST(DispatchCommand, SaveFileWritesExactlyTheBytes) {
  const auto folder = std::filesystem::temp_directory_path() / "nuvik-dispatcher-save";
  std::filesystem::create_directories(folder);
  const auto target = folder / "out.bin";
  { std::ofstream(target) << "a much longer previous content"; }
  const auto [handled, answer] = dispatch("save_file", json{{"path", target.string()}, {"bytes", {104, 105}}});
  ASSERT_TRUE(handled);
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_TRUE(answer.value.is_null());
  EXPECT_EQ(contents_of(target), "hi");
  std::filesystem::remove_all(folder);
}

TEST(DispatchCommand, CaptureCommandsAnswerThatNativeCaptureIsMissingAndStopNeverFails) {
  const auto [listed, list] = dispatch("list_capture_sources", json::object());
  ASSERT_TRUE(listed);
  EXPECT_EQ(list.value, "此系统不支持原生屏幕捕获");
  const auto [started, start] =
      dispatch("start_screen_capture", json{{"sourceId", "display:0"}, {"onFrame", "__CHANNEL__:3"}});
  ASSERT_TRUE(started);
  EXPECT_FALSE(start.ok);
  EXPECT_EQ(start.value, "此系统不支持原生屏幕捕获");
  const auto [stopped, stop] = dispatch("stop_screen_capture", json::object());
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stop.ok);
  EXPECT_TRUE(stop.value.is_null());
}

}  // namespace
}  // namespace nuvik::app
