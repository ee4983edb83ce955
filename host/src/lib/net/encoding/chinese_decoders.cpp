#include <algorithm>

#include "lib/net/encoding/decoders.hpp"

namespace nuvik::net::encoding::detail {
namespace {

// The code point of a four-byte gb18030 pointer, 0 when it has none.
char32_t gb18030_ranges_code_point(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer >= 189000) return 0x10000 + pointer - 189000;
  const auto& ranges = index::kGb18030Ranges;
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), pointer,
                                       [](std::uint32_t p, const index::Gb18030Range& r) { return p < r.pointer; });
  const auto& range = *(after - 1);  // the first range starts at pointer 0
  return range.code_point + pointer - range.pointer;
}

}  // namespace

// gb18030 also decodes the label "gbk": one-byte ASCII, 0x80 as the euro sign, two-byte pairs from
// the index and four-byte sequences from the ranges.
void decode_gb18030(Bytes bytes, Utf8Writer& out) {
  std::uint8_t first = 0;
  std::uint8_t second = 0;
  std::uint8_t third = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t byte = bytes[i++];
    if (third != 0) {
      if (!in_range(byte, 0x30, 0x39)) {
        i -= 3;  // second, third and this byte are read again
        first = second = third = 0;
        out.replacement();
        continue;
      }
      const std::uint32_t pointer =
          ((((first - 0x81U) * 10 + (second - 0x30U)) * 126 + (third - 0x81U)) * 10) + (byte - 0x30U);
      first = second = third = 0;
      const char32_t c = gb18030_ranges_code_point(pointer);
      if (c == 0) {
        out.replacement();
      } else {
        out.push(c);
      }
      continue;
    }
    if (second != 0) {
      if (in_range(byte, 0x81, 0xfe)) {
        third = byte;
        continue;
      }
      i -= 2;  // second and this byte are read again
      first = second = 0;
      out.replacement();
      continue;
    }
    if (first != 0) {
      if (in_range(byte, 0x30, 0x39)) {
        second = byte;
        continue;
      }
      const std::uint8_t lead = first;
      first = 0;
      if ((in_range(byte, 0x40, 0x7e) || in_range(byte, 0x80, 0xfe)) &&
          push_entry(index::kGb18030[(lead - 0x81U) * 190 + (byte - (byte < 0x7f ? 0x40U : 0x41U))], out)) {
        continue;
      }
      if (is_ascii(byte)) --i;
      out.replacement();
      continue;
    }
    if (is_ascii(byte)) {
      out.push(byte);
    } else if (byte == 0x80) {
      out.push(0x20ac);
    } else if (in_range(byte, 0x81, 0xfe)) {
      first = byte;
    } else {
      out.replacement();
    }
  }
  if (first != 0) out.replacement();
}

// Big5 with the HKSCS rows; four pointers stand for a letter with a combining mark.
void decode_big5(Bytes bytes, Utf8Writer& out) {
  decode_double_byte(
      bytes, out, [](std::uint8_t byte, Utf8Writer& o) { return ascii_or_lead(byte, o, 0x81, 0xfe); },
      [](std::uint8_t lead, std::uint8_t byte, Utf8Writer& o) {
        if (!in_range(byte, 0x40, 0x7e) && !in_range(byte, 0xa1, 0xfe)) return false;
        const std::uint32_t offset = byte < 0x7f ? 0x40 : 0x62;
        const std::uint32_t pointer = (lead - 0x81U) * 157 + (byte - offset);
        const auto with_mark = [&o](char32_t letter, char32_t mark) {
          o.push(letter);
          o.push(mark);
          return true;
        };
        switch (pointer) {
          case 1133: return with_mark(0xca, 0x304);
          case 1135: return with_mark(0xca, 0x30c);
          case 1164: return with_mark(0xea, 0x304);
          case 1166: return with_mark(0xea, 0x30c);
          default: return push_entry(index::kBig5[pointer], o);
        }
      });
}

}  // namespace nuvik::net::encoding::detail
