#include "lib/net/http_client.hpp"

#include <curl/curl.h>

#include <array>
#include <cstddef>

#include "lib/net/allow_rule.hpp"
#include "lib/net/http_exchange.hpp"

namespace nuvik::net {

namespace {
// One lock per kind of data that the share handle guards.
using ShareLocks = std::array<std::mutex, CURL_LOCK_DATA_LAST>;
}  // namespace

struct HttpClient::Shared {
  CURLSH* share = nullptr;
  ShareLocks locks;
  HttpClientOptions options;
  detail::ProxySettings proxies;

  ~Shared() {
    if (share != nullptr) curl_share_cleanup(share);
  }
};

namespace {

void lock_share(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  (*static_cast<ShareLocks*>(user))[static_cast<std::size_t>(data)].lock();
}

void unlock_share(CURL*, curl_lock_data data, void* user) {
  (*static_cast<ShareLocks*>(user))[static_cast<std::size_t>(data)].unlock();
}

bool is_cancelled(const HttpRequest& request) { return request.cancelled && request.cancelled->load(); }

bool is_redirect(std::uint16_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool is_header_value_allowed(std::string_view value) {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) return false;
  }
  return true;
}

bool is_token(std::string_view name) {
  if (name.empty()) return false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
    if (!alnum && std::string_view("!#$%&'*+-.^_`|~").find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool same_origin(const Url& a, const Url& b) { return a.scheme == b.scheme && a.host == b.host && a.port == b.port; }

void drop_headers(std::vector<HttpHeader>& headers, std::initializer_list<std::string_view> names) {
  std::erase_if(headers, [names](const HttpHeader& header) {
    std::string lower = header.name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const std::string_view name : names) {
      if (lower == name) return true;
    }
    return false;
  });
}

}  // namespace

const std::string* HttpResponse::first_header(std::string_view lower_case_name) const {
  for (const HttpHeader& header : headers) {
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

HttpClient::HttpClient(std::unique_ptr<Shared> shared) : shared_(std::move(shared)) {}
HttpClient::~HttpClient() = default;

Result<std::unique_ptr<HttpClient>> HttpClient::create(HttpClientOptions options) {
  static std::once_flag global_init;
  static CURLcode global_status = CURLE_OK;
  std::call_once(global_init, [] { global_status = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (global_status != CURLE_OK) {
    return error(std::string("building the HTTP client failed: ") + curl_easy_strerror(global_status));
  }
  auto shared = std::make_unique<Shared>();
  shared->share = curl_share_init();
  if (shared->share == nullptr) return error("building the HTTP client failed: no share handle");
  curl_share_setopt(shared->share, CURLSHOPT_USERDATA, &shared->locks);
  curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, lock_share);
  curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, unlock_share);
  for (const curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_DNS, CURL_LOCK_DATA_SSL_SESSION}) {
    if (curl_share_setopt(shared->share, CURLSHOPT_SHARE, data) != CURLSHE_OK) {
      return error("building the HTTP client failed: libcurl cannot share its connection pool");
    }
  }
  shared->options = std::move(options);
  shared->proxies = detail::proxy_settings_from_environment();
  return std::unique_ptr<HttpClient>(new HttpClient(std::move(shared)));
}

Result<HttpResponse> HttpClient::send(HttpRequest request, std::string_view account_server_host) const {
  for (const HttpHeader& header : request.headers) {
    if (!is_token(header.name)) return error("invalid HTTP header name: " + header.name);
    if (!is_header_value_allowed(header.value)) return error("invalid HTTP header value for " + header.name);
  }
  const detail::ExchangeSettings settings{shared_->share, &shared_->options, &shared_->proxies};
  Url current = std::move(request.url);
  HttpMethod method = request.method;
  for (int redirects = 0;; ++redirects) {
    if (!is_allowed_url(current, account_server_host)) return error("不允许的主机: " + current.host.value_or(""));
    if (request.admit_address) {
      auto admitted = request.admit_address(current);
      if (!admitted) return Error{admitted.error()};
    }
    if (is_cancelled(request)) return error("request cancelled");
    const detail::Exchange exchange{method_text(method), &current, &request.headers, &request.body,
                                    request.body_limit, request.skip_body_unless_success,
                                    request.cancelled.get()};
    auto response = detail::perform_exchange(settings, exchange);
    if (!response || !is_redirect(response.value().status)) return response;
    const std::string* location = response.value().first_header("location");
    if (location == nullptr) return response;
    if (redirects == kMaxRedirects) return error("too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
    auto next = parse_url(*location, &current);
    if (!next) return error("invalid redirect address: " + next.error());
    if (next.value().scheme != "http" && next.value().scheme != "https") {
      return error("redirect to an address that is neither http nor https: " + next.value().href());
    }
    const std::uint16_t status = response.value().status;
    if (status == 303 || ((status == 301 || status == 302) && method == HttpMethod::kPost)) {
      method = HttpMethod::kGet;
      request.body.reset();
      drop_headers(request.headers, {"content-type"});
    }
    // Credentials meant for one server are not handed to another.
    if (!same_origin(current, next.value())) drop_headers(request.headers, {"authorization", "cookie"});
    current = std::move(next.value());
  }
}

Result<HttpClient*> HttpClientCell::get() {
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
