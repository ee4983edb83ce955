/*
 * Checks how the HTTP client is built once and shared, and how a request ends when a server
 * stalls, drips, redirects without end, sends too much or shows an unknown certificate. A test
 * starts a local server, wraps a client in CountingClientSource, and sends through one of two
 * paths: run() goes through sso_http and its host rule, while send_and_wait() hands a plain_get()
 * request to HttpClient::start. Both turn the callback answer into a blocking Result. Handlers
 * must be registered before start(), and server.seen() then tells how many requests really
 * arrived. Time limits are checked with a steady clock against generous upper bounds, so a slow
 * machine does not fail them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <chrono>
#include <string>
#include <thread>

#include "fixture_server.hpp"
#include "lib/net/http_client.hpp"
#include "lib/net/sso_http.hpp"

namespace nuvik::net {
namespace {

using testing_support::awaited;
using testing_support::CountingClientSource;
using testing_support::FixtureServer;
using testing_support::kAccountHost;
using testing_support::kDevelopmentRule;
using testing_support::send_and_wait;
using testing_support::SilentServer;
using testing_support::TestCertificates;
using Clock = std::chrono::steady_clock;

// Two threads ask an empty cell at about the same time. Both must get the one client, so the
// second caller has to wait for the build under way and not begin its own.
TEST(HttpClientCell, ConcurrentFirstCallsBuildOnce) {
  std::atomic<int> builds = 0;
  HttpClientCell cell([&builds]() -> Result<std::unique_ptr<HttpClient>> {
    ++builds;
    // Keeps the first build running for 50 ms so that the other thread very likely arrives in the
    // middle of it. With an instant build the calls would tend to run one after the other and
    // prove nothing about overlap.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return HttpClient::create();
  });
  HttpClient* first = nullptr;
  HttpClient* second = nullptr;
  std::thread a([&] { first = cell.get().value(); });
  std::thread b([&] { second = cell.get().value(); });
  a.join();
  b.join();
  EXPECT_EQ(builds, 1);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, second);
}

// A failed build is reported to its caller but not remembered. The first get() fails with builds
// at 1, the second builds again and succeeds with builds at 2, and the third reuses that client,
// so the count stays at 2.
TEST(HttpClientCell, FailedBuildLeavesTheCellEmpty) {
  int builds = 0;
  HttpClientCell cell([&builds]() -> Result<std::unique_ptr<HttpClient>> {
    if (++builds == 1) return error("building the HTTP client failed: test");
    return HttpClient::create();
  });
  const auto failed = cell.get();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "building the HTTP client failed: test");
  EXPECT_TRUE(cell.get());
  EXPECT_TRUE(cell.get());
  EXPECT_EQ(builds, 2);
}

TEST(SharedHttpClient, ConcurrentFirstCallsGetTheSameClient) {
  HttpClient* first = nullptr;
  HttpClient* second = nullptr;
  std::thread a([&] { first = shared_http_client().value(); });
  std::thread b([&] { second = shared_http_client().value(); });
  a.join();
  b.join();
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  // A later call, after both threads are done, still gets the pointer they got.
  EXPECT_EQ(shared_http_client().value(), first);
}

// The empty header list and nullopt mean no headers and no body, which is different from an empty
// body.
SsoRequest get(const std::string& url) { return SsoRequest{"GET", url, {}, std::nullopt}; }

// Takes the sign-on path: sso_http checks the request against the development rule, asks `clients`
// for a client and answers through the callback that awaited() blocks on.
Result<SsoResponse> run(const SsoRequest& request, const HttpClientSource& clients) {
  return awaited<SsoResponse>([&](SsoDone done) { sso_http(request, kDevelopmentRule, clients, std::move(done)); });
}

// For tests that call the client directly, without the sign-on checks. The URL must parse, since
// value() is taken unchecked. The limit's name and its size of 1 MiB both turn up in the error
// text when a body is too long.
HttpRequest plain_get(const std::string& url) {
  HttpRequest request;
  request.url = parse_url(url).value();
  request.body_limit = BodyLimit{"test body limit", kMiB};
  return request;
}

// Waits, a millisecond at a time, until `reached` holds or ten seconds have passed.
bool eventually(const std::function<bool()>& reached) {
  const auto give_up = Clock::now() + std::chrono::seconds(10);
  // The condition is tried before the clock, so one that already holds returns at once without a
  // sleep.
  while (!reached()) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Each hop n redirects to n + 1, so the chain has no end of its own. The client asks for /hop/0,
// follows ten redirects up to /hop/10, and gives up on the Location /hop/11 that comes back, which
// makes eleven requests.
TEST(HttpClient, StopsAfterTenRedirects) {
  FixtureServer server;
  server.on("/hop/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
    response.status = 307;
    response.set_header("Location", "/hop/" + std::to_string(std::stoi(request.matches[1]) + 1));
  });
  server.start();
  CountingClientSource clients;
  const auto reply = run(get(server.url("/hop/0")), clients.source());
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("too many redirects"), std::string::npos) << reply.error();
  EXPECT_EQ(server.seen().size(), 11U);  // the request and its ten redirects
}

// The server sends one byte and then goes quiet with the connection open. With a floor of 1 byte a
// second over 1 second, the client has to give up by itself well before the handler's own end.
TEST(HttpClient, StalledServerHitsTheLowSpeedLimit) {
  FixtureServer server;
  std::atomic<bool> release = false;
  server.on("/stall", [&release](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [&release](std::size_t, httplib::DataSink& sink) {
      sink.write("a", 1);
      // Holds the response open for at most 100 waits of 50 ms, about 5 seconds, and looks at
      // `release` between them.
      for (int i = 0; i < 100 && !release; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sink.done();
      return true;
    });
  });
  server.start();
  HttpClientOptions options;
  options.low_speed_bytes = 1;
  options.low_speed_seconds = 1;
  CountingClientSource clients(options);
  const auto reply = run(get(server.url("/stall")), clients.source());
  // Lets the handler leave its loop at the next 50 ms check, so the server does not stay busy for
  // the rest of the 5 seconds.
  release = true;
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("Timeout"), std::string::npos) << reply.error();
}

// Fifty requests wait on a server that never answers while one more goes to a working server
// through the same client. It must come back promptly, which shows that waiting requests do not
// use up whatever carries the others.
TEST(HttpClient, StalledServersHoldUpNoOtherRequest) {
  SilentServer silent;
  FixtureServer answering;
  answering.on("/api/auth/get-session", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{}", "application/json");
  });
  answering.start();
  CountingClientSource clients;
  // source() makes the function and the second pair of parentheses calls it. The client stays
  // owned by `clients`, so the reference is good as long as that object lives.
  HttpClient& client = *clients.source()().value();

  constexpr std::size_t kStalled = 50;
  std::atomic<std::size_t> ended = 0;
  for (std::size_t i = 0; i < kStalled; ++i) {
    client.start(plain_get(silent.url("/avatar/" + std::to_string(i))), kDevelopmentRule,
                 [&ended](const Result<HttpResponse>&) { ++ended; });
  }
  // The clock starts only once all fifty connections are open. Otherwise the quick request might
  // overtake the stalled ones and the test would pass without any load.
  ASSERT_TRUE(eventually([&] { return silent.accepted() == kStalled; })) << silent.accepted() << " connected";

  const auto started = Clock::now();
  const auto reply = send_and_wait(client, plain_get(answering.url("/api/auth/get-session")));
  const auto took = Clock::now() - started;
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value().status, 200);
  // Milliseconds in fact; the stalled requests would hold a thread each for the 30 s stall limit.
  EXPECT_LT(took, std::chrono::seconds(3));
  EXPECT_EQ(ended, 0U) << "the stalled requests are still waiting";
}

// Neither path breaks the low-speed limit or finishes: /drip sends a byte every 100 ms, and
// /slow-hop redirects forever with 300 ms a hop. Only the deadline for the whole request can end
// them, and it must not start afresh at a redirect.
TEST(HttpClient, TheDeadlineEndsARequestThatDripsAndSpansItsRedirects) {
  FixtureServer server;
  server.on("/drip", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](std::size_t, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return sink.write("a", 1);  // ten bytes a second: never too slow, never done
    });
  });
  server.on("/slow-hop/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    response.status = 307;
    response.set_header("Location", "/slow-hop/" + std::to_string(std::stoi(request.matches[1]) + 1));
  });
  server.start();
  HttpClientOptions options;
  // The 1000 ms set here is what the error text gives as "1 s".
  options.request_deadline_ms = 1000;
  CountingClientSource clients(options);
  HttpClient& client = *clients.source()().value();

  for (const std::string path : {"/drip", "/slow-hop/0"}) {
    const auto started = Clock::now();
    const auto reply = send_and_wait(client, plain_get(server.url(path)));
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error(), "request deadline passed (1 s for a whole request)") << path;
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10)) << path;
  }
  // One request for /drip, and at most four hops: they begin at about 0, 300, 600 and 900 ms, and
  // the fourth is still sleeping when the 1000 ms run out.
  EXPECT_LE(server.seen().size(), 1U + 4U) << "the hops stop at the deadline";
}

// The TCP connection succeeds but the TLS handshake gets no reply, so the connect timeout has to
// cover the handshake as well. The single accepted connection shows that the client does not try
// again.
TEST(HttpClient, AServerThatNeverCompletesTheHandshakeHitsTheConnectTimeout) {
  SilentServer silent;
  HttpClientOptions options;
  options.connect_timeout_ms = 300;
  options.resolve = {std::string(kAccountHost) + ":" + std::to_string(silent.port()) + ":127.0.0.1"};
  CountingClientSource clients(options);
  const std::string url = std::string("https://") + kAccountHost + ":" + std::to_string(silent.port()) + "/";
  const auto started = Clock::now();
  const auto reply = run(get(url), clients.source());
  ASSERT_FALSE(reply);
  // Leaves off the first letter so that both "Timeout" and "timeout" match.
  EXPECT_NE(reply.error().find("imeout"), std::string::npos) << reply.error();
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(silent.accepted(), 1U);
}

// The names hold a space, nothing at all, a colon, non-ASCII bytes and a line break, none of which
// an HTTP token allows. Each must fail with the name quoted unchanged and before anything reaches
// the server.
TEST(HttpClient, RefusesAHeaderThatIsNoTokenAndSendsNothing) {
  FixtureServer server;
  // The handler does nothing but must exist, because requests are recorded for registered paths;
  // without it an empty seen() would be no proof.
  server.on("/x", [](const httplib::Request&, httplib::Response&) {});
  server.start();
  CountingClientSource clients;
  for (const std::string name : {"bad name", "", "x:y", "na\xc3\xafve", "a\r\nb"}) {
    HttpRequest request = plain_get(server.url("/x"));
    request.headers = {{name, "1"}};
    const auto reply = send_and_wait(*clients.source()().value(), std::move(request));
    ASSERT_FALSE(reply) << name;
    EXPECT_EQ(reply.error(), "invalid HTTP header name: " + name);
  }
  EXPECT_TRUE(server.seen().empty());
}

// The limit is inclusive: exactly 1 MiB passes and one byte more fails. /announced gives its
// length up front, while /endless has none, so there the client must count as it reads; sixteen
// blocks of 64 KiB reach the limit and the seventeenth passes it.
TEST(HttpClient, ReadingStopsAtTheBodyLimit) {
  FixtureServer server;
  server.on("/announced", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(kMiB + 1, 'a'), "application/octet-stream");
  });
  server.on("/endless", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("application/octet-stream", [](std::size_t, httplib::DataSink& sink) {
      const std::string block(64 * 1024, 'a');
      // Returning the result of the write ends the endless body once the client has closed the
      // connection.
      return sink.write(block.data(), block.size());
    });
  });
  server.on("/exact", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(kMiB, 'a'), "application/octet-stream");
  });
  server.start();
  CountingClientSource clients;
  HttpClient& client = *clients.source()().value();
  for (const std::string path : {"/announced", "/endless"}) {
    const auto reply = send_and_wait(client, plain_get(server.url(path)));
    ASSERT_FALSE(reply) << path;
    EXPECT_EQ(reply.error(), "response body exceeds the test body limit (1 MiB)") << path;
  }
  const auto exact = send_and_wait(client, plain_get(server.url("/exact")));
  ASSERT_TRUE(exact) << exact.error();
  EXPECT_EQ(exact.value().body.size(), kMiB);
}

// Exceptions from caller code must not bring down the client. One thrown by the address check
// becomes the error of that request, and one thrown by the answer callback has nobody left to
// tell, so the test sends another request to see that the client still works.
TEST(HttpClient, AStepThatThrowsOnTheNetworkThreadAnswersItsFailureAndTheClientGoesOn) {
  FixtureServer server;
  server.on("/x", [](const httplib::Request&, httplib::Response& response) { response.set_content("x", "text/plain"); });
  server.start();
  CountingClientSource clients;
  HttpClient& client = *clients.source()().value();

  HttpRequest throwing = plain_get(server.url("/x"));
  throwing.admit_address = [](const Url&) -> Result<Unit> { throw std::runtime_error("the check broke"); };
  const auto refused = send_and_wait(client, std::move(throwing));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the request ended abnormally: the check broke");

  std::atomic<bool> thrown = false;
  client.start(plain_get(server.url("/x")), kDevelopmentRule, [&thrown](const Result<HttpResponse>&) {
    thrown = true;
    throw std::runtime_error("the caller's answer broke");
  });
  // Waits for the callback to have run, so that the last request is started after the throwing
  // answer was delivered.
  ASSERT_TRUE(eventually([&] { return thrown.load(); }));
  const auto after = send_and_wait(client, plain_get(server.url("/x")));
  ASSERT_TRUE(after) << after.error();
  EXPECT_EQ(after.value().status, 200);
}

// Relies on nothing listening on port 1 of the local machine. The search text leaves off the first
// letter to match either case.
TEST(HttpClient, ConnectionFailureIsDescribed) {
  CountingClientSource clients;
  const auto reply = run(get("http://127.0.0.1:1/"), clients.source());
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("onnect"), std::string::npos) << reply.error();
}

// The same server is asked three times: with the test authority trusted, under a host that https
// is not allowed for, and with the default roots. Only the first may succeed.
TEST(HttpClient, HttpsToTheAccountServerVerifiesItsCertificate) {
  TestCertificates certificates(kAccountHost);
  ASSERT_TRUE(certificates.ok()) << "openssl could not make the test certificates";
  FixtureServer server(certificates.certificate_file(), certificates.key_file());
  server.on("/api/auth/get-session", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "session=1; Secure");
    response.set_content("{}", "application/json");
  });
  server.start();
  const std::string port = std::to_string(server.port());
  const std::string url = std::string("https://") + kAccountHost + ":" + port + "/api/auth/get-session";

  HttpClientOptions trusting;
  trusting.ca_file = certificates.ca_file();
  trusting.resolve = {std::string(kAccountHost) + ":" + port + ":127.0.0.1"};
  CountingClientSource clients(trusting);
  const auto reply = run(get(url), clients.source());
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value().status, 200);
  EXPECT_EQ(reply.value().set_cookies, std::vector<std::string>{"session=1; Secure"});
  EXPECT_EQ(reply.value().body, "{}");

  // https is for the account server only.
  const auto other = run(get("https://127.0.0.1:" + port + "/"), clients.source());
  // The refusal comes from the host rule and names the host, so it is not a certificate error.
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "不允许的主机: 127.0.0.1");

  // Without the test authority among its roots the client refuses the server.
  HttpClientOptions system_roots;
  // Keeps the name mapping the same, so the trusted authority is the one difference between the
  // two clients.
  system_roots.resolve = trusting.resolve;
  CountingClientSource strict(system_roots);
  const auto untrusted = run(get(url), strict.source());
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().find("SSL"), std::string::npos) << untrusted.error();
}

}  // namespace
}  // namespace nuvik::net
