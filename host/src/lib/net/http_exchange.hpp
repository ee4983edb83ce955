#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"
#include "lib/net/http_client.hpp"

// One request and its response over a libcurl easy handle, without following redirects.
namespace nuvik::net::detail {

struct ProxySettings {
  std::string http;   // proxy for http addresses, empty for none
  std::string https;  // proxy for https addresses, empty for none
  std::string no_proxy;
};

// The proxies of the environment: http_proxy, https_proxy, all_proxy and no_proxy, each also in
// upper case (the lower-case spelling wins).
ProxySettings proxy_settings_from_environment();

struct ExchangeSettings {
  CURLSH* share = nullptr;
  const HttpClientOptions* options = nullptr;
  const ProxySettings* proxies = nullptr;
};

// One hop of a request. The pointed-to values outlive the exchange.
struct ExchangeRequest {
  std::string_view method;
  const Url* url = nullptr;
  const std::vector<HttpHeader>* headers = nullptr;
  const std::optional<std::string>* body = nullptr;
  BodyLimit body_limit;
  bool skip_body_unless_success = false;
  const std::atomic<bool>* cancelled = nullptr;
  long timeout_ms = 0;  // what is left of the request's deadline
};

class Exchange {
 public:
  // An easy handle set up for the hop, not started.
  static Result<std::unique_ptr<Exchange>> prepare(const ExchangeSettings& settings, const ExchangeRequest& request);
  ~Exchange();
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  [[nodiscard]] CURL* handle() const { return easy_; }
  // The response, once libcurl has ended the transfer with `code`.
  Result<HttpResponse> finish(CURLcode code);

 private:
  struct Lists;
  Exchange(ExchangeRequest request, std::unique_ptr<Lists> lists);
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept;
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept;
  std::size_t take_header(std::string_view line);
  std::size_t take_body(std::string_view data);
  // Runs a callback's work; one that throws stops the transfer (0) instead of unwinding
  // through libcurl.
  template <class Work>
  std::size_t keeping(Work work) noexcept;
  // At the end of the final response's head: whether its body is read.
  bool accept_head();

  ExchangeRequest request_;
  std::unique_ptr<Lists> lists_;
  CURL* easy_ = nullptr;
  char message_[CURL_ERROR_SIZE] = {};
  std::string method_;
  HttpResponse response_;
  bool body_skipped_ = false;
  bool body_too_large_ = false;
  std::string keeping_failed_;  // why the response could not be kept (out of memory, say)
};

}  // namespace nuvik::net::detail
