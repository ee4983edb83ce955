/*
 * Turns the host part of an address into its serialised form. parse_host picks the route: brackets
 * lead to the IPv6 parser, an opaque host is checked and percent-encoded, and the rest is
 * percent-decoded, mapped to ASCII and, if it ends in a number, read as IPv4.
 */
#include "lib/net/url_host.hpp"

#include <unicode/uidna.h>

#include <algorithm>
#include <memory>

#include "lib/net/url_ip.hpp"
#include "lib/net/url_percent_encoding.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net::detail {
namespace {

// '%' is missing here because an opaque host may contain percent escapes; the domain check below
// adds it.
bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0': case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
    case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// These only matter under CheckHyphens or VerifyDnsLength, both off for URLs; ICU always reports them.
constexpr std::uint32_t kIgnoredIdnaErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                             UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                             UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// Lets unique_ptr close the ICU handle on each return path of uts46_to_ascii.
struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// ASCII input without a Punycode label maps to its lower-case form; that skips ICU for most hosts.
bool needs_uts46(std::string_view domain) {
  if (std::any_of(domain.begin(), domain.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
    return true;
  }
  std::size_t start = 0;
  while (start <= domain.size()) {
    if (ascii_iequals(domain.substr(start, 4), "xn--")) return true;
    const std::size_t dot = domain.find('.', start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return false;
}

nuvik::Result<std::string> uts46_to_ascii(std::string_view domain) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UIDNA, IdnaCloser> idna(
      uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status));
  if (U_FAILURE(status)) return nuvik::error("IDNA is unavailable");
  // A first guess at the size. If it is too small, ICU reports the length it needs and the second
  // pass gets that much room; a missing terminator is only a warning to ICU.
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    // ICU calls return at once when handed a failed status, so the overflow of the first pass has
    // to be cleared.
    status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), domain.data(), static_cast<std::int32_t>(domain.size()), out.data(),
                               static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<std::size_t>(length), '\0');
      continue;
    }
    // The status tells whether the call worked, info.errors what is wrong with the name; both must
    // pass, apart from the masked bits.
    if (U_FAILURE(status) || (info.errors & ~kIgnoredIdnaErrors) != 0) return nuvik::error("invalid domain");
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return nuvik::error("invalid domain");
}

nuvik::Result<std::string> parse_opaque_host(std::string_view input) {
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) return nuvik::error("invalid host");
  return percent_encode(input, PercentEncodeSet::c0_control);
}

}  // namespace

nuvik::Result<std::string> domain_to_ascii(std::string_view domain) {
  nuvik::Result<std::string> ascii = needs_uts46(domain) ? uts46_to_ascii(domain) : ascii_lowercase(domain);
  if (!ascii) return ascii;
  const std::string& text = ascii.value();
  // Checked after the mapping, which can create what the input did not show: a full-width percent
  // sign becomes '%', and a name of soft hyphens alone becomes empty.
  if (text.empty() || std::any_of(text.begin(), text.end(), is_forbidden_domain_code_point)) {
    return nuvik::error("invalid domain");
  }
  return ascii;
}

nuvik::Result<std::string> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.size() < 2 || input.back() != ']') return nuvik::error("invalid IPv6 address");
    nuvik::Result<Ipv6Address> address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return nuvik::error(address.error());
    return "[" + serialize_ipv6(address.value()) + "]";
  }
  if (is_opaque) return parse_opaque_host(input);
  // Decoding comes first, so "ex%61mple.com" is handled as "example.com". Escapes can also yield
  // bytes that are not UTF-8, hence the repair before the mapping.
  const std::string domain = to_well_formed_utf8(percent_decode(input));
  nuvik::Result<std::string> ascii = domain_to_ascii(domain);
  // A name that ends in a number must parse as IPv4; if it does not, the host fails and is not
  // kept as a domain.
  if (!ascii || !ends_in_a_number(ascii.value())) return ascii;
  nuvik::Result<std::uint32_t> address = parse_ipv4(ascii.value());
  if (!address) return nuvik::error(address.error());
  return serialize_ipv4(address.value());
}

}  // namespace nuvik::net::detail
