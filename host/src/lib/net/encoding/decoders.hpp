#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "lib/net/encoding/indexes.hpp"

// The decoders of the Encoding Standard, each run over a whole input (no streaming). "Restoring"
// bytes to the input, as the Standard's decoders do, is stepping the read position back.
namespace nuvik::net::encoding::detail {

using Bytes = std::span<const std::uint8_t>;

// Collects decoded code points as UTF-8.
class Utf8Writer {
 public:
  void push(char32_t code_point);
  void replacement() { push(0xfffd); }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
};

inline bool is_ascii(std::uint8_t byte) { return byte < 0x80; }
inline bool in_range(std::uint8_t byte, std::uint8_t low, std::uint8_t high) { return byte >= low && byte <= high; }

// The shape the double-byte decoders share. `first(byte, out)` handles a byte outside a pair and
// answers whether it is a lead byte; `second(lead, byte, out)` answers whether the pair decoded.
// A pair that does not decode is an error, and its trail byte is read again when it is ASCII.
template <class First, class Second>
void decode_double_byte(Bytes bytes, Utf8Writer& out, First first, Second second) {
  std::uint8_t lead = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t byte = bytes[i++];
    if (lead == 0) {
      if (first(byte, out)) lead = byte;
      continue;
    }
    if (second(std::exchange(lead, 0), byte, out)) continue;
    if (is_ascii(byte)) --i;
    out.replacement();
  }
  if (lead != 0) out.replacement();
}

// `first` for encodings whose single bytes are ASCII and whose lead bytes are low to high.
inline bool ascii_or_lead(std::uint8_t byte, Utf8Writer& out, std::uint8_t low, std::uint8_t high) {
  if (in_range(byte, low, high)) return true;
  if (is_ascii(byte)) {
    out.push(byte);
  } else {
    out.replacement();
  }
  return false;
}

// Pushes an index entry; false when the pointer has no code point.
inline bool push_entry(char32_t code_point, Utf8Writer& out) {
  if (code_point == 0) return false;
  out.push(code_point);
  return true;
}

void decode_utf8(Bytes bytes, Utf8Writer& out);
void decode_utf16(Bytes bytes, bool big_endian, Utf8Writer& out);
void decode_single_byte(Bytes bytes, const index::SingleByte& table, Utf8Writer& out);
void decode_x_user_defined(Bytes bytes, Utf8Writer& out);
void decode_gb18030(Bytes bytes, Utf8Writer& out);
void decode_big5(Bytes bytes, Utf8Writer& out);
void decode_euc_jp(Bytes bytes, Utf8Writer& out);
void decode_iso_2022_jp(Bytes bytes, Utf8Writer& out);
void decode_shift_jis(Bytes bytes, Utf8Writer& out);
void decode_euc_kr(Bytes bytes, Utf8Writer& out);

}  // namespace nuvik::net::encoding::detail
