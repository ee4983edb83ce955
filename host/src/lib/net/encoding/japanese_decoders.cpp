/*
 * Decodes EUC-JP, ISO-2022-JP and Shift_JIS to UTF-8. The first two run their own loops over the
 * input, while Shift_JIS hands two callbacks to the shared double-byte loop. All three turn a byte
 * pair into a pointer into the same JIS X 0208 table, where 0 means no character, and write U+FFFD
 * for errors.
 */
#include <optional>

#include "lib/net/encoding/decoders.hpp"

namespace nuvik::net::encoding::detail {
namespace {

// `first` is the byte that stands for U+FF61, so 0xb1 counted from 0xa1 gives U+FF71.
char32_t halfwidth_katakana(std::uint8_t byte, std::uint8_t first) { return 0xff61 + byte - first; }

}  // namespace

void decode_euc_jp(Bytes bytes, Utf8Writer& out) {
  std::uint8_t lead = 0;
  bool jis0212 = false;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::uint8_t byte = bytes[i++];
    if (lead == 0x8e && in_range(byte, 0xa1, 0xdf)) {
      lead = 0;
      out.push(halfwidth_katakana(byte, 0xa1));
      continue;
    }
    // In a three-byte sequence the second byte takes over as lead, and the flag remembers which
    // table the third byte selects from.
    if (lead == 0x8f && in_range(byte, 0xa1, 0xfe)) {
      jis0212 = true;
      lead = byte;
      continue;
    }
    if (lead != 0) {
      const std::uint8_t l = lead;
      lead = 0;
      const bool from_jis0212 = std::exchange(jis0212, false);
      // `l` can still be 0x8e or 0x8f here, for which the unsigned subtraction below would wrap to
      // a huge index.
      if (in_range(l, 0xa1, 0xfe) && in_range(byte, 0xa1, 0xfe)) {
        // A4 A2 gives 3 * 94 + 1 = 283, which is U+3042.
        const std::size_t pointer = (l - 0xa1U) * 94 + (byte - 0xa1U);
        if (push_entry(from_jis0212 ? index::kJis0212[pointer] : index::kJis0208[pointer], out)) continue;
      }
      // A4 41 gives U+FFFD and then "A"; a trail byte that is not ASCII is consumed with the
      // error.
      if (is_ascii(byte)) --i;
      out.replacement();
      continue;
    }
    if (is_ascii(byte)) {
      out.push(byte);
    } else if (byte == 0x8e || byte == 0x8f || in_range(byte, 0xa1, 0xfe)) {
      lead = byte;
    } else {
      out.replacement();
    }
  }
  if (lead != 0) out.replacement();
}

