/*
 * Runs each request as a flow on the client's network thread. The calling thread builds the flow
 * and posts it to the loop; it then goes hop by hop through the checks and one libcurl exchange,
 * ending in an answer or in a redirect that rewrites the stored request and starts over. The flow
 * owns its request, deadline and current exchange, while TLS sessions, options and proxy settings
 * are shared by all flows of a client. An exception thrown in a step becomes an error answer.
 */
#include "lib/net/http_client.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cstddef>

#include "lib/net/curl_library.hpp"
#include "lib/net/http_exchange.hpp"
#include "lib/net/network_loop.hpp"
#include "lib/net/request_headers.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net {

using Clock = std::chrono::steady_clock;

// libcurl's timers count whole milliseconds and may end a transfer a little before the
// deadline they were given; a timeout this close to it is the deadline's.
constexpr auto kTimerSlack = std::chrono::milliseconds(20);

// What every request of a client reads; only the network thread uses the share handle.
struct detail::ClientShared {
  CURLSH* share = nullptr;
  HttpClientOptions options;
  detail::ProxySettings proxies;

  ~ClientShared() {
    // Flows hold this struct as well as the client, so the handle goes only with the last of them.
    // The check covers a failed share_init.
    if (share != nullptr) detail::curl().share_cleanup(share);
  }
};

namespace {

bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool same_origin(const Url& a, const Url& b) { return a.scheme == b.scheme && a.host == b.host && a.port == b.port; }

void drop_headers(std::vector<HttpHeader>& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [names](const HttpHeader& header) {
    for (const std::string_view name : names) {
      if (detail::ascii_iequals(header.name, name)) return true;
    }
    return false;
  });
}

std::string duration_text(long ms) {
  // 30000 gives "30 s", while 1500 gives "1500 ms".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
  return std::to_string(ms) + " ms";
}

Result<Unit> check_headers(const std::vector<HttpHeader>& headers) {
  for (const HttpHeader& header : headers) {
    if (!is_header_name(header.name)) return error("invalid HTTP header name: " + header.name);
    if (!is_header_value_allowed(header.value)) return error("invalid HTTP header value for " + header.name);
  }
  return Unit{};
}

// One request from its first hop to its answer; lives on the network thread.
class RequestFlow : public std::enable_shared_from_this<RequestFlow> {
 public:
  RequestFlow(std::shared_ptr<const detail::ClientShared> shared, detail::NetworkLoop& loop, HttpRequest request,
              AllowRule rule, HttpClient::Done done)
      : shared_(std::move(shared)),
        loop_(loop),
        request_(std::move(request)),
        rule_(std::move(rule)),
        done_(std::move(done)),
        deadline_(Clock::now() + std::chrono::milliseconds(shared_->options.request_deadline_ms)) {}

  void begin() {
    guarded([this] {
      // Once is enough: redirects only remove headers, so no later hop can carry an unchecked one.
      auto checked = check_headers(request_.headers);
      if (!checked) return answer(Error{checked.error()});
      next_hop();
    });
  }

 private:
  // Runs one step on the network thread; a step that ends abnormally (out of memory, say)
  // answers its failure's description instead of ending the process.
  template <class Step>
  void guarded(Step step) noexcept {
    std::string failure;
    try {
      step();
      return;
    } catch (const std::exception& thrown) {
      failure = thrown.what();
    } catch (...) {
      failure = "unknown exception";
    }
    try {
      answer(error("the request ended abnormally: " + failure));
    } catch (...) {
      // Its answer failed as well: the caller's end of it goes away unanswered, which rejects.
    }
  }

  // Answers once; later answers (after a step failed inside this one) are dropped.
  void answer(Result<HttpResponse> result) {
    exchange_.reset();
    // Emptied before the call: should the callback throw, the second answer from guarded finds
    // nothing to call.
    if (HttpClient::Done done = std::exchange(done_, nullptr)) done(std::move(result));
  }

  void next_hop() {
    const Url& url = request_.url;
    if (!is_allowed_url(url, rule_)) return answer(error("不允许的主机: " + url.host.value_or("")));
    if (request_.admit_address) {
      auto admitted = request_.admit_address(url);
      if (!admitted) return answer(Error{admitted.error()});
    }
    if (request_.cancelled && request_.cancelled->load()) return answer(error("request cancelled"));
    // What is left of the whole request's time is this hop's limit: with 30000 ms in all, a
    // redirect after 12000 ms leaves 18000 for the next hop. Less than one millisecond counts as
    // none.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now()).count();
    if (left <= 0) return answer(deadline_passed());
    const detail::ExchangeSettings settings{shared_->share, &shared_->options, &shared_->proxies};
    const detail::ExchangeRequest hop{method_text(request_.method), &request_.url, &request_.headers,
                                      &request_.body, request_.body_limit, request_.skip_body_unless_success,
                                      request_.cancelled.get(), static_cast<long>(left)};
    auto exchange = detail::Exchange::prepare(settings, hop);
    if (!exchange) return answer(Error{exchange.error()});
    exchange_ = std::move(exchange.value());
    // The callback carries a shared pointer, because the transfer uses the headers, body and
    // buffers that the flow owns.
    loop_.add(exchange_->handle(), [self = shared_from_this()](CURLcode code) {
      self->guarded([&self, code] { self->hop_ended(code); });
    });
  }

