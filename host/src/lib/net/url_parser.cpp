// The URL Standard's basic URL parser: a state machine over the input's bytes. The input is
// well-formed UTF-8 by then, and every decision is on an ASCII character, so bytes of other
// characters only ever get copied or percent-encoded, exactly as their code points would.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "lib/net/url.hpp"
#include "lib/net/url_host.hpp"
#include "lib/net/url_path.hpp"
#include "lib/net/url_percent_encoding.hpp"
#include "lib/net/url_text.hpp"

namespace nuvik::net {
namespace {

using detail::PercentEncodeSet;

// c() answers bytes as 0 to 255, so -1 cannot be mistaken for input.
constexpr int kEof = -1;
constexpr std::uint32_t kPortCeiling = 65536;

// What the character at pointer_ is read as. An absolute URL goes from its scheme through
// authority, host and port to the path, query and fragment; the relative states first copy parts
// from the base, and file URLs have states of their own. Once entered, fragment is never left.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
// trimmed as controls.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// Leading and trailing C0 controls and spaces go, and every tab and newline anywhere.
std::string clean_input(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') out += c;
  }
  return detail::to_well_formed_utf8(out);
}

// Good for one run(), which moves url_ out and resets nothing. The input is copied, but base is
// only pointed to and must live until run() returns.
class Parser {
 public:
  Parser(std::string_view input, const Url* base) : input_(clean_input(input)), base_(base) {}

  nuvik::Result<Url> run() {
    // Each step handles one character. The end of the input gets a step of its own, with c() equal
    // to kEof, so that states can store what they have buffered. A step that lowers pointer_ there
    // keeps the loop going, and the next state sees the end too.
    for (;; ++pointer_) {
      if (!step()) return nuvik::error(std::move(error_));
      if (pointer_ >= 0 && static_cast<std::size_t>(pointer_) >= input_.size()) break;
    }
    return std::move(url_);
  }

