/*
 * Sends commands by name with JSON arguments to the dispatcher and checks the answers, including
 * exact error texts and key order. The fixture supplies the services: fake capture targets with
 * the real encoder selection, an HTTP client source that counts its uses, and the list of paths
 * answered by the save dialog. An answer arrives through a resolver, possibly on another thread,
 * so the helpers wait for it; capture frames take a separate path, to a recording page. Tests
 * adjust the services before they dispatch.
 */
#include "lib/app/dispatcher.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>

#include "capture_fakes.hpp"
#include "fixture_server.hpp"
#include "mf_encoder/create_encoder.hpp"
#include "test_decoding.hpp"

namespace nuvik::app {
namespace {

using framework::CommandCall;
using framework::Payload;
using nlohmann::json;
using nlohmann::ordered_json;
using net::testing_support::CountingClientSource;
using net::testing_support::DripServer;
using net::testing_support::FixtureServer;
using net::testing_support::kDevelopmentRule;

// Stays unanswered when the resolver is never called. Otherwise the value holds the result or,
// when not ok, the error; the ordered JSON type keeps the keys in the order in which they were
// written.
struct Answer {
  bool answered = false;
  bool ok = false;
  ordered_json value;
};

// A page that keeps what is pushed to its channels, as the text that would reach it,
// until it goes away.
class RecordingPage : public framework::PagePort {
 public:
  // Goes through the text form, so both ways of pushing are recorded alike and refused alike once
  // the page is gone.
  bool push_callback(std::uint64_t callback_id, json message) override {
    return push_callback_text(callback_id, message.dump());
  }
  bool push_callback_text(std::uint64_t callback_id, std::string json_text) override {
    const std::lock_guard lock(mutex_);
    // False tells the sender that the page no longer takes messages, and the message is not
    // recorded.
    if (gone_) return false;
    messages_.emplace_back(callback_id, ordered_json::parse(json_text));
    changed_.notify_all();
    return true;
  }
  void go_away() {
    const std::lock_guard lock(mutex_);
    gone_ = true;
  }
  // Returns a copy of all messages so far, which may be more than asked for. After ten seconds it
  // returns with fewer, so a caller that needs the count must check the size.
  std::vector<std::pair<std::uint64_t, ordered_json>> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::seconds(10), [&] { return messages_.size() >= count; });
    return messages_;
  }
  std::size_t count() {
    const std::lock_guard lock(mutex_);
    return messages_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool gone_ = false;
  std::vector<std::pair<std::uint64_t, ordered_json>> messages_;
};

// The commands over stand-ins: fake capture targets with the real encoder selection, a
// local CaptureState, and the HTTP client of the test.
class Dispatch : public ::testing::Test {
 protected:
  Dispatch() {
    // One display, one named window and one window whose name is only spaces, which the source
    // list must leave out.
    facility_->targets = {{TargetKind::display, 65537, "Screen", 1}, {TargetKind::window, 42, "Editor", 2},
                          {TargetKind::window, 43, "  ", 3}};
    // This rule lets the tests reach their local servers, while other hosts such as example.com
    // are still refused.
    services_.allow_rule = kDevelopmentRule;
    services_.http_client = clients_.source();
    services_.capture = CaptureBackend{facility_, create_encoder};
    // Hands out the fixture's own state whatever application is passed, so no running application
    // is needed.
    services_.capture_state = [this](const framework::App&) -> CaptureState& { return state_; };
    services_.save_dialog_paths = std::make_shared<framework::SaveDialogPaths>();
  }
  // Ends a capture that a test left running. The destructor's body runs before the members are
  // destroyed, so the state, the page and the facility still exist while the capture stops.
  ~Dispatch() override { stop_screen_capture(state_); }

