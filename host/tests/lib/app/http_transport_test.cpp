/*
 * Drives the app's HTTP transport against loopback servers and compares both the reply a caller
 * gets and the requests the servers recorded. The fixture builds the transport from a development
 * address rule, and request() adds a scope that admits the first server's addresses. send() turns
 * the callback interface into a returned Result, so a test reads as one plain call. Tests that
 * need other timing or the raw bytes bring their own server and replace the scope. Refusals are
 * matched by exact error text, in several cases together with proof that the server saw nothing.
 */
#include "lib/app/http_transport.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "fixture_server.hpp"

namespace nuvik::app {
namespace {

using net::testing_support::awaited;
using net::testing_support::CountingClientSource;
using net::testing_support::DripServer;
using net::testing_support::FixtureServer;
using net::testing_support::kDevelopmentRule;
using net::testing_support::RawServer;

class HttpTransport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Answers 201 rather than the usual 200, so a status made up on the client side would show.
    server_.on("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 201;
      response.set_header("X-Method", request.method);
      response.set_content(request.body, "text/plain");
    });
    // The target comes from the "to" parameter, which lets one route produce relative,
    // out-of-scope and refused redirects.
    server_.on("/hop", [this](const httplib::Request& request, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", request.get_param_value("to"));
    });
    server_.on("/slow", [](const httplib::Request&, httplib::Response& response) {
      // Far longer than the 200 ms after which the cancellation test sets its flag, so "late"
      // cannot win that race.
      std::this_thread::sleep_for(std::chrono::seconds(4));
      response.set_content("late", "text/plain");
    });
    server_.start();
    other_.on("/x", [](const httplib::Request&, httplib::Response& response) { response.set_content("x", "text/plain"); });
    other_.start();
  }

  // Only the first server is in scope; the second is a loopback address the allow rule
  // admits but the scope does not.
  framework::HttpFetchRequest request(std::string method, std::string url) {
    framework::HttpFetchRequest out;
    out.method = std::move(method);
    out.url = std::move(url);
    out.scope = [prefix = server_.url("/")](std::string_view address) { return address.starts_with(prefix); };
    return out;
  }

  Result<framework::HttpFetchResponse> send(const framework::HttpFetchRequest& fetch) {
    // awaited() supplies the Done callback and hands back the Result given to it, so the test can
    // read the reply on its own thread.
    return awaited<framework::HttpFetchResponse>(
        [&](framework::HttpTransport::Done done) { transport_.send(fetch, std::move(done)); });
  }

  FixtureServer server_;
  FixtureServer other_;
  CountingClientSource clients_;
  // Must stay declared after clients_: members are initialised in declaration order, and this
  // initialiser calls clients_.source().
  framework::HttpTransport transport_ = http_transport(kDevelopmentRule, clients_.source());
};

TEST_F(HttpTransport, CarriesMethodsHeadersAndBodiesBothWays) {
  // "put" is in lower case on purpose: the server must see it as "PUT", which seen[1] checks
  // below.
  for (const std::string method : {"DELETE", "put", "PATCH", "POST"}) {
    auto fetch = request(method, server_.url("/echo"));
    fetch.headers = {{"content-type", "application/json"}, {"authorization", "Bearer t"}};
    fetch.body = std::vector<std::uint8_t>{'{', '}'};
    const auto reply = send(fetch);
    ASSERT_TRUE(reply) << method << ": " << reply.error();
    EXPECT_EQ(reply.value().status, 201);
    EXPECT_EQ(reply.value().status_text, "Created");
    EXPECT_EQ(reply.value().url, server_.url("/echo"));
    EXPECT_EQ(reply.value().body, (std::vector<std::uint8_t>{'{', '}'}));
    // The search compares whole pairs, so the reply must carry its header names in lower case.
    EXPECT_NE(std::find(reply.value().headers.begin(), reply.value().headers.end(),
                        std::pair<std::string, std::string>{"content-type", "text/plain"}),
              reply.value().headers.end());
  }
  const auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 4U);
  EXPECT_EQ(seen[0].method, "DELETE");
  EXPECT_EQ(seen[1].method, "PUT");
  EXPECT_EQ(seen[0].body, "{}");
  EXPECT_EQ(seen[0].values("authorization"), std::vector<std::string>{"Bearer t"});
}

TEST_F(HttpTransport, HoldsEveryRedirectHopToTheScope) {
  // The Location here is the bare path "/echo", so it has to be resolved against the address that
  // sent the redirect.
  const auto inside = send(request("GET", server_.url("/hop?to=/echo")));
  ASSERT_TRUE(inside) << inside.error();
  EXPECT_EQ(inside.value().url, server_.url("/echo")) << "the address that answered";

  const auto outside = send(request("GET", server_.url("/hop?to=") + other_.url("/x")));
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error(), "url not allowed on the configured scope: " + other_.url("/x"));
  // An empty record shows that the scope is applied before the next hop is requested, not to its
  // answer.
  EXPECT_TRUE(other_.seen().empty());

  // This address fails the scope as well as the host rule. The error expected is the rule's, so
  // the rule has to speak first when both would refuse.
  const auto refused_by_rule = send(request("GET", server_.url("/hop?to=http://example.com/")));
  ASSERT_FALSE(refused_by_rule);
  EXPECT_EQ(refused_by_rule.error(), "不允许的主机: example.com");
}

