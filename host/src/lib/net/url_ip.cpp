/*
 * Reads and writes numeric hosts. An IPv4 text is cut at its dots, each part becomes a number, and
 * the numbers are packed into one 32-bit value. ends_in_a_number applies the same splitting to the
 * last label alone, so a domain it accepts may still be refused by parse_ipv4. IPv6 is read left
 * to right into eight 16-bit pieces, and the zeros of "::" are put in place once the whole text is
 * known. No state is kept between calls.
 */
#include "lib/net/url_ip.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "lib/net/url_text.hpp"

namespace nuvik::net::detail {
namespace {

// Larger than any valid IPv4 value, so saturating here keeps overflow out of the range checks.
constexpr std::uint64_t kNumberCeiling = std::uint64_t{1} << 40;

// Empty parts are kept, so the result has at least one entry and callers may use back() unchecked:
// "1." gives "1" and "". The views point into text.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// "010" is 8 and "08" is refused. A lone "0" stays decimal, and "0x" with no digits after it
// counts as 0.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int radix = 10;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    radix = 16;
  } else if (text.size() >= 2 && text[0] == '0') {
    text.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : text) {
    const bool is_digit = radix == 16 ? is_ascii_hex_digit(c) : (c >= '0' && c < '0' + radix);
    if (!is_digit) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(hex_digit_value(c));
    if (value > kNumberCeiling) value = kNumberCeiling;
  }
  return value;
}

}  // namespace

bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (const char c : last) all_digits = all_digits && is_ascii_digit(c);
  // "09" is not a valid octal number but still counts here, so that such a host is not taken for a
  // domain.
  return all_digits || parse_ipv4_number(last).has_value();
}

nuvik::Result<std::uint32_t> parse_ipv4(std::string_view text) {
  std::vector<std::string_view> parts = split_on_dots(text);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return nuvik::error("invalid IPv4 address");
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const std::optional<std::uint64_t> number = parse_ipv4_number(part);
    if (!number) return nuvik::error("invalid IPv4 address");
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return nuvik::error("invalid IPv4 address");
  }
  const std::uint64_t last = numbers.back();
  // With n parts the last number fills 5 - n bytes: its limit is 2^32 for one part, 2^24 for two
  // and 256 for four.
  if (last >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return nuvik::error("invalid IPv4 address");
  std::uint64_t address = last;
  // "127.1" starts from 1 and adds 127 << 24, which is 127.0.0.1.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFFU);
    if (shift != 0) out += '.';
  }
  return out;
}

nuvik::Result<Ipv6Address> parse_ipv6(std::string_view text) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  // Index of the first piece after "::". Incrementing piece_index there leaves one zero piece
  // behind, so "::" stands for at least one.
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) -> int { return i < text.size() ? static_cast<unsigned char>(text[i]) : -1; };
  const auto failure = [] { return nuvik::error("invalid IPv6 address"); };

  if (at(pointer) == ':') {
    if (at(pointer + 1) != ':') return failure();
    pointer += 2;
    compress = ++piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return failure();
    if (at(pointer) == ':') {
      if (compress) return failure();
      ++pointer;
      compress = ++piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && is_ascii_hex_digit(at(pointer))) {
      value = value * 16 + static_cast<unsigned>(hex_digit_value(at(pointer)));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0) return failure();
      // These digits were read as hex, so step back and read them again as decimal.
      pointer -= length;
      if (piece_index > 6) return failure();
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) != '.' || numbers_seen >= 4) return failure();
          ++pointer;
        }
        if (!is_ascii_digit(at(pointer))) return failure();
        while (is_ascii_digit(at(pointer))) {
          const auto digit = static_cast<unsigned>(at(pointer) - '0');
          if (!ipv4_piece) {
            ipv4_piece = digit;
          } else if (*ipv4_piece == 0) {
            return failure();
          } else {
            ipv4_piece = *ipv4_piece * 10 + digit;
          }
          if (*ipv4_piece > 255) return failure();
          ++pointer;
        }
        // Two decimal numbers share one piece: 192 then 168 gives 0xC0A8.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return failure();
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      // "1:" fails here, while "1::" goes on because its second ':' is still to be read.
      if (at(pointer) == -1) return failure();
    } else if (at(pointer) != -1) {
      return failure();
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces after "::" to the end, last one first. For "1::2", compress is 2 and
    // piece_index 3, so one swap exchanges pieces 7 and 2.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return failure();
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // Find the first longest run of at least two zero pieces.
  std::optional<std::size_t> compress;
  // Starting at 1 leaves a lone zero piece uncompressed, and the strict comparison below keeps the
  // first of equal runs.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < address.size();) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < address.size() && address[end] == 0) ++end;
    if (end - i > best_length) {
      best_length = end - i;
      compress = i;
    }
    i = end;
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (compress && i == *compress) {
      // After an earlier piece one ':' is already written, so a single one completes the "::".
      out += i == 0 ? "::" : ":";
      i += best_length - 1;
      continue;
    }
    std::string piece;
    // The piece.empty() test makes a zero piece print "0" instead of nothing.
    for (unsigned value = address[i]; value != 0 || piece.empty(); value >>= 4) piece.insert(piece.begin(), kHex[value & 0xF]);
    out += piece;
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace nuvik::net::detail
