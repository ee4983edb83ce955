/*
 * Carries out one hop with one libcurl easy handle. Preparation turns the address, headers and
 * settings into options; libcurl then calls back with header lines and body pieces, which are
 * collected under the body limit, and the last step turns libcurl's code into a response or an
 * error. A callback that returns 0 stops the transfer with a write error, so flags left by the
 * callbacks tell a wanted stop from a failure. Redirects are not followed here but returned to the
 * caller.
 */
#include "lib/net/http_exchange.hpp"

#include <algorithm>
#include <cstdlib>

#include "lib/net/curl_library.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net::detail {
namespace {

std::string environment(const char* lower, const char* upper) {
  // An empty lower-case variable counts as unset and gives way to the upper-case one.
  if (const char* value = std::getenv(lower); value != nullptr && *value != '\0') return value;
  if (const char* value = std::getenv(upper); value != nullptr) return value;
  return {};
}

std::string_view trim_whitespace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // The line end goes too, since libcurl hands over header lines with their CR LF.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

struct UrlDeleter {
  void operator()(CURLU* url) const { curl().url_cleanup(url); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl().slist_free_all(list); }
};
using List = std::unique_ptr<curl_slist, ListDeleter>;

// Ownership goes into slist_append and comes back with the head it returns, which is new when the
// list was empty. The text is copied, so a temporary line will do.
void append(List& list, const std::string& line) { list.reset(curl().slist_append(list.release(), line.c_str())); }

bool is_success(long status) { return status >= 200 && status <= 299; }

bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string size_text(std::size_t bytes) {
  // 10485760 gives "10 MiB", 1500 gives "1500 bytes".
  if (bytes > 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Abandons the transfer once the request was cancelled.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* cancelled = static_cast<const std::atomic<bool>*>(user);
  // A nonzero result ends the transfer with CURLE_ABORTED_BY_CALLBACK, which finish reports as a
  // cancelled request.
  return cancelled->load() ? 1 : 0;
}

// Hands libcurl the address part by part, so that it never parses a URL text of its own.
Result<std::unique_ptr<CURLU, UrlDeleter>> curl_url_of(const Url& url) {
  std::unique_ptr<CURLU, UrlDeleter> handle(curl().url());
  if (!handle) return error("out of memory");
  const std::string path = url.pathname();
  // Flag 0 means libcurl does not percent-encode, so the parts must come encoded already. Each
  // later step runs only while code is still OK, so the first failure is the one reported.
  CURLUcode code = curl().url_set(handle.get(), CURLUPART_SCHEME, url.scheme.c_str(), 0);
  if (code == CURLUE_OK) code = curl().url_set(handle.get(), CURLUPART_HOST, url.host.value_or("").c_str(), 0);
  if (code == CURLUE_OK && url.port) {
    code = curl().url_set(handle.get(), CURLUPART_PORT, std::to_string(*url.port).c_str(), 0);
  }
  if (code == CURLUE_OK) code = curl().url_set(handle.get(), CURLUPART_PATH, path.c_str(), 0);
  if (code == CURLUE_OK && url.query) code = curl().url_set(handle.get(), CURLUPART_QUERY, url.query->c_str(), 0);
  if (code != CURLUE_OK) return error(std::string("cannot request ") + url.href() + ": " + curl().url_strerror(code));
  return handle;
}

bool has_header(const std::vector<HttpHeader>& headers, std::string_view lower_case_name) {
  return std::any_of(headers.begin(), headers.end(),
                     [lower_case_name](const HttpHeader& header) { return ascii_iequals(header.name, lower_case_name); });
}

// The request's own headers and nothing of libcurl's: its default Accept gives way to the
// request's, and the form content type it puts on every body is never sent.
Result<List> header_list(const ExchangeRequest& request) {
  List list;
  if (!has_header(*request.headers, "accept")) append(list, "Accept: */*");
  append(list, "Expect:");  // no 100-continue round trip for bodies
  for (const HttpHeader& header : *request.headers) {
    // libcurl reads "name:" as "remove the header" and "name;" as "send it empty".
    append(list, header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  if (!has_header(*request.headers, "content-type")) append(list, "Content-Type:");
  if (!list) return error("out of memory");
  return list;
}

}  // namespace

// libcurl keeps pointers to these, not copies, so they must live as long as the easy handle.
struct Exchange::Lists {
  std::unique_ptr<CURLU, UrlDeleter> url;
  List headers;
  List resolve;
};

ProxySettings proxy_settings_from_environment() {
  ProxySettings proxies;
  const std::string all = environment("all_proxy", "ALL_PROXY");
  proxies.http = environment("http_proxy", "HTTP_PROXY");
  proxies.https = environment("https_proxy", "HTTPS_PROXY");
  // The variable for the scheme wins; all_proxy only fills a gap.
  if (proxies.http.empty()) proxies.http = all;
  if (proxies.https.empty()) proxies.https = all;
  proxies.no_proxy = environment("no_proxy", "NO_PROXY");
  return proxies;
}

Exchange::Exchange(ExchangeRequest request, std::unique_ptr<Lists> lists)
    : request_(request), lists_(std::move(lists)), easy_(curl().easy_init()), method_(request.method) {}

Exchange::~Exchange() {
  // Runs before the members are destroyed, so the lists are still there while libcurl lets go of
  // them.
  if (easy_ != nullptr) curl().easy_cleanup(easy_);
}

// libcurl gets the body's bytes and the cancel flag by address, so both must outlive the exchange.
// The exchange itself stays in one place on the heap, as its address is the callbacks' user data.
Result<std::unique_ptr<Exchange>> Exchange::prepare(const ExchangeSettings& settings, const ExchangeRequest& request) {
  auto lists = std::make_unique<Lists>();
  auto url = curl_url_of(*request.url);
  if (!url) return error(url.error());
  lists->url = std::move(url.value());
  auto headers = header_list(request);
  if (!headers) return error(headers.error());
  lists->headers = std::move(headers.value());
  for (const std::string& entry : settings.options->resolve) append(lists->resolve, entry);

  std::unique_ptr<Exchange> exchange(new Exchange(request, std::move(lists)));
  CURL* e = exchange->easy_;
  if (e == nullptr) return error("cannot start an HTTP request");
  const std::string& proxy = request.url->scheme == "https" ? settings.proxies->https : settings.proxies->http;
  curl().easy_setopt(e, CURLOPT_SHARE, settings.share);
  // Keeps libcurl from using signals for timeouts, which would disturb a process with several
  // threads.
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(e, CURLOPT_CURLU, exchange->lists_->url.get());
  // Dot segments are left alone, so the path sent is the one given.
  curl().easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(e, CURLOPT_HTTPHEADER, exchange->lists_->headers.get());
  curl().easy_setopt(e, CURLOPT_ERRORBUFFER, exchange->message_);
  curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, settings.options->connect_timeout_ms);
  curl().easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings.options->low_speed_bytes);
  curl().easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings.options->low_speed_seconds);
  // A timeout of 0 would mean no limit to libcurl.
  curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(request.timeout_ms, 1L));
  // An empty string switches the proxy off and keeps libcurl from looking in the environment
  // itself.
  curl().easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
  curl().easy_setopt(e, CURLOPT_NOPROXY, settings.proxies->no_proxy.c_str());
  if (!settings.options->ca_file.empty()) curl().easy_setopt(e, CURLOPT_CAINFO, settings.options->ca_file.c_str());
  if (exchange->lists_->resolve) curl().easy_setopt(e, CURLOPT_RESOLVE, exchange->lists_->resolve.get());
  curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
  curl().easy_setopt(e, CURLOPT_HEADERDATA, exchange.get());
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, exchange.get());
  if (request.cancelled != nullptr) {
    curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl().easy_setopt(e, CURLOPT_XFERINFODATA, request.cancelled);
  }

  const std::optional<std::string>& body = *request.body;
  if (request.method == "POST") curl().easy_setopt(e, CURLOPT_POST, 1L);
  if (body || request.method == "POST") {
    // The explicit size lets a body contain zero bytes, and a POST without a body announces length
    // 0.
    curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? body->size() : 0));
    // Not copied by libcurl. Setting it also turns the transfer into a POST, hence the method text
    // set below.
    curl().easy_setopt(e, CURLOPT_POSTFIELDS, body ? body->data() : "");
  }
  // A GET with a body still says GET.
  curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, exchange->method_.c_str());
  return exchange;
}