TEST_F(HttpTransport, ACancelledRequestIsAbandonedBeforeTheServerAnswers) {
  auto fetch = request("GET", server_.url("/slow"));
  // Shared ownership keeps the flag alive for the request and the thread, whichever finishes last.
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  fetch.cancelled = cancelled;
  std::thread canceller([cancelled] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    cancelled->store(true);
  });
  const auto reply = send(fetch);
  // Joined before the first ASSERT, because a failed ASSERT returns from the test and destroying a
  // joinable std::thread ends the process.
  canceller.join();
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "request cancelled");
}

TEST_F(HttpTransport, ARequestToAServerThatDripsEndsAtItsDeadline) {
  net::HttpClientOptions options;
  // The limit covers the whole request. A limit on each read alone would not end a reply that
  // keeps arriving in small pieces.
  options.request_deadline_ms = 1500;
  CountingClientSource clients(options);
  const framework::HttpTransport transport = http_transport(kDevelopmentRule, clients.source());
  DripServer drip;
  auto fetch = request("GET", drip.url("/api/avatar/u1"));
  // The fixture's scope covers server_ only, so this server needs a scope of its own.
  fetch.scope = [](std::string_view) { return true; };
  const auto reply = awaited<framework::HttpFetchResponse>(
      [&](framework::HttpTransport::Done done) { transport.send(fetch, std::move(done)); });
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "request deadline passed (1500 ms for a whole request)");
}

TEST_F(HttpTransport, SendsExactlyThePagesHeaders) {
  // A 204 has no body and the connection closes after it, so the two requests below arrive on
  // separate connections.
  RawServer raw("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
  auto post = request("POST", raw.url("/x"));
  post.scope = [](std::string_view) { return true; };
  post.headers = {{"Accept", "application/json"}, {"Authorization", "Bearer t"}};
  ASSERT_TRUE(send(post));
  auto get = request("GET", raw.url("/y"));
  get.scope = post.scope;
  ASSERT_TRUE(send(get));
  const auto requests = raw.requests();
  ASSERT_EQ(requests.size(), 2U);
  const std::string host = "Host: 127.0.0.1:" + std::to_string(raw.port()) + "\r\n";
  // The whole request is compared, so a header added by the client library, such as User-Agent,
  // fails the test. A POST without a body still states a length of 0.
  EXPECT_EQ(requests[0], "POST /x HTTP/1.1\r\n" + host +
                             "Accept: application/json\r\nAuthorization: Bearer t\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(requests[1], "GET /y HTTP/1.1\r\n" + host + "Accept: */*\r\n\r\n");
}

TEST_F(HttpTransport, RefusesTheHeadersThatFetchKeepsFromPages) {
  struct Case {
    std::string name, value;
  };
  // The names come in mixed case, so matching has to ignore it. X-HTTP-Method-Override is refused
  // for its value: "get, TRACE" lists a refused method, while "PATCH" passes further down.
  const Case refused[] = {
      {"Content-Length", "0"}, {"transfer-encoding", "chunked"}, {"Host", "example.com"}, {"Connection", "keep-alive"},
      {"Cookie", "a=1"},       {"TE", "trailers"},              {"Proxy-Authorization", "x"}, {"Sec-Fetch-Mode", "cors"},
      {"Keep-Alive", "1"},     {"X-HTTP-Method-Override", "get, TRACE"},
  };
  for (const Case& c : refused) {
    auto fetch = request("POST", server_.url("/echo"));
    // A permitted header goes first, so a check that looked at the first header alone would fail.
    fetch.headers = {{"authorization", "Bearer t"}, {c.name, c.value}};
    const auto reply = send(fetch);
    ASSERT_FALSE(reply) << c.name;
    EXPECT_EQ(reply.error(), "forbidden request header: " + c.name);
  }
  EXPECT_TRUE(server_.seen().empty());
  auto allowed = request("POST", server_.url("/echo"));
  allowed.headers = {{"X-HTTP-Method-Override", "PATCH"}, {"Content-Type", "text/plain"}, {"X-Requested-With", "x"}};
  EXPECT_TRUE(send(allowed));
}

TEST_F(HttpTransport, RefusesOtherMethodsAndAddressesThatDoNotParse) {
  const auto trace = send(request("TRACE", server_.url("/echo")));
  ASSERT_FALSE(trace);
  EXPECT_EQ(trace.error(), "unsupported HTTP method TRACE");
  EXPECT_TRUE(server_.seen().empty());
  // Serialising lowers the scheme and resolves dot segments, so "/a/../b" becomes "/b"; nothing is
  // sent.
  EXPECT_EQ(transport_.serialise_url("HTTP://127.0.0.1:3010/a/../b").value(), "http://127.0.0.1:3010/b");
  EXPECT_FALSE(transport_.serialise_url("not an address"));
}

}  // namespace
}  // namespace nuvik::app