  // Dispatches one call outside a running application (worker tasks then run at once) and,
  // when it was handled, waits for its answer, which a network command gives from the
  // client's network thread.
  std::pair<bool, Answer> dispatch(const std::string& name, Payload payload) {
    struct Answered {
      std::mutex mutex;
      std::condition_variable changed;
      Answer answer;
    };
    // Shared with the resolver, so an answer that comes after the wait below has timed out still
    // writes to living memory.
    auto answered = std::make_shared<Answered>();
    CommandCall call{name, std::move(payload), framework::Window(), framework::App(),
                     framework::Resolver([answered](bool ok, ordered_json value) {
                       const std::lock_guard lock(answered->mutex);
                       answered->answer = Answer{true, ok, std::move(value)};
                       answered->changed.notify_all();
                     }),
                     page_};
    const bool handled = dispatch_command(services_, call);
    std::unique_lock lock(answered->mutex);
    // The condition is checked under the lock before waiting, so an answer given during the
    // dispatch call itself is not missed. An unhandled command is not waited for, since nobody
    // would answer it.
    if (handled) answered->changed.wait_for(lock, std::chrono::seconds(30), [&] { return answered->answer.answered; });
    return {handled, answered->answer};
  }

  // For commands that must be handled. It uses expectations because an assertion cannot return
  // from a function with a result; on failure the caller gets an unanswered value.
  Answer answer_of(const std::string& name, Payload payload) {
    auto [handled, answer] = dispatch(name, std::move(payload));
    EXPECT_TRUE(handled) << name;
    EXPECT_TRUE(answer.answered) << name;
    return answer;
  }

