#include "lib/net/encoding/decoders.hpp"

namespace nuvik::net::encoding::detail {

// EUC-KR as the web reads it: Windows' Unified Hangul Code, a superset of KS X 1001.
void decode_euc_kr(Bytes bytes, Utf8Writer& out) {
  decode_double_byte(
      bytes, out, [](std::uint8_t byte, Utf8Writer& o) { return ascii_or_lead(byte, o, 0x81, 0xfe); },
      [](std::uint8_t lead, std::uint8_t byte, Utf8Writer& o) {
        return in_range(byte, 0x41, 0xfe) && push_entry(index::kEucKr[(lead - 0x81U) * 190 + (byte - 0x41U)], o);
      });
}

}  // namespace nuvik::net::encoding::detail
