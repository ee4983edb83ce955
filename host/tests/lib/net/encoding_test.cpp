#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lib/net/encoding/encoding.hpp"

namespace nuvik::net::encoding {
namespace {

std::string utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

TEST(EncodingLabels, EveryLabelOfTheStandardNamesItsEncoding) {
  std::ifstream file(NUVIK_TESTDATA_DIR "/encodings.json");
  ASSERT_TRUE(file) << "missing " NUVIK_TESTDATA_DIR "/encodings.json";
  const auto groups = nlohmann::json::parse(file);
  int labels = 0;
  for (const auto& group : groups) {
    for (const auto& entry : group.at("encodings")) {
      const auto name = entry.at("name").get<std::string>();
      for (const auto& label : entry.at("labels")) {
        const auto found = encoding_for_label(label.get<std::string>());
        ASSERT_TRUE(found.has_value()) << label;
        EXPECT_EQ(encoding_name(*found), name) << label;
        ++labels;
      }
    }
  }
  EXPECT_EQ(labels, 217);
}

TEST(EncodingLabels, LookupIgnoresCaseAndSurroundingWhitespace) {
  EXPECT_EQ(encoding_for_label(" \t\n\f\rGbK \r\n"), Encoding::kGbk);
  EXPECT_EQ(encoding_for_label("Shift_JIS"), Encoding::kShiftJis);
  EXPECT_EQ(encoding_for_label("LATIN1"), Encoding::kWindows1252);
  for (const char* unknown : {"", "utf-7", "gbk2", "utf 8", "\v utf-8", "x-unknown", "utf-8\xc2\xa0"}) {
    EXPECT_EQ(encoding_for_label(unknown), std::nullopt) << unknown;
  }
}

struct DecodeCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  std::string expected;
};

class Decoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decoding, MatchesTheStandard) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(decode_with_label(c.bytes, c.label), c.expected);
}

const std::string kR = utf8(u8"\uFFFD");

INSTANTIATE_TEST_SUITE_P(
    Utf8, Decoding,
    testing::Values(DecodeCase{"utf-8", {0xe4, 0xbd, 0xa0, 0x41}, utf8(u8"你A")},
                    DecodeCase{"utf-8", {0xf0, 0x9f, 0x98, 0x80}, utf8(u8"\U0001F600")},
                    // Each maximal subpart is one U+FFFD; the breaking byte is read again.
                    DecodeCase{"utf-8", {0xe4, 0xbd, 0x41}, kR + "A"},
                    DecodeCase{"utf-8", {0xf0, 0x80, 0x80}, kR + kR + kR},
                    DecodeCase{"utf-8", {0xed, 0xa0, 0x80}, kR + kR + kR},
                    DecodeCase{"utf-8", {0xf4, 0x90, 0x80, 0x80}, kR + kR + kR + kR},
                    DecodeCase{"utf-8", {0xc0, 0x41, 0xff, 0x80}, kR + "A" + kR + kR},
                    DecodeCase{"utf-8", {0x41, 0xe0, 0xa0}, "A" + kR},
                    DecodeCase{"no-such-label", {0xc3, 0xa9}, utf8(u8"é")}));

INSTANTIATE_TEST_SUITE_P(
    Utf16AndByteOrderMarks, Decoding,
    testing::Values(DecodeCase{"utf-16le", {0x60, 0x4f, 0x3d, 0xd8, 0x00, 0xde}, utf8(u8"你\U0001F600")},
                    DecodeCase{"utf-16be", {0x4f, 0x60}, utf8(u8"你")},
                    DecodeCase{"utf-16le", {0x00, 0xd8, 0x41, 0x00}, kR + "A"},
                    DecodeCase{"utf-16le", {0x00, 0xdc, 0x41, 0x00}, kR + "A"},
                    DecodeCase{"utf-16le", {0x41, 0x00, 0x42}, "A" + kR},
                    DecodeCase{"utf-16be", {0xd8, 0x3d}, kR},
                    // A byte-order mark wins over the label and is removed.
                    DecodeCase{"gbk", {0xff, 0xfe, 0x60, 0x4f}, utf8(u8"你")},
                    DecodeCase{"utf-16le", {0xfe, 0xff, 0x4f, 0x60}, utf8(u8"你")},
                    DecodeCase{"windows-1252", {0xef, 0xbb, 0xbf, 0xc3, 0xa9}, utf8(u8"é")},
                    DecodeCase{"utf-8", {0xef, 0xbb, 0xbf}, ""},
                    DecodeCase{"iso-2022-cn", {0xff, 0xfe, 0x41, 0x00}, "A"},
                    DecodeCase{"utf-16be", {0xef, 0xbb}, utf8(u8"\uEFBB")}));

