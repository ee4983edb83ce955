/*
 * Drives the HTTP plugin through its commands against a transport that never touches the network.
 * "fetch" checks and stores a description and answers with an id, "fetch_send" hands that request
 * to the transport and answers with the response head and an id for the body, and
 * "fetch_read_body" delivers the bytes. The cancel commands end a request or drop a body in
 * between. Ids belong to the page port that made them, so the fixture uses one port unless a test
 * passes another.
 */
#include "framework/plugins.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace nuvik::framework {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// It accepts everything and records nothing, as these tests only need a port for its identity: two
// instances count as two documents.
class SilentPort : public PagePort {
 public:
  bool push_callback(std::uint64_t, json) override { return true; }
  bool push_callback_text(std::uint64_t, std::string) override { return true; }
};

// The answered flag separates a request still in flight from one that failed, since ok is false in
// both.
struct Answer {
  bool answered = false;
  bool ok = false;
  ordered_json value;
};

// A transport that records what it was asked and answers with `reply` at once, or, with
// `hold` set, keeps the request in flight until the test ends it.
struct FakeTransport {
  std::vector<HttpFetchRequest> sent;
  std::vector<HttpTransport::Done> in_flight;
  // The body bytes 104 and 105 are "hi" in ASCII.
  HttpFetchResponse reply{200, "OK", "http://127.0.0.1:3010/final", {{"content-type", "text/plain"}}, {104, 105}};
  bool hold = false;

  // The send callback captures this, so the fake has to outlive the plugin that receives the
  // transport.
  HttpTransport transport() {
    return HttpTransport{
        .serialise_url = [](std::string_view address) -> Result<std::string> {
          // An address without "://" counts as relative, and this error text becomes the answer to
          // "fetch".
          if (address.find("://") == std::string_view::npos) return error("invalid url: relative");
          return std::string(address);
        },
        .send = [this](HttpFetchRequest request, HttpTransport::Done done) {
          // Recorded before the branch, so a held request can be inspected while it is in flight.
          sent.push_back(std::move(request));
          if (hold) {
            in_flight.push_back(std::move(done));
          } else {
            // Runs before send returns, so "fetch_send" is already answered when call returns.
            done(reply);
          }
        },
    };
  }
};

class HttpPlugin : public testing::Test {
 protected:
  // Calls one plugin command the way the framework does after the permission check; the
  // answer may come later, into the same place.
  const Answer& call(const std::string& command, json args, const std::shared_ptr<PagePort>& page = nullptr) {
    // A deque keeps references to its elements valid while it grows at the end. Both the returned
    // reference and the resolver's callback rely on that when a later command adds another answer.
    Answer& answer = answers_.emplace_back();
    PluginCall plugin_call{command,
                           std::move(args),
                           Window(),
                           App(),
                           Resolver([&answer](bool ok, ordered_json value) {
                             answer = Answer{true, ok, std::move(value)};
                           }),
                           page ? page : page_,
                           [](std::string_view url) { return url.starts_with("http://127.0.0.1:3010/"); }};
    // The call object dies when this function returns, and a resolver dropped unanswered rejects.
    // For a request in flight the plugin therefore has to move the resolver out.
    EXPECT_TRUE(plugin_.handle(plugin_call)) << command;
    return answer;
  }

  // Returns a copy, which is enough because "fetch" answers at once. Keys in extra are added to
  // the defaults or replace them.
  Answer describe(const std::string& url, json extra = json::object()) {
    json config = {{"method", "POST"}, {"url", url}};
    config.update(extra);
    return call("fetch", {{"clientConfig", config}});
  }

  // Members are destroyed in reverse order, so the answers outlive the plugin and the fake. A
  // resolver dropped during teardown still has a place to write its rejection.
  std::deque<Answer> answers_;
  FakeTransport fake_;
  Plugin plugin_ = plugins::http(fake_.transport());
  std::shared_ptr<PagePort> page_ = std::make_shared<SilentPort>();
};

TEST_F(HttpPlugin, DescribesSendsAndHandsTheBodyOverOnce) {
  const Answer described =
      describe("http://127.0.0.1:3010/api/account/avatar",
               {{"headers", json::array({json::array({"authorization", "Bearer t"}),
                                         json::array({"content-type", "multipart/form-data; boundary=x"})})},
                {"data", {1, 2, 255}}});
  ASSERT_TRUE(described.ok) << described.value;
  ASSERT_TRUE(fake_.sent.empty()) << "fetch only describes the request";

  const Answer sent = call("fetch_send", {{"rid", described.value}});
  ASSERT_TRUE(sent.ok) << sent.value;
  ASSERT_EQ(fake_.sent.size(), 1U);
  const HttpFetchRequest& request = fake_.sent[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, "http://127.0.0.1:3010/api/account/avatar");
  EXPECT_EQ(request.headers, (HttpHeaderList{{"authorization", "Bearer t"},
                                             {"content-type", "multipart/form-data; boundary=x"}}));
  EXPECT_EQ(request.body, (std::vector<std::uint8_t>{1, 2, 255}));
  ASSERT_TRUE(request.scope) << "the transport holds redirect hops to the call's scope";
  // The scope given with the call travels with the request: port 3011 lies outside the prefix for
  // port 3010.
  EXPECT_FALSE(request.scope("http://127.0.0.1:3011/x"));

  // The comparison is on dumped text, so the order of the keys counts as well; ordered_json keeps
  // them as inserted. The id is spliced in because its value is not fixed.
  EXPECT_EQ(sent.value.dump(), R"({"status":200,"statusText":"OK","url":"http://127.0.0.1:3010/final",)"
                               R"("headers":[["content-type","text/plain"]],"rid":)" +
                                   sent.value["rid"].dump() + "}");
  // This id stands for the response body, while the one from "fetch" stood for the request.
  const json body_rid = sent.value["rid"];
  const Answer body = call("fetch_read_body", {{"rid", body_rid}});
  ASSERT_TRUE(body.ok);
  EXPECT_EQ(body.value, ordered_json::binary({104, 105})) << "the bytes as one binary value";
  EXPECT_FALSE(call("fetch_read_body", {{"rid", body_rid}}).ok) << "the body is handed over once";
  EXPECT_FALSE(call("fetch_send", {{"rid", described.value}}).ok) << "a request is sent once";
}