  // Shared with the capture backend, so a test can change targets, frames or support after the
  // fixture has been built and the commands see the change.
  std::shared_ptr<testing::FakeFacility> facility_ = std::make_shared<testing::FakeFacility>();
  CaptureState state_;
  CountingClientSource clients_;
  CommandServices services_;
  std::shared_ptr<RecordingPage> page_ = std::make_shared<RecordingPage>();
};

// A file that is missing or empty gives an empty string, so callers check existence separately
// where it matters.
std::string contents_of(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST_F(Dispatch, UnknownNamesAreLeftToTheFrameworkUnanswered) {
  // Names must match exactly: a capital letter, a trailing space or a hyphen in place of an
  // underscore makes a name unknown.
  for (const char* name : {"Greet", "greet ", "", "plugin:os|platform", "save-file", "STOP_SCREEN_CAPTURE"}) {
    const auto [handled, answer] = dispatch(name, json{{"name", "x"}});
    EXPECT_FALSE(handled) << name;
    EXPECT_FALSE(answer.answered) << name;
  }
}

TEST_F(Dispatch, GreetAnswersTheNameUnchanged) {
  const auto [handled, answer] = dispatch("greet", json{{"name", ""}});
  ASSERT_TRUE(handled);
  ASSERT_TRUE(answer.ok);
  // The empty name is put between "Hello, " and "! " as it is, without a default or an error.
  EXPECT_TRUE(answer.value.get<std::string>().starts_with("Hello, ! ")) << answer.value;
}

TEST_F(Dispatch, ArgumentErrorsAreAnsweredWithTheFrameworkTexts) {
  struct Case {
    const char* command;
    json args;
    const char* error;
  };
  // The numeric rows sit just outside their types: 256 is one above the largest u8, and 4294967296
  // is one above the largest u32. Digits in a string are not converted. The path "x" was never
  // answered by the dialog, yet the complaint is about the bytes, so arguments are decoded before
  // the path is judged.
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
      {"set_unread_badge", {{"count", "09902"}},
       "invalid args `count` for command `set_unread_badge`: invalid type: string \"09902\", expected u32"},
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

TEST_F(Dispatch, SaveFileWithABadArgumentWritesNothing) {
  const auto folder = std::filesystem::temp_directory_path() / "nuvik-dispatcher-test";
  std::filesystem::create_directories(folder);
  const auto target = folder / "kept.bin";
  { std::ofstream(target) << "previous"; }
  // The path is listed, which leaves the bad byte as the only reason for the refusal.
  services_.save_dialog_paths->add(target.string());
  // The first two bytes are valid and the third is not. The whole list has to be decoded before
  // the file is opened, or the previous content would be cut or partly overwritten.
  const auto [handled, answer] = dispatch("save_file", json{{"path", target.string()}, {"bytes", {1, 2, 256}}});
  ASSERT_TRUE(handled);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(contents_of(target), "previous");
  std::filesystem::remove_all(folder);
}

// Only a path that the save dialog answered, exactly as it answered it, is written, and
// only when it is a regular file. A reader is kept on the pipe, so a writer that opened it
// would fail the test rather than hang it.
TEST_F(Dispatch, SaveFileWritesOnlyARegularFileTheSaveDialogAnswered) {
  namespace fs = std::filesystem;
  // The process id keeps simultaneous runs apart, and the removal clears what an earlier run with
  // the same id may have left.
  const auto folder = fs::temp_directory_path() / ("nuvik-dispatcher-save-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const auto chosen = folder / "chosen.bin";
  const auto unlisted = folder / "unlisted.bin";
  const auto pipe = folder / "pipe";
  { std::ofstream(chosen) << "a much longer previous content"; }
  { std::ofstream(unlisted) << "keep"; }
  // What the system would write for a dialog's answer cut at its NUL byte.
  const auto cut = folder / "card.png";
  const std::string with_nul = cut.string() + std::string(1, '\0') + ".txt";
  { std::ofstream(cut) << "keep"; }
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // Without the non-blocking flag, opening a pipe for reading would wait until a writer appears.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  services_.save_dialog_paths->add(chosen.string());
  // The pipe and the path with the NUL byte are listed too, so their rows reach the later checks
  // instead of being refused as unknown.
  services_.save_dialog_paths->add(pipe.string());
  services_.save_dialog_paths->add(with_nul);

  const std::string unlisted_error = "不允许的路径: 不是保存对话框选择的文件";
  // An empty error means that the write succeeds. The unlisted rows cover an existing file, a new
  // one and another spelling of a listed path.
  const std::pair<std::string, std::string> cases[] = {
      {chosen.string(), ""},
      {unlisted.string(), unlisted_error},
      {(folder / "new.bin").string(), unlisted_error},
      {(folder / "." / "chosen.bin").string(), unlisted_error},  // the same file, not the answered text
      {pipe.string(), "不允许的路径: 不是普通文件"},
      {with_nul, "不允许的路径: 路径中有空字节"},
  };
  for (const auto& [path, error] : cases) {
    // The two bytes are the letters "hi".
    const auto [handled, answer] = dispatch("save_file", json{{"path", path}, {"bytes", {104, 105}}});
    ASSERT_TRUE(handled) << path;
    ASSERT_TRUE(answer.answered) << path;
    EXPECT_EQ(answer.ok, error.empty()) << path;
    EXPECT_EQ(answer.value, error.empty() ? ordered_json(nullptr) : ordered_json(error)) << path;
  }
  // The longer previous content is gone completely, so the file was replaced and not just
  // overwritten at its start.
  EXPECT_EQ(contents_of(chosen), "hi");
  EXPECT_EQ(contents_of(unlisted), "keep");
  EXPECT_EQ(contents_of(cut), "keep");
  EXPECT_FALSE(fs::exists(folder / "new.bin"));
  EXPECT_TRUE(fs::is_fifo(pipe));
  char byte = 0;
  // Reading an empty pipe that has no writer returns 0; a byte written to it would have made this
  // 1.
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "nothing reached the pipe";
  ::close(reader);
  fs::remove_all(folder);
}

TEST_F(Dispatch, SsoHttpDecodesItsRequestInItsTaskAndAnswersTheReplyInKeyOrder) {
  FixtureServer server;
  server.on("/api/auth/sign-in/email", [](const httplib::Request& request, httplib::Response& response) {
    // The status depends on the cookie, so the 200 expected below proves that the Cookie header
    // was forwarded.
    response.status = request.get_header_value("Cookie") == "trust=1" ? 200 : 401;
    response.set_header("Set-Cookie", "session=abc; HttpOnly");
    response.set_header("set-auth-token", "token-1");
    // Echoes the request body, which lets the reply's body show what the server received.
    response.set_content(request.body, "application/json");
  });
  server.start();
  // The method is in lower case on purpose and must still be accepted. X-Other is a header that
  // the command must not pass on.
  const json request = {{"method", "post"},
                        {"url", server.url("/api/auth/sign-in/email")},
                        {"headers", {{"Cookie", "trust=1"}, {"Content-Type", "application/json"}, {"X-Other", "x"}}},
                        {"body", R"({"email":"a@b.c"})"}};
  const Answer reply = answer_of("sso_http", json{{"request", request}});
  ASSERT_TRUE(reply.ok) << reply.value;
  // Comparing JSON objects would not state the order as plainly, so the keys are collected in the
  // order in which the reply holds them.
  std::vector<std::string> keys;
  for (const auto& item : reply.value.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"status", "ok", "headers", "setCookies", "body"}));
  EXPECT_EQ(reply.value["status"], 200);
  EXPECT_EQ(reply.value["ok"], true);
  EXPECT_EQ(reply.value["headers"]["set-auth-token"], "token-1");
  EXPECT_EQ(reply.value["setCookies"], ordered_json({"session=abc; HttpOnly"}));
  EXPECT_EQ(reply.value["body"], R"({"email":"a@b.c"})");
  // The server saw one request, and X-Other was absent from it, while the reply above shows that
  // the cookie and the body arrived.
  ASSERT_EQ(server.seen().size(), 1U);
  EXPECT_TRUE(server.seen()[0].values("X-Other").empty());
}

TEST_F(Dispatch, SsoHttpAndFetchAvatarRefusalsUseTheirTexts) {
  struct Case {
    const char* command;
    json args;
    std::string error;
  };
  const json no_url = {{"method", "GET"}, {"headers", json::object()}};
  // The request is also refused as an array when its length is wrong: 3 elements where 4 are
  // expected. As an object it may omit the body, as the PUT and example.com rows do, and they get
  // as far as the method and host checks.
  const Case cases[] = {
      {"sso_http", json::object(),
       "invalid args `request` for command `sso_http`: command sso_http missing required key request"},
      {"sso_http", {{"request", no_url}}, "invalid args `request` for command `sso_http`: missing field `url`"},
      {"sso_http", {{"request", json::array({"GET", "http://127.0.0.1:1/", json::object()})}},
       "invalid args `request` for command `sso_http`: invalid length 3, expected struct SsoRequest with 4 elements"},
      {"sso_http", {{"request", {{"method", "PUT"}, {"url", "http://127.0.0.1:1/"}, {"headers", json::object()}}}},
       "不允许的方法: PUT"},
      {"sso_http", {{"request", {{"method", "GET"}, {"url", "https://example.com/"}, {"headers", json::object()}}}},
       "不允许的主机: example.com"},
      {"fetch_avatar", json::object(),
       "invalid args `url` for command `fetch_avatar`: command fetch_avatar missing required key url"},
      {"fetch_avatar", {{"url", 5}}, "invalid args `url` for command `fetch_avatar`: invalid type: integer `5`, expected a string"},
      {"fetch_avatar", {{"url", "http://example.com/a.png"}}, "不允许的主机: example.com"},
  };
  for (const auto& c : cases) {
    const Answer answer = answer_of(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.command << " " << c.args;
    EXPECT_EQ(answer.value, c.error) << c.command << " " << c.args;
  }
  // The client is obtained only after the arguments, the method and the host have passed, so a
  // refusal costs no client.
  EXPECT_EQ(clients_.calls(), 0) << "no refused request builds the client";
}

TEST_F(Dispatch, FetchAvatarAnswersTheImageBytesAndFailsOnAnErrorStatus) {
  FixtureServer server;
  server.on("/api/avatar/u1", [](const httplib::Request&, httplib::Response& response) {
    // The escape ends at the P, which is not a hexadecimal digit, so the string is four bytes:
    // 0x89, P, N, G.
    response.set_content(std::string("\x89PNG", 4), "image/webp");
  });
  server.on("/api/avatar/none", [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
  server.start();
  const Answer image = answer_of("fetch_avatar", json{{"url", server.url("/api/avatar/u1?size=64")}});
  ASSERT_TRUE(image.ok) << image.value;
  // The bytes are a JSON binary value, not an array of numbers, and the content type is the one
  // that the server sent.
  EXPECT_EQ(image.value, ordered_json({{"contentType", "image/webp"}, {"bytes", ordered_json::binary({0x89, 'P', 'N', 'G'})}}));
  const Answer missing = answer_of("fetch_avatar", json{{"url", server.url("/api/avatar/none")}});
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "头像获取失败: 404 Not Found");
}

// A server that answers two bytes a second, head and body, trips no low-speed limit: the
// request's own deadline ends both network commands, each with the deadline's error.
TEST_F(Dispatch, NetworkCommandsEndAtTheirDeadlineOnAServerThatDrips) {
  net::HttpClientOptions options;
  // Short enough to keep the test quick: at two bytes a second, only about three bytes arrive in
  // 1500 ms, far less than a complete response head.
  options.request_deadline_ms = 1500;
  CountingClientSource clients(options);
  // Replaces the fixture's source with one built from these options; the commands take their
  // client from whatever source is set when they run.
  services_.http_client = clients.source();
  DripServer server;
  const json request = {{"method", "GET"}, {"url", server.url("/api/auth/get-session")}, {"headers", json::object()}};
  const std::pair<const char*, json> calls[] = {
      {"sso_http", {{"request", request}}},
      {"fetch_avatar", {{"url", server.url("/api/avatar/u1")}}},
  };
  for (const auto& [command, args] : calls) {
    const Answer answer = answer_of(command, args);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value, "request deadline passed (1500 ms for a whole request)") << command;
  }
}

// Stands in for a capture system whose enumeration throws, as starting a thread does when
// the system has none left.
class ThrowingFacility final : public CaptureFacility {
 public:
  // Must be true, because a system reported as unsupported would be refused before the enumeration
  // that throws.
  [[nodiscard]] bool supported() const override { return true; }
  Result<std::vector<CaptureTarget>> enumerate() override {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "thread");
  }
  Result<std::unique_ptr<CaptureStream>> build_stream(const CaptureTarget&, const CaptureSettings&) override {
    return error("unused");
  }
};

// A body that throws on its pool is answered with that failure's description; the
// dispatcher and the process go on.
TEST_F(Dispatch, AnAsynchronousBodyThatThrowsAnswersItsFailure) {
  // Throws when a command asks for its client. The URLs below pass the host check, so both network
  // commands get that far.
  services_.http_client = []() -> Result<net::HttpClient*> { throw std::bad_alloc(); };
  services_.capture = CaptureBackend{std::make_shared<ThrowingFacility>(), create_encoder};
  const json request = {{"method", "GET"}, {"url", "http://127.0.0.1:1/"}, {"headers", json::object()}};
  const std::pair<const char*, json> calls[] = {
      {"sso_http", {{"request", request}}},
      {"fetch_avatar", {{"url", "http://127.0.0.1:1/a.png"}}},
  };
  for (const auto& [command, args] : calls) {
    const Answer answer = answer_of(command, args);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value, "the task ended abnormally: std::bad_alloc") << command;
  }
  // The thumbnail looks up its source by enumerating the targets, so it meets the exception there
  // and never reaches the building of a stream.
  const Answer thumbnail = answer_of("capture_thumbnail", json{{"sourceId", "window:42"}});
  EXPECT_FALSE(thumbnail.ok);
  EXPECT_EQ(thumbnail.value, "the task ended abnormally: thread: Resource temporarily unavailable");

  // Reading a number as a string throws while the argument is being evaluated, so no error result
  // is ever returned: this is an exception of the JSON library.
  services_.http_client = []() -> Result<net::HttpClient*> { return error(json(5).get<std::string>()); };
  const Answer type_error = answer_of("fetch_avatar", json{{"url", "http://127.0.0.1:1/a.png"}});
  EXPECT_EQ(type_error.value,
            "the task ended abnormally: [json.exception.type_error.302] type must be string, but is number");
  // A normal command after all these failures shows that the dispatcher still works.
  EXPECT_TRUE(answer_of("greet", json{{"name", "after"}}).ok);
}

TEST_F(Dispatch, ListsSourcesInKeyOrderWithoutBlankWindows) {
  const Answer listed = answer_of("list_capture_sources", json::object());
  ASSERT_TRUE(listed.ok) << listed.value;
  // Each id joins the kind and the number of its target, and the window whose name is only spaces
  // is missing. The dumped text is compared because it fixes the key order as well as the values.
  EXPECT_EQ(listed.value.dump(),
            R"([{"id":"display:65537","name":"整个屏幕 · Screen","kind":"monitor"},)"
            R"({"id":"window:42","name":"窗口 · Editor","kind":"window"}])");
  // An unsupported system answers with an error and not with an empty list, even though the
  // targets are still there.
  facility_->is_supported = false;
  const Answer unsupported = answer_of("list_capture_sources", json::object());
  EXPECT_FALSE(unsupported.ok);
  EXPECT_EQ(unsupported.value, "此系统不支持原生屏幕捕获");
}

TEST_F(Dispatch, CaptureThumbnailAnswersAJpegDataUrlAtMost256Wide) {
  // Scaled to 256 wide with its proportions kept, a 640 by 360 frame is 360 * 256 / 640 = 144
  // high.
  facility_->source = testing::paced_frames(640, 360);
  const Answer thumbnail = answer_of("capture_thumbnail", json{{"sourceId", "window:42"}});
  ASSERT_TRUE(thumbnail.ok) << thumbnail.value;
  const auto jpeg = testing::decode_jpeg_data_url(thumbnail.value.get<std::string>());
  EXPECT_EQ(jpeg.width, 256);
  EXPECT_EQ(jpeg.height, 144);
  // No target has this number, so the id is well formed but unknown, in contrast to the missing
  // argument below.
  const Answer unknown = answer_of("capture_thumbnail", json{{"sourceId", "window:7"}});
  EXPECT_EQ(unknown.value, "找不到该来源");
  const Answer no_id = answer_of("capture_thumbnail", json::object());
  EXPECT_EQ(no_id.value,
            "invalid args `sourceId` for command `capture_thumbnail`: command capture_thumbnail missing required key "
            "sourceId");
}

// A source the desktop's dialog picks has no picture before the share: the thumbnail is null,
// which the picker shows as its placeholder, and no capture starts for it.
TEST_F(Dispatch, AThumbnailOfASourceTheDesktopPicksIsNull) {
  // The last field marks the target as one that the desktop's own dialog picks.
  facility_->targets = {{TargetKind::display, 1, "", 0, true}};
  const Answer thumbnail = answer_of("capture_thumbnail", json{{"sourceId", "display:1"}});
  ASSERT_TRUE(thumbnail.ok) << thumbnail.value;
  EXPECT_TRUE(thumbnail.value.is_null());
  // An empty log shows that the null did not come from a capture that was started and then failed.
  EXPECT_TRUE(facility_->log->events().empty());
}

// Start streams H.264 access units to the channel named by `onFrame`, the first a key
// frame; stop ends them.
TEST_F(Dispatch, StartStreamsFrameMessagesToTheChannelUntilStopped) {
  facility_->source = testing::paced_frames(320, 180, std::chrono::milliseconds(10));
  // The number after the channel prefix is the callback id, so each message below must arrive
  // under 9.
  const Answer started = answer_of("start_screen_capture", json{{"sourceId", "display:65537"}, {"onFrame", "__CHANNEL__:9"}});
  ASSERT_TRUE(started.ok) << started.value;
  EXPECT_TRUE(started.value.is_null());
  const auto messages = page_->wait_for(3);
  ASSERT_GE(messages.size(), 3U);
  std::uint64_t previous_time = 0;
  // The wait may return more than three messages, and all of them are checked.
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto& [callback, message] = messages[i];
    EXPECT_EQ(callback, 9U);
    std::vector<std::string> keys;
    for (const auto& item : message.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"k", "t", "d"}));
    // Among the messages received so far, only the first may be marked as a key frame.
    EXPECT_EQ(message["k"].get<bool>(), i == 0) << i;
    // Times may repeat but must not go back.
    EXPECT_GE(message["t"].get<std::uint64_t>(), previous_time);
    previous_time = message["t"].get<std::uint64_t>();
    const auto unit = testing::base64_decode(message["d"].get<std::string>());
    // Four bytes of start code and at least one byte of content; the check also keeps the slice
    // below within the data.
    ASSERT_GE(unit.size(), 5U);
    EXPECT_EQ(std::vector<std::uint8_t>(unit.begin(), unit.begin() + 4), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  }

  const Answer stopped = answer_of("stop_screen_capture", json::object());
  EXPECT_TRUE(stopped.ok);
  // The stream's end is logged on its own, separately from the answer to the stop command, so the
  // test waits for it.
  ASSERT_TRUE(facility_->log->wait_for("stream 65537@30 destroyed", std::chrono::seconds(5)));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the encode thread's last frame
  // Counted after the pause, so a last frame already in the encoder does not disturb the
  // comparison. The source is paced at 10 ms, so a capture still running would add messages during
  // the next 200 ms.
  const std::size_t after_stop = page_->count();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(page_->count(), after_stop);
}