// Escape sequences switch between ASCII, JIS-Roman, half-width katakana and JIS X 0208. Two
// escapes in a row, or an escape with nothing after it, count as an error.
void decode_iso_2022_jp(Bytes bytes, Utf8Writer& out) {
  enum class State { kAscii, kRoman, kKatakana, kLeadByte, kTrailByte, kEscapeStart, kEscape };
  State state = State::kAscii;
  // The last character set selected, never an escape or trail state, so a failed escape can return
  // to it.
  State output_state = State::kAscii;
  std::uint8_t lead = 0;
  // True from an accepted escape until the next ordinary byte; a second escape accepted in that
  // time adds a U+FFFD.
  bool output = false;
  std::size_t i = 0;
  // Runs past the last byte, so that a pending pair or escape reports its error before a
  // character-set state returns.
  for (;;) {
    const bool end = i == bytes.size();
    const std::uint8_t byte = end ? 0 : bytes[i];
    if (!end) ++i;
    switch (state) {
      case State::kAscii:
      case State::kRoman:
      case State::kKatakana:
      case State::kLeadByte:
        if (end) return;
        if (byte == 0x1b) {
          state = State::kEscapeStart;
          continue;
        }
        output = false;
        if (state == State::kAscii && byte <= 0x7f && byte != 0x0e && byte != 0x0f) {
          out.push(byte);
        } else if (state == State::kRoman && byte <= 0x7f && byte != 0x0e && byte != 0x0f) {
          out.push(byte == 0x5c ? 0xa5 : byte == 0x7e ? 0x203e : char32_t{byte});
        } else if (state == State::kKatakana && in_range(byte, 0x21, 0x5f)) {
          out.push(halfwidth_katakana(byte, 0x21));
        } else if (state == State::kLeadByte && in_range(byte, 0x21, 0x7e)) {
          lead = byte;
          state = State::kTrailByte;
        } else {
          out.replacement();
        }
        continue;
      case State::kTrailByte:
        if (byte == 0x1b && !end) {
          state = State::kEscapeStart;
          out.replacement();
          continue;
        }
        // Set before the pair is checked, so a bad trail byte is dropped and the next byte starts
        // a new pair.
        state = State::kLeadByte;
        if (!end && in_range(byte, 0x21, 0x7e)) {
          const char16_t c = index::kJis0208[(lead - 0x21U) * 94 + (byte - 0x21U)];
          if (c != 0) {
            out.push(c);
            continue;
          }
        }
        out.replacement();
        continue;
      case State::kEscapeStart:
        if (!end && (byte == 0x24 || byte == 0x28)) {
          // `lead` holds the escape's second byte until the third arrives.
          lead = byte;
          state = State::kEscape;
          continue;
        }
        // Only the escape byte becomes U+FFFD; this one is read again in the restored character
        // set.
        if (!end) --i;
        output = false;
        state = output_state;
        out.replacement();
        continue;
      case State::kEscape: {
        const std::uint8_t l = lead;
        lead = 0;
        std::optional<State> selected;
        if (!end && l == 0x28 && byte == 0x42) selected = State::kAscii;
        if (!end && l == 0x28 && byte == 0x4a) selected = State::kRoman;
        if (!end && l == 0x28 && byte == 0x49) selected = State::kKatakana;
        if (!end && l == 0x24 && (byte == 0x40 || byte == 0x42)) selected = State::kLeadByte;
        if (selected) {
          state = output_state = *selected;
          const bool previous = output;
          output = true;
          if (previous) out.replacement();
          continue;
        }
        // At the end no byte was consumed in this round, so one step back is enough.
        i -= end ? 1 : 2;  // the escape's second byte, and this one, are read again
        output = false;
        state = output_state;
        out.replacement();
        continue;
      }
    }
  }
}

// Shift_JIS: single bytes are ASCII, 0x80 and half-width katakana; the rest of JIS X 0208 with the
// vendor rows comes in pairs, and lead bytes 0xF0 to 0xF9 reach the private use area.
void decode_shift_jis(Bytes bytes, Utf8Writer& out) {
  decode_double_byte(
      bytes, out,
      [](std::uint8_t byte, Utf8Writer& o) {
        if (in_range(byte, 0x81, 0x9f) || in_range(byte, 0xe0, 0xfc)) return true;
        if (byte <= 0x80) {
          o.push(byte);
        } else if (in_range(byte, 0xa1, 0xdf)) {
          o.push(halfwidth_katakana(byte, 0xa1));
        } else {
          o.replacement();
        }
        return false;
      },
      [](std::uint8_t lead, std::uint8_t byte, Utf8Writer& o) {
        if (!in_range(byte, 0x40, 0x7e) && !in_range(byte, 0x80, 0xfc)) return false;
        const std::uint32_t offset = byte < 0x7f ? 0x40 : 0x41;
        // Closes the gap between the lead ranges: 0x9f gives row 30 and 0xe0 row 31.
        const std::uint32_t lead_offset = lead < 0xa0 ? 0x81 : 0xc1;
        // 82 A0 gives 1 * 188 + 95 = 283. The highest pair, FC FC, gives 11279, the table's last
        // entry.
        const std::uint32_t pointer = (lead - lead_offset) * 188 + byte - offset;
        // Computed because the table holds 0 in this range: F0 40 is pointer 8836 and gives
        // U+E000, and 10715 gives U+E757.
        if (pointer >= 8836 && pointer <= 10715) return push_entry(0xe000 - 8836 + pointer, o);
        return push_entry(index::kJis0208[pointer], o);
      });
}

}  // namespace nuvik::net::encoding::detail