// Decides at the end of the final head whether the body is wanted. False makes take_header return
// 0, and the flag set here tells finish why.
bool Exchange::accept_head() {
  long status = 0;
  curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  // The body of a redirect to be followed is not needed; without a Location the response is final
  // and its body may count.
  const bool followed = is_redirect(status) && response_.first_header("location") != nullptr;
  if (followed || (request_.skip_body_unless_success && !is_success(status))) {
    body_skipped_ = true;
    return false;
  }
  // -1 stands for an unannounced length, hence the signed comparison below.
  curl_off_t length = -1;
  curl().easy_getinfo(easy_, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length > static_cast<curl_off_t>(request_.body_limit.bytes)) {
    body_too_large_ = true;
    return false;
  }
  // Reserved once and never moved: a body of unknown length gets room for the whole limit,
  // which costs memory only as far as it is filled.
  response_.body.reserve(length >= 0 ? static_cast<std::size_t>(length) : request_.body_limit.bytes);
  return true;
}

template <class Work>
std::size_t Exchange::keeping(Work work) noexcept {
  // Exceptions must not pass through libcurl's C code. The text is stored for finish, and
  // returning 0 makes libcurl stop.
  try {
    return work();
  } catch (const std::exception& thrown) {
    keeping_failed_ = thrown.what();
  } catch (...) {
    keeping_failed_ = "unknown exception";
  }
  return 0;
}

