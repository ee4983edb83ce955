/*
 * Decodes one byte at a time, ASCII unchanged. Bytes from 0x80 go through a table, where 0 yields
 * a replacement, or by plain arithmetic to U+F780-U+F7FF.
 */
#include "lib/net/encoding/decoders.hpp"

namespace nuvik::net::encoding::detail {

void decode_single_byte(Bytes bytes, const index::SingleByte& table, Utf8Writer& out) {
  for (const std::uint8_t byte : bytes) {
    if (is_ascii(byte)) {
      out.push(byte);
    } else if (const char16_t c = table[byte - 0x80]; c != 0) {
      out.push(c);
    } else {
      out.replacement();
    }
  }
}

void decode_x_user_defined(Bytes bytes, Utf8Writer& out) {
  for (const std::uint8_t byte : bytes) out.push(is_ascii(byte) ? char32_t{byte} : 0xf780 + byte - 0x80);
}

}  // namespace nuvik::net::encoding::detail
