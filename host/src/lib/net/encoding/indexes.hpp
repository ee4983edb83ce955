#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The Encoding Standard's index tables, generated at build time (see index_generator.cpp).
// A code point of 0 marks a pointer that has none: no index maps a pointer to U+0000.
namespace nuvik::net::encoding::index {

// Bytes 0x80 to 0xFF of each single-byte encoding, in the order of Encoding from kIbm866 to
// kXMacCyrillic (kIso88598I shares the table of kIso88598).
using SingleByte = std::array<char16_t, 128>;
inline constexpr std::size_t kSingleByteCount = 28;
extern const std::array<SingleByte, kSingleByteCount> kSingleByte;

inline constexpr std::size_t kGb18030Size = 23940;
extern const std::array<char16_t, kGb18030Size> kGb18030;

// Four-byte gb18030 sequences of the BMP: runs of consecutive code points, sorted by pointer.
struct Gb18030Range {
  std::uint32_t pointer;
  std::uint32_t code_point;
};
extern const std::span<const Gb18030Range> kGb18030Ranges;

inline constexpr std::size_t kBig5Size = 19782;
extern const std::array<char32_t, kBig5Size> kBig5;

inline constexpr std::size_t kJis0208Size = 11280;
extern const std::array<char16_t, kJis0208Size> kJis0208;

inline constexpr std::size_t kJis0212Size = 94 * 94;
extern const std::array<char16_t, kJis0212Size> kJis0212;

inline constexpr std::size_t kEucKrSize = 23750;
extern const std::array<char16_t, kEucKrSize> kEucKr;

}  // namespace nuvik::net::encoding::index