std::size_t Exchange::on_header(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view line(data, size * count);
  return exchange->keeping([exchange, line] { return exchange->take_header(line); });
}

std::size_t Exchange::on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
  auto* exchange = static_cast<Exchange*>(user);
  const std::string_view bytes(data, size * count);
  return exchange->keeping([exchange, bytes] { return exchange->take_body(bytes); });
}

std::size_t Exchange::take_header(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    response_.headers.clear();  // an interim (1xx) response's headers do not count
    return line.size();
  }
  if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    // Below 200 no decision is made, because an interim head is followed by another.
    if (status >= 200 && !accept_head()) return 0;
    return line.size();
  }
  const auto colon = line.find(':');
  // "X-Id: 7" becomes name "x-id" and value "7"; a line with no colon, or with nothing before it,
  // is ignored.
  if (colon != std::string_view::npos && colon > 0) {
    response_.headers.push_back(
        {ascii_lowercase(line.substr(0, colon)), std::string(trim_whitespace(line.substr(colon + 1)))});
  }
  return line.size();
}

std::size_t Exchange::take_body(std::string_view data) {
  std::vector<std::uint8_t>& body = response_.body;
  const std::size_t limit = request_.body_limit.bytes;
  // The subtraction cannot wrap, as body never grows past limit: with limit 10 and 8 bytes held, 3
  // more are refused and 2 accepted.
  if (data.size() > limit - body.size()) {
    body_too_large_ = true;
    return 0;
  }
  if (body.size() + data.size() > body.capacity()) body.reserve(limit);  // longer than announced
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
  body.insert(body.end(), bytes, bytes + data.size());
  return data.size();
}

Result<HttpResponse> Exchange::finish(CURLcode code) {
  // Tested first, because a callback that threw also ends in a write error.
  if (!keeping_failed_.empty()) return error("the response could not be kept: " + keeping_failed_);
  if (code == CURLE_WRITE_ERROR && body_too_large_) {
    return error("response body exceeds the " + std::string(request_.body_limit.name) + " (" +
                 size_text(request_.body_limit.bytes) + ")");
  }
  if (code == CURLE_ABORTED_BY_CALLBACK) return error("request cancelled");
  // A write error after a skipped body is the stop that accept_head asked for, so status and
  // headers are returned with an empty body.
  if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && body_skipped_)) {
    std::string description = curl().easy_strerror(code);
    if (message_[0] != '\0') description += std::string(": ") + message_;
    return error(description);
  }
  long status = 0;
  curl().easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
  response_.status = static_cast<std::uint16_t>(status);
  // Moves the response out, so finish is good for one call.
  return std::move(response_);
}

}  // namespace nuvik::net::detail
