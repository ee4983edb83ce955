#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace nuvik::net::encoding {

// The encodings of the Encoding Standard, in the order of its table of labels.
enum class Encoding : std::uint8_t {
  kUtf8,
  kIbm866,
  kIso88592,
  kIso88593,
  kIso88594,
  kIso88595,
  kIso88596,
  kIso88597,
  kIso88598,
  kIso88598I,
  kIso885910,
  kIso885913,
  kIso885914,
  kIso885915,
  kIso885916,
  kKoi8R,
  kKoi8U,
  kMacintosh,
  kWindows874,
  kWindows1250,
  kWindows1251,
  kWindows1252,
  kWindows1253,
  kWindows1254,
  kWindows1255,
  kWindows1256,
  kWindows1257,
  kWindows1258,
  kXMacCyrillic,
  kGbk,
  kGb18030,
  kBig5,
  kEucJp,
  kIso2022Jp,
  kShiftJis,
  kEucKr,
  kReplacement,
  kUtf16Be,
  kUtf16Le,
  kXUserDefined,
};

// "get an encoding": surrounding ASCII whitespace is ignored and letters compare
// case-insensitively. nullopt for a label the Standard does not list.
std::optional<Encoding> encoding_for_label(std::string_view label);

// The encoding's canonical name, e.g. "shift_jis".
std::string_view encoding_name(Encoding encoding);

// The Standard's "decode": a byte-order mark wins over `fallback` and is removed; malformed
// sequences become U+FFFD. Answers UTF-8 and never fails.
std::string decode(std::span<const std::uint8_t> bytes, Encoding fallback);

// decode() with the encoding named by `label`; a label the Standard does not list means UTF-8.
std::string decode_with_label(std::span<const std::uint8_t> bytes, std::string_view label);

}  // namespace nuvik::net::encoding
