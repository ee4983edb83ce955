#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"
#include "lib/net/allow_rule.hpp"
#include "lib/net/url.hpp"

namespace nuvik::net {

// Limits of every request, so that a stalled or dripping server cannot hold a command for ever.
inline constexpr long kConnectTimeoutMs = 10'000;
inline constexpr long kLowSpeedBytesPerSecond = 1;
inline constexpr long kLowSpeedSeconds = 30;
// The whole exchange, from the start through every redirect hop to the last body byte: a
// server that drips a byte or two a second never trips the low-speed limit. Half a minute is
// far past what a sign-on call, an avatar or an avatar upload takes; by then the command has
// its answer, the deadline's error.
inline constexpr long kRequestDeadlineMs = 30'000;
inline constexpr int kMaxRedirects = 10;

inline constexpr std::size_t kMiB = 1024 * 1024;

struct HttpClientOptions {
  long connect_timeout_ms = kConnectTimeoutMs;
  // A transfer slower than low_speed_bytes per second for low_speed_seconds is aborted.
  long low_speed_bytes = kLowSpeedBytesPerSecond;
  long low_speed_seconds = kLowSpeedSeconds;
  long request_deadline_ms = kRequestDeadlineMs;
  // Root certificates; empty means the system's bundle.
  std::string ca_file;
  // libcurl "host:port:address" entries that pin a name to an address, for tests.
  std::vector<std::string> resolve;
};

struct HttpHeader {
  std::string name;   // lower case
  std::string value;  // the bytes as received (or as given)
};

enum class HttpMethod { kGet, kPost, kPut, kPatch, kDelete };

// "GET", "POST", ...
std::string_view method_text(HttpMethod method);

// The most body bytes one command reads; its name goes into the error of a longer body.
struct BodyLimit {
  std::string_view name;  // "avatar body limit"
  std::size_t bytes = 0;
};

struct HttpRequest {
  HttpMethod method = HttpMethod::kGet;
  Url url;
  // Added in order, never merged. Only what is given goes out, with what HTTP itself needs
  // (Host, Content-Length) and "Accept: */*" when no Accept is given.
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;  // sent whatever the method when present
  // Each command sets its own. Reading stops with an error naming the limit as soon as a
  // body is known to pass it (by its announced length, or by what came).
  BodyLimit body_limit;
  // The body of a response outside 200-299 is not read.
  bool skip_body_unless_success = false;
  // A further check of every address requested, the first and each redirect hop, after the
  // allow rule; its error ends the request. Called on the client's network thread.
  std::function<Result<Unit>(const Url&)> admit_address;
  // Once set, the transfer is abandoned as soon as libcurl next reports progress.
  std::shared_ptr<const std::atomic<bool>> cancelled;
};

struct HttpResponse {
  std::uint16_t status = 0;
  std::vector<HttpHeader> headers;  // names in lower case, repeated names in the order received
  std::vector<std::uint8_t> body;

  [[nodiscard]] const std::string* first_header(std::string_view lower_case_name) const;
};

// True when every byte of a header value is TAB or visible ASCII (0x20-0x7E).
bool is_visible_ascii_header_value(std::string_view value);

namespace detail {
class NetworkLoop;
struct ClientShared;
}  // namespace detail

// The one HTTP client of the process: TLS verified against the root certificates, proxies from
// the environment read once at creation, no cookie store, connections pooled across requests.
// Every transfer runs on the client's one network thread, so any number may wait on slow
// servers at once without holding a thread each. Redirects (301, 302, 303, 307, 308) are
// followed here, not by libcurl, so that every hop passes the allow rule; at most
// kMaxRedirects of them, over http and https only.
class HttpClient {
 public:
  using Done = std::function<void(Result<HttpResponse>)>;

  static Result<std::unique_ptr<HttpClient>> create(HttpClientOptions options = {});
  // Requests still running end with an error.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts the request and returns at once; safe from any thread. `done` is called once, on
  // the network thread (so it must not block), with the final response or the error. A hop
  // that the allow rule refuses ends the request with "不允许的主机: " + host.
  void start(HttpRequest request, const AllowRule& rule, Done done) const;

 private:
  HttpClient(std::shared_ptr<const detail::ClientShared> shared, std::unique_ptr<detail::NetworkLoop> loop);
  std::shared_ptr<const detail::ClientShared> shared_;
  std::unique_ptr<detail::NetworkLoop> loop_;
};

// A cell that builds its client on first use. Callers that arrive while it is being built
// wait and get the same client; a failed build leaves the cell empty for the next caller.
class HttpClientCell {
 public:
  using Factory = std::function<Result<std::unique_ptr<HttpClient>>()>;
  explicit HttpClientCell(Factory factory) : factory_(std::move(factory)) {}
  Result<HttpClient*> get();

 private:
  Factory factory_;
  std::mutex mutex_;
  std::unique_ptr<HttpClient> client_;
};

// The process-wide client of sso_http, fetch_avatar and the HTTP plugin, with the default options.
Result<HttpClient*> shared_http_client();

// Where a command obtains its client; shared_http_client in the host, a test client in tests.
using HttpClientSource = std::function<Result<HttpClient*>()>;

}  // namespace nuvik::net
