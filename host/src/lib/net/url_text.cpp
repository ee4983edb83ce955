/*
 * Repairs UTF-8 and compares text by ASCII case. The repair is a decoder that collects one code
 * point at a time and writes it back, with a replacement character for what cannot be decoded.
 */
#include "lib/net/url_text.hpp"

#include <algorithm>
#include <cstdint>

namespace nuvik::net::detail {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// cp must be a valid code point; nothing is checked here.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string to_well_formed_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  char32_t code_point = 0;
  // needed counts the continuation bytes the lead byte asks for, seen those read so far; needed is
  // 0 between characters.
  int needed = 0;
  int seen = 0;
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xBF;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (needed == 0) {
      if (byte < 0x80) {
        out += static_cast<char>(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed = 1;
        code_point = byte & 0x1FU;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        // The narrower first continuation range refuses overlong forms after 0xE0 and 0xF0,
        // surrogates after 0xED, and values above U+10FFFF after 0xF4.
        if (byte == 0xE0) lower = 0xA0;
        if (byte == 0xED) upper = 0x9F;
        needed = 2;
        code_point = byte & 0xFU;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower = 0x90;
        if (byte == 0xF4) upper = 0x8F;
        needed = 3;
        code_point = byte & 0x7U;
      } else {
        out += kReplacement;
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      // The sequence ends early: replace what was read and look at this byte afresh.
      needed = seen = 0;
      lower = 0x80;
      upper = 0xBF;
      out += kReplacement;
      // Cancels the loop's increment, so E2 82 41 gives one replacement character and then "A". i
      // is at least 1 here, because a lead byte came before.
      --i;
      continue;
    }
    // The narrowed range applies to the first continuation byte only.
    lower = 0x80;
    upper = 0xBF;
    // Each byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code_point = (code_point << 6) | (byte & 0x3FU);
    if (++seen == needed) {
      append_utf8(out, code_point);
      needed = seen = 0;
    }
  }
  // The text ended in the middle of a character.
  if (needed != 0) out += kReplacement;
  return out;
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  // The size test must come first, as std::equal reads b for the whole length of a.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace nuvik::net::detail
