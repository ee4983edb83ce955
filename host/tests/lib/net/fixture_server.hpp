#pragma once

#include <httplib.h>

#include <memory>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/net/http_client.hpp"

namespace nuvik::net::testing_support {

// What the fixture saw of one request.
struct SeenRequest {
  std::string method;
  std::string path;
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;

  [[nodiscard]] std::vector<std::string> values(const std::string& name) const;
};

// An HTTP (or, with a certificate, HTTPS) server on 127.0.0.1 and a free port, serving on its own
// thread for the life of the object. Handlers registered with on() have their requests recorded.
class FixtureServer {
 public:
  FixtureServer();
  FixtureServer(const std::string& certificate_file, const std::string& key_file);
  ~FixtureServer();
  FixtureServer(const FixtureServer&) = delete;
  FixtureServer& operator=(const FixtureServer&) = delete;

  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  void on(const std::string& path, Handler handler);  // any method
  void start();

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url(const std::string& path) const;
  [[nodiscard]] std::vector<SeenRequest> seen() const;

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<SeenRequest> seen_;
};

// A bare HTTP/1.1 responder on 127.0.0.1 for what a library server would tidy up (a response
// without Content-Type, raw header bytes): answers every request with the same bytes, closing
// each connection, and keeps each request as received (head and Content-Length body).
class RawServer {
 public:
  explicit RawServer(std::string response);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url(const std::string& path) const;
  [[nodiscard]] std::vector<std::string> requests() const;

 private:
  void serve();

  std::string response_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

// A server on 127.0.0.1 that accepts every connection and never sends a byte: a server that
// never answers over HTTP, and a TLS handshake that never ends over HTTPS.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url(const std::string& path) const;
  // Connections accepted so far.
  [[nodiscard]] std::size_t accepted() const { return accepted_; }

 private:
  void serve();

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::atomic<std::size_t> accepted_ = 0;
  std::vector<int> connections_;  // the serving thread's
  std::thread thread_;
};

// A server on 127.0.0.1 that answers every request with a 200 response sent two bytes a
// second, its status line and headers too, for far longer than any test waits: fast enough
// for any low-speed limit, never done. Each connection drips on its own thread until the
// client goes away or the server does.
class DripServer {
 public:
  DripServer();
  ~DripServer();
  DripServer(const DripServer&) = delete;
  DripServer& operator=(const DripServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url(const std::string& path) const;

 private:
  void serve();
  void drip(int connection) const;

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::vector<std::thread> connections_;  // the serving thread's
  std::thread thread_;
};

// A throwaway certificate authority and a server certificate for `host_name`, made with the
// openssl command in a fresh temporary folder that is removed again.
class TestCertificates {
 public:
  explicit TestCertificates(const std::string& host_name);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] std::string ca_file() const { return folder_ + "/ca.pem"; }
  [[nodiscard]] std::string certificate_file() const { return folder_ + "/server.pem"; }
  [[nodiscard]] std::string key_file() const { return folder_ + "/server.key"; }

 private:
  std::string folder_;
  bool ok_ = false;
};

// A client handed to the commands under test, counting how often they ask for it.
class CountingClientSource {
 public:
  explicit CountingClientSource(HttpClientOptions options = {})
      : client_(HttpClient::create(std::move(options)).value()) {}
  [[nodiscard]] HttpClientSource source() {
    return [this]() -> Result<HttpClient*> {
      ++calls_;
      return client_.get();
    };
  }
  [[nodiscard]] int calls() const { return calls_; }

 private:
  std::unique_ptr<HttpClient> client_;
  std::atomic<int> calls_ = 0;
};

inline constexpr const char* kAccountHost = "account.nuvik.test";

// The rule of a development build, which lets the tests reach their servers on 127.0.0.1.
inline const AllowRule kDevelopmentRule{kAccountHost, true};

// The one answer of an asynchronous network call: `start` is handed the function to answer
// with. Fails the wait after a minute, far past any limit under test.
template <class T>
Result<T> awaited(const std::function<void(std::function<void(Result<T>)>)>& start) {
  auto promise = std::make_shared<std::promise<Result<T>>>();
  auto answer = promise->get_future();
  start([promise](Result<T> result) { promise->set_value(std::move(result)); });
  if (answer.wait_for(std::chrono::minutes(1)) != std::future_status::ready) return error("no answer within a minute");
  return answer.get();
}

// HttpClient::start, waited for.
inline Result<HttpResponse> send_and_wait(const HttpClient& client, HttpRequest request,
                                          const AllowRule& rule = kDevelopmentRule) {
  return awaited<HttpResponse>(
      [&](HttpClient::Done done) { client.start(std::move(request), rule, std::move(done)); });
}

}  // namespace nuvik::net::testing_support
