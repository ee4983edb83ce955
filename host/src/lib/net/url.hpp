#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/result.hpp"

namespace nuvik::net {

// A parsed URL record as the WHATWG URL Standard defines it. Every text is UTF-8 and already in
// its serialised form (percent-encoded, hosts in ASCII), so comparing fields compares URLs.
struct Url {
  std::string scheme;  // lower case, without the ':'
  std::string username;
  std::string password;
  // The serialised host: a domain in ASCII, dotted-decimal IPv4, "[...]" IPv6, or an opaque
  // host; an empty string is an empty host (file:///), nullopt is no host at all.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;  // nullopt when absent or equal to the scheme's default
  std::vector<std::string> path;       // path segments; unused when opaque_path is set
  std::optional<std::string> opaque_path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  [[nodiscard]] bool is_special() const;
  [[nodiscard]] bool has_credentials() const { return !username.empty() || !password.empty(); }

  // The URL Standard's serialiser and its API getters (URL.href, URL.origin, ...).
  [[nodiscard]] std::string href() const;
  [[nodiscard]] std::string origin() const;
  [[nodiscard]] std::string protocol() const;        // "https:"
  [[nodiscard]] std::string host_with_port() const;  // URL.host: "example.com:8080"
  [[nodiscard]] std::string hostname() const;        // "example.com"
  [[nodiscard]] std::string port_text() const;       // URL.port: "" or "8080"
  [[nodiscard]] std::string pathname() const;
  [[nodiscard]] std::string search() const;  // "" or "?q"
  [[nodiscard]] std::string hash() const;    // "" or "#f"
};

// The default port of a special scheme, nullopt for other schemes and for "file".
std::optional<std::uint16_t> default_port(std::string_view scheme);
bool is_special_scheme(std::string_view scheme);

// Parses input (UTF-8; invalid bytes count as U+FFFD) against an optional base URL. Fails with a
// short description such as "invalid URL" or "invalid host".
nuvik::Result<Url> parse_url(std::string_view input, const Url* base = nullptr);

}  // namespace nuvik::net