TEST_F(HttpPlugin, RefusesAddressesOutsideTheScopeAndBadDescriptions) {
  struct Case {
    json args;
    std::string error;
  };
  // The first two rows are well-formed addresses that miss the scope by port and by host. The
  // relative path fails earlier, when the transport serialises it, so its error is about the URL
  // and not the scope. In the last row 256 is one above the largest byte.
  const Case cases[] = {
      {{{"clientConfig", {{"url", "http://127.0.0.1:3020/api/me"}}}},
       "url not allowed on the configured scope: http://127.0.0.1:3020/api/me"},
      {{{"clientConfig", {{"url", "https://elsewhere.example/"}}}},
       "url not allowed on the configured scope: https://elsewhere.example/"},
      {{{"clientConfig", {{"url", "relative/path"}}}}, "invalid url: relative"},
      {json::object(), "fetch needs a `clientConfig` object"},
      {{{"clientConfig", {{"method", "GET"}}}}, "fetch needs a `url`"},
      {{{"clientConfig", {{"url", "http://127.0.0.1:3010/"}, {"headers", json::array({json::array({"only-a-name"})})}}}},
       "`headers` must be a list of [name, value] pairs"},
      {{{"clientConfig", {{"url", "http://127.0.0.1:3010/"}, {"data", {1, 256}}}}}, "`data` must be a list of bytes"},
  };
  for (const auto& c : cases) {
    const Answer answer = call("fetch", c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    EXPECT_EQ(answer.value, c.error) << c.args;
  }
  EXPECT_TRUE(fake_.sent.empty());
}

TEST_F(HttpPlugin, AnotherDocumentCannotReachARequestItDidNotMake) {
  const Answer described = describe("http://127.0.0.1:3010/a");
  const auto stranger = std::make_shared<SilentPort>();
  // Same id, different port: the answer is the one for an id that does not exist.
  const Answer refused = call("fetch_send", {{"rid", described.value}}, stranger);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "no HTTP resource with id " + described.value.dump());
  // The refused attempt did not use up the request, so its owner can still send it.
  EXPECT_TRUE(call("fetch_send", {{"rid", described.value}}).ok);
}

TEST_F(HttpPlugin, ACancelledDescriptionIsNeverSent) {
  const Answer described = describe("http://127.0.0.1:3010/a");
  ASSERT_TRUE(call("fetch_cancel", {{"rid", described.value}}).ok);
  const Answer sent = call("fetch_send", {{"rid", described.value}});
  EXPECT_FALSE(sent.ok);
  // A cancelled id is told apart from an unknown one, which would answer "no HTTP resource with
  // id".
  EXPECT_EQ(sent.value, "Request cancelled");
  EXPECT_TRUE(fake_.sent.empty());
}

TEST_F(HttpPlugin, CancellingARequestInFlightAnswersAtOnceAndStopsTheTransport) {
  fake_.hold = true;
  const Answer described = describe("http://127.0.0.1:3010/slow");
  // This must stay a reference, because the answer is filled in later, by the cancel below; a copy
  // would remain unanswered.
  const Answer& sent = call("fetch_send", {{"rid", described.value}});
  ASSERT_EQ(fake_.sent.size(), 1U);
  EXPECT_FALSE(sent.answered) << "in flight";
  const Answer cancelled = call("fetch_cancel", {{"rid", described.value}});
  EXPECT_TRUE(cancelled.ok);
  ASSERT_TRUE(sent.answered);
  EXPECT_FALSE(sent.ok);
  EXPECT_EQ(sent.value, "Request cancelled");
  // The flag is shared with the recorded request, which is how a running transport learns that it
  // should stop.
  EXPECT_TRUE(fake_.sent[0].cancelled->load());
  // Plays the transport finishing after the cancel. The request has had its answer by then, so
  // this error must not replace it.
  fake_.in_flight[0](error("request cancelled"));
  EXPECT_EQ(sent.value, "Request cancelled") << "the transport's late end changes nothing";
}

TEST_F(HttpPlugin, ABodyCanBeDroppedUnread) {
  const Answer sent = call("fetch_send", {{"rid", describe("http://127.0.0.1:3010/a").value}});
  ASSERT_TRUE(sent.ok);
  EXPECT_TRUE(call("fetch_cancel_body", {{"rid", sent.value["rid"]}}).ok);
  EXPECT_FALSE(call("fetch_read_body", {{"rid", sent.value["rid"]}}).ok);
  // An id given as a string is refused; ids are JSON numbers.
  EXPECT_FALSE(call("fetch_read_body", {{"rid", "1"}}).ok);
}

}  // namespace
}  // namespace nuvik::framework
