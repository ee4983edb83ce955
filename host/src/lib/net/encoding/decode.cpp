/*
 * Turns a whole byte buffer into UTF-8. The start of the buffer is checked for a byte-order mark,
 * which overrides the caller's encoding and is cut off; the remaining bytes go to one decoder,
 * which appends to a local writer whose string is moved out as the result.
 */
#include <cstddef>

#include "lib/net/encoding/decoders.hpp"
#include "lib/net/encoding/encoding.hpp"

namespace nuvik::net::encoding {
namespace {

struct Sniffed {
  Encoding encoding;
  std::size_t bom_length;
};

// Each length test comes before the indexing, so an input cut inside a mark, such as EF BB alone,
// keeps the fallback and loses no bytes.
Sniffed sniff_bom(std::span<const std::uint8_t> bytes, Encoding fallback) {
  if (bytes.size() >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf) return {Encoding::kUtf8, 3};
  if (bytes.size() >= 2 && bytes[0] == 0xfe && bytes[1] == 0xff) return {Encoding::kUtf16Be, 2};
  if (bytes.size() >= 2 && bytes[0] == 0xff && bytes[1] == 0xfe) return {Encoding::kUtf16Le, 2};
  return {fallback, 0};
}

// Valid only from kIbm866 to kXMacCyrillic: kWindows1252 is enumerator 21 and kIbm866 is 1, giving
// table 20.
const index::SingleByte& single_byte_table(Encoding encoding) {
  // The tables follow Encoding from kIbm866 on; kIso88598I has its own copy of kIso88598.
  return index::kSingleByte[static_cast<std::size_t>(encoding) - static_cast<std::size_t>(Encoding::kIbm866)];
}

}  // namespace

std::string decode(std::span<const std::uint8_t> bytes, Encoding fallback) {
  const Sniffed sniffed = sniff_bom(bytes, fallback);
  const detail::Bytes rest = bytes.subspan(sniffed.bom_length);
  detail::Utf8Writer out;
  switch (sniffed.encoding) {
    case Encoding::kUtf8: detail::decode_utf8(rest, out); break;
    case Encoding::kUtf16Be: detail::decode_utf16(rest, true, out); break;
    case Encoding::kUtf16Le: detail::decode_utf16(rest, false, out); break;
    case Encoding::kGbk:
    case Encoding::kGb18030: detail::decode_gb18030(rest, out); break;
    case Encoding::kBig5: detail::decode_big5(rest, out); break;
    case Encoding::kEucJp: detail::decode_euc_jp(rest, out); break;
    case Encoding::kIso2022Jp: detail::decode_iso_2022_jp(rest, out); break;
    case Encoding::kShiftJis: detail::decode_shift_jis(rest, out); break;
    case Encoding::kEucKr: detail::decode_euc_kr(rest, out); break;
    // Input of any length gives a single U+FFFD, and empty input gives an empty string.
    case Encoding::kReplacement:
      if (!rest.empty()) out.replacement();
      break;
    case Encoding::kXUserDefined: detail::decode_x_user_defined(rest, out); break;
    // An enumerator without its own case lands here, so one outside the single-byte run needs a
    // case above.
    default: detail::decode_single_byte(rest, single_byte_table(sniffed.encoding), out); break;
  }
  return out.take();
}

std::string decode_with_label(std::span<const std::uint8_t> bytes, std::string_view label) {
  return decode(bytes, encoding_for_label(label).value_or(Encoding::kUtf8));
}

}  // namespace nuvik::net::encoding
