#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "fixture_server.hpp"
#include "lib/net/http_client.hpp"
#include "lib/net/sso_http.hpp"

namespace nuvik::net {
namespace {

using testing_support::CountingClientSource;
using testing_support::FixtureServer;
using testing_support::kAccountHost;
using testing_support::TestCertificates;

TEST(HttpClientCell, ConcurrentFirstCallsBuildOnce) {
  std::atomic<int> builds = 0;
  HttpClientCell cell([&builds]() -> Result<std::unique_ptr<HttpClient>> {
    ++builds;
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
  EXPECT_EQ(shared_http_client().value(), first);
}

SsoRequest get(const std::string& url) { return SsoRequest{"GET", url, {}, std::nullopt}; }

TEST(HttpClient, StopsAfterTenRedirects) {
  FixtureServer server;
  server.on("/hop/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
    response.status = 307;
    response.set_header("Location", "/hop/" + std::to_string(std::stoi(request.matches[1]) + 1));
  });
  server.start();
  CountingClientSource clients;
  const auto reply = sso_http(get(server.url("/hop/0")), kAccountHost, clients.source());
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("too many redirects"), std::string::npos) << reply.error();
  EXPECT_EQ(server.seen().size(), 11U);  // the request and its ten redirects
}

TEST(HttpClient, StalledServerHitsTheLowSpeedLimit) {
  FixtureServer server;
  std::atomic<bool> release = false;
  server.on("/stall", [&release](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [&release](std::size_t, httplib::DataSink& sink) {
      sink.write("a", 1);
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
  const auto reply = sso_http(get(server.url("/stall")), kAccountHost, clients.source());
  release = true;
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("Timeout"), std::string::npos) << reply.error();
}

TEST(HttpClient, ConnectionFailureIsDescribed) {
  CountingClientSource clients;
  const auto reply = sso_http(get("http://127.0.0.1:1/"), kAccountHost, clients.source());
  ASSERT_FALSE(reply);
  EXPECT_NE(reply.error().find("onnect"), std::string::npos) << reply.error();
}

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
  const auto reply = sso_http(get(url), kAccountHost, clients.source());
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value().status, 200);
  EXPECT_EQ(reply.value().set_cookies, std::vector<std::string>{"session=1; Secure"});
  EXPECT_EQ(reply.value().body, "{}");

  // https is for the account server only.
  const auto other = sso_http(get("https://127.0.0.1:" + port + "/"), kAccountHost, clients.source());
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error(), "不允许的主机: 127.0.0.1");

  // Without the test authority among its roots the client refuses the server.
  HttpClientOptions system_roots;
  system_roots.resolve = trusting.resolve;
  CountingClientSource strict(system_roots);
  const auto untrusted = sso_http(get(url), kAccountHost, strict.source());
  ASSERT_FALSE(untrusted);
  EXPECT_NE(untrusted.error().find("SSL"), std::string::npos) << untrusted.error();
}

}  // namespace
}  // namespace nuvik::net
