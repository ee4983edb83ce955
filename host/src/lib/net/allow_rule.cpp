#include "lib/net/allow_rule.hpp"

#include <array>
#include <optional>

#include "lib/net/url_text.hpp"

namespace nuvik::net {
namespace {

constexpr std::size_t kLongestDottedQuad = 15;  // "255.255.255.255"

// Four decimal numbers 0-255 joined by dots, 15 characters at most; anything else (names, IPv6)
// is not an address here.
std::optional<std::array<unsigned, 4>> read_dotted_quad(std::string_view host) {
  if (host.size() > kLongestDottedQuad) return std::nullopt;
  std::array<unsigned, 4> numbers{};
  for (std::size_t index = 0; index < numbers.size(); ++index) {
    if (index > 0) {
      if (host.empty() || host.front() != '.') return std::nullopt;
      host.remove_prefix(1);
    }
    std::size_t digits = 0;
    unsigned long long value = 0;  // at most 15 digits, so no overflow
    while (digits < host.size() && detail::is_ascii_digit(host[digits])) {
      value = value * 10 + static_cast<unsigned>(host[digits] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return std::nullopt;
    numbers[index] = static_cast<unsigned>(value);
    host.remove_prefix(digits);
  }
  if (!host.empty()) return std::nullopt;
  return numbers;
}

bool is_private_or_loopback(const std::array<unsigned, 4>& ip) {
  const unsigned a = ip[0];
  const unsigned b = ip[1];
  return a == 10 || a == 127 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

}  // namespace

bool is_allowed_url(const Url& url, const AllowRule& rule) {
  if (!url.host) return false;
  const std::string& host = *url.host;
  if (url.scheme == "https") return host == rule.account_server_host;
  if (url.scheme != "http" || !rule.local_http) return false;
  if (host == "localhost") return true;
  const std::optional<std::array<unsigned, 4>> ip = read_dotted_quad(host);
  return ip && is_private_or_loopback(*ip);
}

bool is_allowed_url(std::string_view address, const AllowRule& rule) {
  const nuvik::Result<Url> url = parse_url(address);
  return url && is_allowed_url(url.value(), rule);
}

}  // namespace nuvik::net