 private:
  [[nodiscard]] int c() const {
    return pointer_ >= 0 && static_cast<std::size_t>(pointer_) < input_.size()
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(pointer_)])
               : kEof;
  }
  [[nodiscard]] std::string_view remaining() const {
    // substr throws for a start past the end, hence the range check before it.
    const auto next = static_cast<std::size_t>(pointer_ + 1);
    return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
  }
  [[nodiscard]] std::string_view from_pointer() const {
    const auto here = static_cast<std::size_t>(pointer_);
    return here < input_.size() ? std::string_view(input_).substr(here) : std::string_view();
  }
  [[nodiscard]] bool special() const { return url_.is_special(); }
  // A character that ends the authority: EOF, '/', '?', '#', and '\' for special schemes.
  [[nodiscard]] bool at_authority_end() const {
    const int ch = c();
    return ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\');
  }
  [[nodiscard]] bool is_slash() const { return c() == '/' || (special() && c() == '\\'); }

  // Answers false so that a state can fail with a single return statement.
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  void go(State state) { state_ = state; }
  // Lowering pointer_ cancels the increment in run(), so the new state reads the same character
  // again.
  void go_back(State state) {
    state_ = state;
    --pointer_;
  }

  // base_ must not be null. Path and query are left to the caller, since a reference such as "/x"
  // keeps only the authority.
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }

  // buffer_ must hold the whole host text, without its port. Callers set pointer_ themselves: a
  // ':' is consumed, any other delimiter has to be read again.
  bool store_host(bool then_port) {
    nuvik::Result<std::string> host = detail::parse_host(buffer_, !special());
    if (!host) return fail(host.error());
    url_.host = std::move(host.value());
    buffer_.clear();
    go(then_port ? State::port : State::path_start);
    return true;
  }

  bool step() {
    switch (state_) {
      case State::scheme_start: return scheme_start();
      case State::scheme: return scheme();
      case State::no_scheme: return no_scheme();
      case State::special_relative_or_authority: return double_slash_or(State::relative);
      case State::path_or_authority:
        if (c() == '/') {
          go(State::authority);
        } else {
          go_back(State::path);
        }
        return true;
      case State::relative: return relative();
      case State::relative_slash: return relative_slash();
      case State::special_authority_slashes: return double_slash_or(State::special_authority_ignore_slashes);
      case State::special_authority_ignore_slashes:
        if (c() != '/' && c() != '\\') go_back(State::authority);
        return true;
      case State::authority: return authority();
      case State::host: return host();
      case State::port: return port();
      case State::file: return file();
      case State::file_slash: return file_slash();
      case State::file_host: return file_host();
      case State::path_start: return path_start();
      case State::path: return path();
      case State::opaque_path: return opaque_path();
      case State::query: return query();
      case State::fragment:
        if (c() != kEof) detail::append_percent_encoded(*url_.fragment, static_cast<char>(c()), PercentEncodeSet::fragment);
        return true;
    }
    return fail("invalid URL");
  }

  // "//" goes on to the authority; anything else is read again in the given state.
  bool double_slash_or(State otherwise) {
    if (c() == '/' && remaining().substr(0, 1) == "/") {
      go(State::special_authority_ignore_slashes);
      // Passes the second slash, which remaining() has only looked at.
      ++pointer_;
    } else {
      go_back(otherwise);
    }
    return true;
  }

  // '?' starts the query and '#' the fragment; answers whether c() was one of them.
  bool starts_query_or_fragment() {
    if (c() == '?') {
      start_query();
    } else if (c() == '#') {
      start_fragment();
    } else {
      return false;
    }
    return true;
  }

  void start_query() {
    // emplace() makes the query present but empty, which differs from having none, and replaces
    // one copied from the base.
    url_.query.emplace();
    go(State::query);
  }
  void start_fragment() {
    url_.fragment.emplace();
    go(State::fragment);
  }

  bool scheme_start() {
    if (detail::is_ascii_alpha(c())) {
      buffer_ += detail::ascii_lower(static_cast<char>(c()));
      go(State::scheme);
    } else {
      go_back(State::no_scheme);
    }
    return true;
  }

  bool scheme() {
    const int ch = c();
    if (detail::is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {
      buffer_ += detail::ascii_lower(static_cast<char>(ch));
      return true;
    }
    if (ch != ':') {
      // Not a scheme after all: start over without one.
      buffer_.clear();
      state_ = State::no_scheme;
      // The increment in run() turns -1 into 0, so no_scheme sees the first character. "foo/bar"
      // gets here at its '/'.
      pointer_ = -1;
      return true;
    }
    url_.scheme = std::move(buffer_);
    buffer_.clear();
    // The order matters, as "file" must be caught before the special schemes' tests. "http:a" is
    // relative to an http base but names the host a without one; "web:/a" goes on to
    // path_or_authority, and "mailto:a" has an opaque path.
    if (url_.scheme == "file") {
      go(State::file);
    } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
      go(State::special_relative_or_authority);
    } else if (special()) {
      go(State::special_authority_slashes);
    } else if (remaining().substr(0, 1) == "/") {
      go(State::path_or_authority);
      ++pointer_;
    } else {
      url_.opaque_path.emplace();
      go(State::opaque_path);
    }
    return true;
  }

  bool no_scheme() {
    // An opaque path has no segments to resolve against, so such a base accepts only a reference
    // that starts with '#'.
    if (base_ == nullptr || (base_->opaque_path && c() != '#')) return fail("invalid URL: no scheme");
    if (base_->opaque_path) {
      url_.scheme = base_->scheme;
      url_.opaque_path = base_->opaque_path;
      url_.query = base_->query;
      start_fragment();
    } else {
      // From here on base_ is known to be set, which relative() and relative_slash() rely on.
      go_back(base_->scheme == "file" ? State::file : State::relative);
    }
    return true;
  }

  bool relative() {
    url_.scheme = base_->scheme;
    if (is_slash()) {
      go(State::relative_slash);
      return true;
    }
    copy_authority_from_base();
    url_.path = base_->path;
    url_.query = base_->query;
    // "?x" keeps the base's path, "#x" its path and query, and an empty reference both. Anything
    // else replaces the last segment: "c" against a/b gives a/c.
    if (!starts_query_or_fragment() && c() != kEof) {
      url_.query.reset();
      detail::shorten_path(url_);
      go_back(State::path);
    }
    return true;
  }

  bool relative_slash() {
    if (special() && (c() == '/' || c() == '\\')) {
      go(State::special_authority_ignore_slashes);
    } else if (c() == '/') {
      go(State::authority);
    } else {
      // A single slash keeps the base's authority but not its path, as url_.path is still empty.
      copy_authority_from_base();
      go_back(State::path);
    }
    return true;
  }

  bool authority() {
    if (c() == '@') {
      // An earlier '@' turned out to be part of the credentials. In "a@b@h" the second '@' makes
      // the buffer "%40b", and the username becomes "a%40b"; '%' is not in the userinfo set, so it
      // is not encoded twice.
      if (at_sign_seen_) buffer_.insert(0, "%40");
      at_sign_seen_ = true;
      for (const char byte : buffer_) {
        // Only the first ':' separates username from password; later ones are encoded into the
        // password.
        if (byte == ':' && !password_token_seen_) {
          password_token_seen_ = true;
          continue;
        }
        detail::append_percent_encoded(password_token_seen_ ? url_.password : url_.username, byte,
                                       PercentEncodeSet::userinfo);
      }
      buffer_.clear();
    } else if (at_authority_end()) {
      if (at_sign_seen_ && buffer_.empty()) return fail("invalid URL: credentials without a host");
      // Read the same characters again, this time as the host.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
      // Cleared only after the step back, which needs its size. The buffer holds just the bytes
      // since the last '@', and the extra 1 offsets the increment in run(): for "h/" at the start
      // of input_, pointer_ goes from 1 to -1 and then to 0.
      buffer_.clear();
      go(State::host);
    } else {
      buffer_ += static_cast<char>(c());
    }
    return true;
  }

  bool host() {
    // Inside brackets a ':' belongs to an IPv6 address, not to a port.
    if (c() == ':' && !inside_brackets_) {
      if (buffer_.empty()) return fail("invalid host");
      return store_host(true);
    }
    if (at_authority_end()) {
      // Leaves the delimiter for path_start to read.
      --pointer_;
      if (special() && buffer_.empty()) return fail("invalid host");
      return store_host(false);
    }
    if (c() == '[') inside_brackets_ = true;
    if (c() == ']') inside_brackets_ = false;
    buffer_ += static_cast<char>(c());
    return true;
  }

  bool port() {
    if (detail::is_ascii_digit(c())) {
      // Saturate: leading zeros are allowed, so any number of digits may still be a valid port.
      const std::uint32_t value = port_digits_.value_or(0) * 10 + static_cast<std::uint32_t>(c() - '0');
      // The ceiling is above every valid port, so a number that is too large still fails below,
      // and ten times it plus a digit fits in 32 bits.
      port_digits_ = std::min<std::uint32_t>(value, kPortCeiling);
      return true;
    }
    if (!at_authority_end()) return fail("invalid port");
    // A ':' with no digits after it is accepted and leaves the port unset.
    if (port_digits_) {
      if (*port_digits_ > 65535) return fail("invalid port");
      const auto number = static_cast<std::uint16_t>(*port_digits_);
      // The scheme's default port is stored as no port, so URLs with and without it compare alike
      // in this field.
      if (default_port(url_.scheme) == number) {
        url_.port.reset();
      } else {
        url_.port = number;
      }
      port_digits_.reset();
    }
    go_back(State::path_start);
    return true;
  }

  bool file() {
    url_.scheme = "file";
    url_.host = "";
    if (c() == '/' || c() == '\\') {
      go(State::file_slash);
      return true;
    }
    if (base_ == nullptr || base_->scheme != "file") {
      go_back(State::path);
      return true;
    }
    url_.host = base_->host;
    url_.path = base_->path;
    url_.query = base_->query;
    if (!starts_query_or_fragment() && c() != kEof) {
      url_.query.reset();
      // A drive letter replaces the whole base path: "C|/x" against a file base at D:/a gives
      // C:/x.
      if (detail::starts_with_windows_drive_letter(from_pointer())) {
        url_.path.clear();
      } else {
        detail::shorten_path(url_);
      }
      go_back(State::path);
    }
    return true;
  }

  bool file_slash() {
    if (c() == '/' || c() == '\\') {
      go(State::file_host);
      return true;
    }
    if (base_ != nullptr && base_->scheme == "file") {
      url_.host = base_->host;
      // A path from the root stays on the base's drive: "/x" against C:/a gives C:/x, unless the
      // reference names a drive itself.
      if (!detail::starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          detail::is_normalized_windows_drive_letter(base_->path[0])) {
        url_.path.push_back(base_->path[0]);
      }
    }
    go_back(State::path);
    return true;
  }

  bool file_host() {
    const int ch = c();
    if (ch != kEof && ch != '/' && ch != '\\' && ch != '?' && ch != '#') {
      buffer_ += static_cast<char>(ch);
      return true;
    }
    // Every branch below leaves the delimiter to be read by the next state.
    --pointer_;
    if (detail::is_windows_drive_letter(buffer_)) {
      // "file://C:/" is a drive letter, not a host: the path state takes the buffer as it is.
      go(State::path);
      return true;
    }
    if (buffer_.empty()) {
      url_.host = "";
      go(State::path_start);
      return true;
    }
    nuvik::Result<std::string> parsed = detail::parse_host(buffer_, false);
    if (!parsed) return fail(parsed.error());
    url_.host = parsed.value() == "localhost" ? std::string() : std::move(parsed.value());
    buffer_.clear();
    go(State::path_start);
    return true;
  }

  bool path_start() {
    if (special()) {
      state_ = State::path;
      if (c() != '/' && c() != '\\') --pointer_;
    } else if (!starts_query_or_fragment() && c() != kEof) {
      state_ = State::path;
      if (c() != '/') --pointer_;
    }
    return true;
  }

  bool path() {
    const int ch = c();
    if (!(ch == kEof || is_slash() || ch == '?' || ch == '#')) {
      detail::append_percent_encoded(buffer_, static_cast<char>(ch), PercentEncodeSet::path);
      return true;
    }
    // The segment is judged when its end is reached. "a/./b/../c" stores a, skips the dot, stores
    // b, drops it again and stores c. A dot segment that ends the path adds an empty one, which
    // keeps the trailing slash: "a/b/.." becomes "a/".
    if (detail::is_double_dot_segment(buffer_)) {
      detail::shorten_path(url_);
      if (!is_slash()) url_.path.emplace_back();
    } else if (detail::is_single_dot_segment(buffer_)) {
      if (!is_slash()) url_.path.emplace_back();
    } else {
      // Only the first segment of a file URL can be a drive, so "C|" is rewritten as "C:" there
      // and stays as it is elsewhere.
      if (url_.scheme == "file" && url_.path.empty() && detail::is_windows_drive_letter(buffer_)) buffer_[1] = ':';
      url_.path.push_back(std::move(buffer_));
    }
    buffer_.clear();
    // The answer is not needed: after a slash the state stays path and the next segment begins.
    starts_query_or_fragment();
    return true;
  }

  bool opaque_path() {
    if (!starts_query_or_fragment() && c() != kEof) {
      detail::append_percent_encoded(*url_.opaque_path, static_cast<char>(c()), PercentEncodeSet::c0_control);
    }
    return true;
  }

  bool query() {
    // A further '?' is ordinary query text; only '#' ends the query.
    if (c() == '#') {
      start_fragment();
    } else if (c() != kEof) {
      detail::append_percent_encoded(*url_.query, static_cast<char>(c()),
                                     special() ? PercentEncodeSet::special_query : PercentEncodeSet::query);
    }
    return true;
  }

  std::string input_;
  // Null when there is no base.
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  // Text of the part being read: raw for the authority and host, already percent-encoded for a
  // path segment. A state that finishes with it must empty it for the next.
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  // The port's value so far; no value means that no digit was read.
  std::optional<std::uint32_t> port_digits_;
  // Signed, because stepping back from the first character makes it -1 for a moment.
  std::ptrdiff_t pointer_ = 0;
  std::string error_;
};

}  // namespace

// With a null base, the input must carry its own scheme.
nuvik::Result<Url> parse_url(std::string_view input, const Url* base) { return Parser(input, base).run(); }

}  // namespace nuvik::net