  void hop_ended(CURLcode code) {
    auto response = exchange_->finish(code);
    // Gone before the redirect steps below rewrite the request it points into.
    exchange_.reset();
    // libcurl gives this code for the connect and low-speed limits too. With the deadline at 30000
    // ms, a timeout at 29985 is reported as the deadline's, while one at 10000 keeps libcurl's own
    // description.
    if (!response && code == CURLE_OPERATION_TIMEDOUT && Clock::now() + kTimerSlack >= deadline_) {
      return answer(deadline_passed());
    }
    if (!response || !is_redirect(response.value().status)) return answer(std::move(response));
    const std::string* location = response.value().first_header("location");
    // A redirect status without a Location leads nowhere and counts as the final response.
    if (location == nullptr) return answer(std::move(response));
    // Counts the redirects already followed: ten pass, the eleventh ends the request.
    if (redirects_ == kMaxRedirects) {
      return answer(error("too many redirects (more than " + std::to_string(kMaxRedirects) + ")"));
    }
    ++redirects_;
    auto next = parse_url(*location, &request_.url);
    if (!next) return answer(error("invalid redirect address: " + next.error()));
    if (next.value().scheme != "http" && next.value().scheme != "https") {
      return answer(error("redirect to an address that is neither http nor https: " + next.value().href()));
    }
    const std::uint16_t status = response.value().status;
    // 303 turns every method into GET; 301 and 302 do so for POST alone. The body goes together
    // with its content type. After 307 or 308, or a PUT answered by 301, method and body are sent
    // again unchanged.
    if (status == 303 || ((status == 301 || status == 302) && request_.method == HttpMethod::kPost)) {
      request_.method = HttpMethod::kGet;
      request_.body.reset();
      drop_headers(request_.headers, {"content-type"});
    }
    // Credentials meant for one server are not handed to another.
    if (!same_origin(request_.url, next.value())) drop_headers(request_.headers, {"authorization", "cookie"});
    // Replaced only after the origin comparison. Headers dropped on the way stay dropped, even if
    // a later hop returns to the first origin.
    request_.url = std::move(next.value());
    // The new address passes the allow rule, admit_address, the cancel flag and the deadline
    // before anything is sent to it.
    next_hop();
  }

  [[nodiscard]] Error deadline_passed() const {
    return error("request deadline passed (" + duration_text(shared_->options.request_deadline_ms) +
                 " for a whole request)");
  }

  std::shared_ptr<const detail::ClientShared> shared_;
  detail::NetworkLoop& loop_;
  HttpRequest request_;
  AllowRule rule_;
  HttpClient::Done done_;
  // Fixed when the flow is built, so waiting for the network thread counts and a redirect does not
  // renew it.
  Clock::time_point deadline_;
  int redirects_ = 0;
  // Declared last, so it is destroyed before the request it points into and the share handle it
  // uses.
  std::unique_ptr<detail::Exchange> exchange_;
};

}  // namespace

const std::string* HttpResponse::first_header(std::string_view lower_case_name) const {
  for (const HttpHeader& header : headers) {
    // An exact comparison, which works because response names are stored in lower case. The
    // pointer is good only while headers stays unchanged.
    if (header.name == lower_case_name) return &header.value;
  }
  return nullptr;
}

bool is_visible_ascii_header_value(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7e)) return false;
  }
  return true;
}

std::string_view method_text(HttpMethod method) {
  switch (method) {
    case HttpMethod::kPost:
      return "POST";
    case HttpMethod::kPut:
      return "PUT";
    case HttpMethod::kPatch:
      return "PATCH";
    case HttpMethod::kDelete:
      return "DELETE";
    case HttpMethod::kGet:
      break;
  }
  return "GET";
}

HttpClient::HttpClient(std::shared_ptr<const detail::ClientShared> shared, std::unique_ptr<detail::NetworkLoop> loop)
    : shared_(std::move(shared)), loop_(std::move(loop)) {}
// loop_ is declared after shared_ and so is destroyed first, while the share handle still exists.
HttpClient::~HttpClient() = default;

Result<std::unique_ptr<HttpClient>> HttpClient::create(HttpClientOptions options) {
  auto library = detail::load_curl();
  if (!library) return error("building the HTTP client failed: " + library.error());
  const detail::CurlLibrary& curl = *library.value();
  auto shared = std::make_shared<detail::ClientShared>();
  // The struct owns the handle from here, so the error returns below free it.
  shared->share = curl.share_init();
  if (shared->share == nullptr) return error("building the HTTP client failed: no share handle");
  // The transfers of one multi handle share its connections and name look-ups already; TLS
  // sessions are shared here. Only the network thread uses the handle, so it needs no locks.
  if (curl.share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) != CURLSHE_OK) {
    return error("building the HTTP client failed: libcurl cannot share TLS sessions");
  }
  shared->options = std::move(options);
  shared->proxies = detail::proxy_settings_from_environment();
  auto loop = detail::NetworkLoop::create();
  if (!loop) return error(loop.error());
  return std::unique_ptr<HttpClient>(new HttpClient(std::move(shared), std::move(loop.value())));
}

void HttpClient::start(HttpRequest request, const AllowRule& rule, Done done) const {
  auto flow = std::make_shared<RequestFlow>(shared_, *loop_, std::move(request), rule, std::move(done));
  // The rule was copied into the flow, so the caller's may go as soon as start returns.
  loop_->post([flow = std::move(flow)] { flow->begin(); });
}

Result<HttpClient*> HttpClientCell::get() {
  // Held while the factory runs, which makes other callers wait; a factory that called get() on
  // its own cell would lock up.
  const std::lock_guard lock(mutex_);
  if (!client_) {
    auto built = factory_();
    if (!built) return error(built.error());
    client_ = std::move(built.value());
  }
  return client_.get();
}

Result<HttpClient*> shared_http_client() {
  static HttpClientCell cell([] { return HttpClient::create(); });
  return cell.get();
}

}  // namespace nuvik::net
