/*
 * Encodes code points as UTF-8, and decodes UTF-8 and UTF-16 input into them. Both decoders walk
 * the bytes in order, keep the unfinished sequence in local variables and hand each finished code
 * point to the writer. Broken input yields a replacement and decoding goes on.
 */
#include "lib/net/encoding/decoders.hpp"

namespace nuvik::net::encoding::detail {

void Utf8Writer::push(char32_t c) {
  auto unit = [this](std::uint32_t value) { out_.push_back(static_cast<char>(value)); };
  const auto v = static_cast<std::uint32_t>(c);
  if (v < 0x80) {
    unit(v);
  } else if (v < 0x800) {
    unit(0xc0 | (v >> 6));
    unit(0x80 | (v & 0x3f));
  } else if (v < 0x10000) {
    unit(0xe0 | (v >> 12));
    unit(0x80 | ((v >> 6) & 0x3f));
    unit(0x80 | (v & 0x3f));
  } else {
    unit(0xf0 | (v >> 18));
    unit(0x80 | ((v >> 12) & 0x3f));
    unit(0x80 | ((v >> 6) & 0x3f));
    unit(0x80 | (v & 0x3f));
  }
}

// Each maximal subpart of an ill-formed sequence becomes one U+FFFD; the byte that broke the
// sequence is read again on its own.
void decode_utf8(Bytes bytes, Utf8Writer& out) {
  char32_t code_point = 0;
  int needed = 0;
  int seen = 0;
  // The range the next continuation byte must lie in. It is narrower than 0x80-0xBF only just
  // after the leads 0xE0, 0xED, 0xF0 and 0xF4, which keeps out overlong forms, surrogates and
  // values above U+10FFFF.
  std::uint8_t lower = 0x80;
  std::uint8_t upper = 0xbf;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t byte = bytes[i++];
    if (needed == 0) {
      if (byte <= 0x7f) {
        out.push(byte);
      } else if (byte >= 0xc2 && byte <= 0xdf) {
        needed = 1;
        code_point = byte & 0x1fU;
      } else if (byte >= 0xe0 && byte <= 0xef) {
        if (byte == 0xe0) lower = 0xa0;
        if (byte == 0xed) upper = 0x9f;
        needed = 2;
        code_point = byte & 0xfU;
      } else if (byte >= 0xf0 && byte <= 0xf4) {
        if (byte == 0xf0) lower = 0x90;
        if (byte == 0xf4) upper = 0x8f;
        needed = 3;
        code_point = byte & 0x7U;
      } else {
        out.replacement();
      }
      continue;
    }
    if (byte < lower || byte > upper) {
      code_point = 0;
      needed = seen = 0;
      lower = 0x80;
      upper = 0xbf;
      // Steps back so that this byte is read as a possible lead: E2 82 41 gives one U+FFFD and
      // then "A".
      --i;
      out.replacement();
      continue;
    }
    lower = 0x80;
    upper = 0xbf;
    code_point = (code_point << 6) | (byte & 0x3fU);
    if (++seen != needed) continue;
    out.push(code_point);
    code_point = 0;
    needed = seen = 0;
  }
  if (needed != 0) out.replacement();
}

// Unpaired surrogates and a trailing odd byte become U+FFFD.
void decode_utf16(Bytes bytes, bool big_endian, Utf8Writer& out) {
  char16_t lead_surrogate = 0;
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    const std::uint8_t first = bytes[i];
    const std::uint8_t second = bytes[i + 1];
    i += 2;
    const auto unit = static_cast<char16_t>(big_endian ? (first << 8) | second : (second << 8) | first);
    if (lead_surrogate != 0) {
      const char16_t lead = lead_surrogate;
      lead_surrogate = 0;
      if (unit >= 0xdc00 && unit <= 0xdfff) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
        out.push(0x10000 + ((static_cast<char32_t>(lead) - 0xd800) << 10) + (unit - 0xdc00));
        continue;
      }
      // The unit after a lone lead is read again, since it may be a lead itself or an ordinary
      // character.
      i -= 2;
      out.replacement();
      continue;
    }
    if (unit >= 0xd800 && unit <= 0xdbff) {
      lead_surrogate = unit;
    } else if (unit >= 0xdc00 && unit <= 0xdfff) {
      out.replacement();
    } else {
      out.push(unit);
    }
  }
  // The end gives at most one U+FFFD, even when a lone lead is followed by an odd byte.
  if (lead_surrogate != 0 || i < bytes.size()) out.replacement();
}

}  // namespace nuvik::net::encoding::detail