INSTANTIATE_TEST_SUITE_P(
    SingleByte, Decoding,
    testing::Values(DecodeCase{"windows-1252", {0x80, 0x81, 0x9f, 0x41}, utf8(u8"€\u0081Ÿ") + "A"},
                    DecodeCase{"latin1", {0xe9}, utf8(u8"é")},
                    DecodeCase{"iso-8859-2", {0xa1}, utf8(u8"Ą")},
                    DecodeCase{"iso-8859-16", {0xa4, 0xaa, 0xe9}, utf8(u8"€Șé")},
                    DecodeCase{"iso-8859-8-i", {0xe0}, utf8(u8"א")},
                    DecodeCase{"koi8-u", {0xae, 0xbe}, utf8(u8"ўЎ")},
                    DecodeCase{"windows-1253", {0xaa}, kR},
                    DecodeCase{"windows-1255", {0xca}, utf8(u8"\u05BA")},
                    DecodeCase{"windows-874", {0xdb, 0xa1}, kR + utf8(u8"ก")},
                    DecodeCase{"macintosh", {0xf0, 0x80}, utf8(u8"\uF8FFÄ")},
                    DecodeCase{"x-mac-cyrillic", {0x80}, utf8(u8"А")},
                    DecodeCase{"ibm866", {0x80}, utf8(u8"А")},
                    DecodeCase{"x-user-defined", {0x41, 0x80, 0xff}, utf8(u8"A\uF780\uF7FF")},
                    DecodeCase{"iso-2022-kr", {0x41, 0x42, 0x43}, kR},
                    DecodeCase{"hz-gb-2312", {}, ""},
                    // "replacement" names the encoding but is none of its labels.
                    DecodeCase{"replacement", {0x41}, "A"}));

INSTANTIATE_TEST_SUITE_P(
    Chinese, Decoding,
    testing::Values(DecodeCase{"gbk", {0xc4, 0xe3, 0xba, 0xc3}, utf8(u8"你好")},
                    DecodeCase{"gb2312", {0x80}, utf8(u8"€")},
                    DecodeCase{"gb18030", {0x81, 0x30, 0x81, 0x30}, utf8(u8"\u0080")},
                    DecodeCase{"gb18030", {0x84, 0x31, 0xa4, 0x39}, utf8(u8"\uFFFF")},
                    DecodeCase{"gb18030", {0x90, 0x30, 0x81, 0x30}, utf8(u8"\U00010000")},
                    DecodeCase{"gb18030", {0xe3, 0x32, 0x9a, 0x35}, utf8(u8"\U0010FFFF")},
                    DecodeCase{"gb18030", {0xe3, 0x32, 0x9a, 0x36}, kR},
                    DecodeCase{"gb18030", {0x84, 0x31, 0xa5, 0x30}, kR},
                    DecodeCase{"gb18030", {0x81, 0x35, 0xf4, 0x37}, utf8(u8"\uE7C7")},
                    DecodeCase{"gb18030", {0xa3, 0xa0, 0xa6, 0xd9, 0xfe, 0x51}, utf8(u8"\u3000\uFE10\uE816")},
                    DecodeCase{"gbk", {0x81, 0x30, 0x41}, kR + "0A"},
                    DecodeCase{"gbk", {0x81, 0x30, 0x81, 0x41}, kR + "0" + utf8(u8"丄")},
                    DecodeCase{"gbk", {0xc4, 0x20, 0xff, 0xc4}, kR + " " + kR + kR},
                    DecodeCase{"big5", {0xa4, 0x40, 0xa4, 0x20}, utf8(u8"一") + kR + " "},
                    DecodeCase{"big5", {0x88, 0x62, 0x88, 0xa5}, utf8(u8"\u00CA\u0304\u00EA\u030C")},
                    DecodeCase{"big5-hkscs", {0x87, 0x40, 0x87, 0x45}, utf8(u8"\u43F0\U00027267")},
                    DecodeCase{"big5", {0x80, 0x81, 0x40}, kR + kR + "@"}));

INSTANTIATE_TEST_SUITE_P(
    JapaneseAndKorean, Decoding,
    testing::Values(DecodeCase{"euc-jp", {0xa4, 0xa2, 0x8e, 0xb1, 0x8f, 0xb0, 0xa1}, utf8(u8"あｱ丂")},
                    DecodeCase{"euc-jp", {0x8f, 0xa2, 0x41, 0xa4}, kR + "A" + kR},
                    DecodeCase{"iso-2022-jp", {0x1b, 0x24, 0x42, 0x30, 0x21, 0x1b, 0x28, 0x42, 0x41}, utf8(u8"亜A")},
                    DecodeCase{"iso-2022-jp", {0x1b, 0x28, 0x4a, 0x5c, 0x7e, 0x1b, 0x28, 0x49, 0x31}, utf8(u8"¥‾ｱ")},
                    // Two escapes in a row, a stray escape, shift bytes and 8-bit bytes are errors.
                    DecodeCase{"iso-2022-jp", {0x1b, 0x28, 0x42, 0x1b, 0x28, 0x42, 0x61}, kR + "a"},
                    DecodeCase{"iso-2022-jp", {0x1b, 0x29, 0x41, 0x0e, 0x80}, kR + ")A" + kR + kR},
                    DecodeCase{"iso-2022-jp", {0x61, 0x1b}, "a" + kR},
                    DecodeCase{"iso-2022-jp", {0x1b, 0x24, 0x42, 0x30}, kR},
                    DecodeCase{"shift_jis", {0x82, 0xa0, 0xb1, 0x80, 0x5c}, utf8(u8"あｱ\u0080\\")},
                    DecodeCase{"sjis", {0xf0, 0x40, 0x87, 0x40, 0xfa, 0x40}, utf8(u8"\uE000①ⅰ")},
                    DecodeCase{"shift_jis", {0xa0, 0x82, 0x20}, kR + kR + " "},
                    DecodeCase{"euc-kr", {0xb0, 0xa1, 0x81, 0x41}, utf8(u8"가갂")},
                    DecodeCase{"euc-kr", {0xc9, 0xa1, 0xb0, 0x41, 0xb0}, kR + utf8(u8"캚") + kR}));

}  // namespace
}  // namespace nuvik::net::encoding
