#pragma once

#include <curl/curl.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"
#include "lib/net/http_client.hpp"

// One request and its response over libcurl, without following redirects.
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

struct Exchange {
  std::string_view method;  // "GET" or "POST"
  const Url* url = nullptr;
  const std::vector<HttpHeader>* headers = nullptr;
  const std::optional<std::string>* body = nullptr;
  std::optional<std::size_t> body_limit;
  bool skip_body_unless_success = false;
  const std::atomic<bool>* cancelled = nullptr;
};

Result<HttpResponse> perform_exchange(const ExchangeSettings& settings, const Exchange& exchange);

}  // namespace nuvik::net::detail
