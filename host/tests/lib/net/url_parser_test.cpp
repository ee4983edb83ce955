// What the shared conformance data cannot express: raw bytes that are not UTF-8, numbers past
// 64 bits, and long inputs.
#include <gtest/gtest.h>

#include <string>

#include "lib/net/url.hpp"

namespace nuvik::net {
namespace {

TEST(UrlParser, BytesThatAreNotUtf8ReadAsReplacementCharacters) {
  // The literal is split after \xFF because a hex escape would otherwise take in the "b" that
  // follows. A lone 0xC3 gives one U+FFFD, while the encoded surrogate ED A0 80 gives three, one
  // for each byte.
  const Result<Url> url = parse_url("http://h/a\xFF" "b?\xC3" "#\xED\xA0\x80");
  ASSERT_TRUE(url.ok()) << url.error();
  EXPECT_EQ(url.value().href(), "http://h/a%EF%BF%BDb?%EF%BF%BD#%EF%BF%BD%EF%BF%BD%EF%BF%BD");
  EXPECT_FALSE(parse_url("http://\xFF/").ok());  // U+FFFD is not allowed in a domain
}

TEST(UrlParser, HugeNumbersFailInsteadOfWrappingAround) {
  // Kept to 64 bits, this port would wrap to 80 and be accepted. The host below would wrap to 1 in
  // the same way, in decimal and in hexadecimal.
  EXPECT_FALSE(parse_url("http://h:18446744073709551696/").ok());  // 2^64 + 80
  EXPECT_FALSE(parse_url("http://18446744073709551617/").ok());    // 2^64 + 1
  EXPECT_FALSE(parse_url("http://0x10000000000000001/").ok());
  EXPECT_FALSE(parse_url("http://1.1.1.4294967296/").ok());

  // The value decides, not the number of digits: 104 digits still make port 8080.
  const Result<Url> zeros = parse_url("http://h:" + std::string(100, '0') + "8080/");
  ASSERT_TRUE(zeros.ok()) << zeros.error();
  EXPECT_EQ(zeros.value().port, 8080);
}

TEST(UrlParser, LongInputsParseInOnePass) {
  std::string deep = "http://h/";
  for (int i = 0; i < 100000; ++i) deep += "a/";
  // Each "../" removes one "a/", so only "end" is left of the path.
  for (int i = 0; i < 100000; ++i) deep += "../";
  const Result<Url> up = parse_url(deep + "end");
  ASSERT_TRUE(up.ok()) << up.error();
  EXPECT_EQ(up.value().href(), "http://h/end");

  const Result<Url> credentials = parse_url("http://" + std::string(200000, '@') + "h/");
  ASSERT_TRUE(credentials.ok()) << credentials.error();
  EXPECT_EQ(credentials.value().host, "h");
  // The last "@" ends the credentials. The other 199999 belong to the username, each escaped as
  // the three characters "%40".
  EXPECT_EQ(credentials.value().username.size(), 3u * 199999);
}

TEST(UrlParser, FailuresSayWhatWasWrong) {
  EXPECT_EQ(parse_url("no scheme").error(), "invalid URL: no scheme");
  EXPECT_EQ(parse_url("http://a b/").error(), "invalid domain");
  EXPECT_EQ(parse_url("http://h:x/").error(), "invalid port");
  EXPECT_EQ(parse_url("http://[::1/").error(), "invalid IPv6 address");
  EXPECT_EQ(parse_url("http://1.2.3.256/").error(), "invalid IPv4 address");
}

}  // namespace
}  // namespace nuvik::net