TEST_F(Dispatch, APageThatIsGoneEndsTheCapture) {
  facility_->source = testing::paced_frames(320, 180, std::chrono::milliseconds(10));
  ASSERT_TRUE(answer_of("start_screen_capture", json{{"sourceId", "window:42"}, {"onFrame", "__CHANNEL__:1"}}).ok);
  // Proves that the capture was delivering before the page leaves.
  page_->wait_for(1);
  // From here on pushes return false. No stop command is sent, so the capture has to end because
  // of that refusal.
  page_->go_away();
  EXPECT_TRUE(facility_->log->wait_for("stream 42@30 destroyed", std::chrono::seconds(5)));
}

TEST_F(Dispatch, RefusedStartsAndStopWithoutACapture) {
  struct Case {
    json args;
    std::string error;
  };
  // The second id has the digits of an existing display with zeros in front. It is not found, so
  // ids are compared as text and not as numbers.
  const Case cases[] = {
      {{{"sourceId", "window:7"}, {"onFrame", "__CHANNEL__:1"}}, "找不到该捕获来源（可能已关闭）"},
      {{{"sourceId", "display:0065537"}, {"onFrame", "__CHANNEL__:1"}}, "找不到该捕获来源（可能已关闭）"},
      {{{"sourceId", "window:42"}, {"onFrame", 3}},
       "invalid args `onFrame` for command `start_screen_capture`: invalid type: integer `3`, expected a channel "
       "reference \"__CHANNEL__:<id>\""},
  };
  for (const auto& c : cases) {
    const Answer answer = answer_of("start_screen_capture", c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    EXPECT_EQ(answer.value, c.error) << c.args;
  }
  EXPECT_TRUE(facility_->log->events().empty()) << "nothing was captured";
  // Stopping without a capture is not an error, so a page may send it without knowing whether one
  // is running.
  const Answer stopped = answer_of("stop_screen_capture", json::object());
  EXPECT_TRUE(stopped.ok);
  EXPECT_TRUE(stopped.value.is_null());
}
}  // namespace
}  // namespace nuvik::app
