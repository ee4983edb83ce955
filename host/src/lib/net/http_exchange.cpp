#include "lib/net/http_exchange.hpp"

#include <cstdlib>
#include <memory>

namespace nuvik::net::detail {
namespace {

std::string environment(const char* lower, const char* upper) {
  if (const char* value = std::getenv(lower); value != nullptr && *value != '\0') return value;
  if (const char* value = std::getenv(upper); value != nullptr) return value;
  return {};
}

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view trim_whitespace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

void append(List& list, const std::string& line) { list.reset(curl_slist_append(list.release(), line.c_str())); }

// What the callbacks see while the transfer runs.
struct Transfer {
  CURL* easy = nullptr;
  const Exchange* exchange = nullptr;
  HttpResponse response;
  bool body_skipped = false;
  bool body_too_large = false;
};

bool is_success(long status) { return status >= 200 && status <= 299; }

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();  // an interim (1xx) response's headers do not count
    return line.size();
  }
  const auto colon = line.find(':');
  if (colon != std::string_view::npos && colon > 0) {
    transfer->response.headers.push_back(
        {lower_ascii(line.substr(0, colon)), std::string(trim_whitespace(line.substr(colon + 1)))});
  }
  return line.size();
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer->exchange->skip_body_unless_success) {
    long status = 0;
    curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &status);
    if (!is_success(status)) {
      transfer->body_skipped = true;
      return 0;
    }
  }
  if (transfer->exchange->body_limit && transfer->response.body.size() + length > *transfer->exchange->body_limit) {
    transfer->body_too_large = true;
    return 0;
  }
  transfer->response.body.append(data, length);
  return length;
}

// Abandons the transfer once the request was cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::atomic<bool>*>(user);
  return cancelled->load() ? 1 : 0;
}

// Hands libcurl the address part by part, so that it never parses a URL text of its own.
Result<std::unique_ptr<CURLU, UrlDeleter>> curl_url_of(const Url& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
  if (!handle) return error("out of memory");
  const std::string path = url.pathname();
  CURLUcode code = curl_url_set(handle.get(), CURLUPART_SCHEME, url.scheme.c_str(), 0);
  if (code == CURLUE_OK) code = curl_url_set(handle.get(), CURLUPART_HOST, url.host.value_or("").c_str(), 0);
  if (code == CURLUE_OK && url.port) {
    code = curl_url_set(handle.get(), CURLUPART_PORT, std::to_string(*url.port).c_str(), 0);
  }
  if (code == CURLUE_OK) code = curl_url_set(handle.get(), CURLUPART_PATH, path.c_str(), 0);
  if (code == CURLUE_OK && url.query) code = curl_url_set(handle.get(), CURLUPART_QUERY, url.query->c_str(), 0);
  if (code != CURLUE_OK) return error(std::string("cannot request ") + url.href() + ": " + curl_url_strerror(code));
  return handle;
}

Result<List> header_list(const Exchange& exchange) {
  List list;
  append(list, "Accept: */*");
  append(list, "Expect:");  // no 100-continue round trip for bodies
  bool has_content_type = false;
  for (const HttpHeader& header : *exchange.headers) {
    has_content_type = has_content_type || lower_ascii(header.name) == "content-type";
    // libcurl reads "name:" as "remove the header" and "name;" as "send it empty".
    append(list, header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  if (exchange.body->has_value() && !has_content_type) append(list, "Content-Type:");
  if (!list) return error("out of memory");
  return list;
}

}  // namespace

ProxySettings proxy_settings_from_environment() {
  ProxySettings proxies;
  const std::string all = environment("all_proxy", "ALL_PROXY");
  proxies.http = environment("http_proxy", "HTTP_PROXY");
  proxies.https = environment("https_proxy", "HTTPS_PROXY");
  if (proxies.http.empty()) proxies.http = all;
  if (proxies.https.empty()) proxies.https = all;
  proxies.no_proxy = environment("no_proxy", "NO_PROXY");
  return proxies;
}

Result<HttpResponse> perform_exchange(const ExchangeSettings& settings, const Exchange& exchange) {
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) return error("cannot start an HTTP request");
  auto url = curl_url_of(*exchange.url);
  if (!url) return error(url.error());
  auto headers = header_list(exchange);
  if (!headers) return error(headers.error());

  List resolve;
  for (const std::string& entry : settings.options->resolve) append(resolve, entry);

  Transfer transfer;
  transfer.easy = easy.get();
  transfer.exchange = &exchange;
  char message[CURL_ERROR_SIZE] = {};
  const std::string& proxy = exchange.url->scheme == "https" ? settings.proxies->https : settings.proxies->http;

  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_SHARE, settings.share);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_CURLU, url.value().get());
  curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.value().get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, message);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings.options->connect_timeout_ms);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings.options->low_speed_bytes);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings.options->low_speed_seconds);
  curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(e, CURLOPT_NOPROXY, settings.proxies->no_proxy.c_str());
  if (!settings.options->ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings.options->ca_file.c_str());
  if (resolve) curl_easy_setopt(e, CURLOPT_RESOLVE, resolve.get());
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  if (exchange.cancelled != nullptr) {
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, exchange.cancelled);
  }

  const std::optional<std::string>& body = *exchange.body;
  if (exchange.method == "POST") curl_easy_setopt(e, CURLOPT_POST, 1L);
  if (body || exchange.method == "POST") {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, body ? body->data() : "");
  }
  // A GET with a body still says GET.
  curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, std::string(exchange.method).c_str());

  const CURLcode code = curl_easy_perform(e);
  if (code == CURLE_WRITE_ERROR && transfer.body_too_large) {
    return error("response body exceeds " + std::to_string(*exchange.body_limit) + " bytes");
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) return error("request cancelled");
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && transfer.body_skipped)) {
    std::string description = curl_easy_strerror(code);
    if (message[0] != '\0') description += std::string(": ") + message;
    return error(description);
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  transfer.response.status = static_cast<std::uint16_t>(status);
  return std::move(transfer.response);
}

}  // namespace nuvik::net::detail
