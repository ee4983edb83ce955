#include "lib/net/allow_rule.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nuvik::net {
namespace {

// A development build's rule, and a production build's, for the same account server.
const AllowRule kDevelopment{"account.nuvik.chat", true};
const AllowRule kProduction{"account.nuvik.chat", false};

struct Case {
  std::string address;
  bool allowed;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(is_allowed_url(c.address, kDevelopment), c.allowed) << c.address;
  }
}

TEST(AllowRule, PlainHttpReachesLocalhostAndPrivateIpv4WithAnyPortOrPath) {
  expect_cases({
      {"http://localhost:999/any/path?q#f", true},
      {"http://127.0.0.1:999/", true},
      {"HTTP://LOCALHOST/", true},
      {"http://10.0.0.0/", true},
      {"http://10.255.255.255/", true},
      {"http://127.255.255.255/", true},
      {"http://172.16.0.1/", true},
      {"http://172.31.255.255/", true},
      {"http://192.168.0.0/", true},
      {"http://192.168.1.2/", true},
      {"http://user:secret@192.168.1.2:8080/", true},
  });
}

TEST(AllowRule, PlainHttpRefusesEveryOtherHost) {
  expect_cases({
      {"http://localhost./", false},
      {"http://localhost.localdomain/", false},
      {"http://172.15.0.1/", false},
      {"http://172.32.0.1/", false},
      {"http://192.169.1.2/", false},
      {"http://169.254.1.1/", false},
      {"http://0.0.0.0/", false},
      {"http://8.8.8.8/", false},
      {"http://11.0.0.1/", false},
      {"http://[::1]/", false},
      {"http://[::ffff:127.0.0.1]/", false},
      {"http://example.com/", false},
      {"http://router/", false},
      {"http://printer.lan/", false},
      {"http://127.0.0.1.nip.io/", false},
      {"http://account.nuvik.chat/", false},
  });
}

TEST(AllowRule, AProductionBuildReachesTheAccountServerAndNothingElse) {
  const std::vector<Case> cases = {
      {"https://account.nuvik.chat/api/auth/get-session", true},
      {"https://account.nuvik.chat:8443/x", true},
      {"http://localhost:3010/", false},
      {"http://127.0.0.1:3010/api/avatar/u", false},
      {"http://10.0.2.2:3010/", false},
      {"http://192.168.1.100:3010/", false},
      {"http://172.16.0.1/", false},
      {"http://0x7f.1/", false},
      {"http://account.nuvik.chat/", false},
      {"https://127.0.0.1/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_allowed_url(c.address, kProduction), c.allowed) << c.address;
  }
}

TEST(AllowRule, OtherIpv4SpellingsAreJudgedByTheAddressTheyParseTo) {
  expect_cases({
      {"http://0x7f.1/", true},
      {"http://0x7F000001/", true},
      {"http://2130706433/", true},
      {"http://0177.0.0.1/", true},
      {"http://127.1/", true},
      {"http://127.0.0.1./", true},
      {"http://%31%32%37.0.0.1/", true},
      {"http://0xa9.0xfe.1.1/", false},
      {"http://3232235777/", true},  // 192.168.1.1
      {"http://134744072/", false},  // 8.8.8.8
  });
}

TEST(AllowRule, HttpsReachesOnlyTheAccountServer) {
  expect_cases({
      {"https://account.nuvik.chat/api/auth/login", true},
      {"https://account.nuvik.chat:8443/x", true},
      {"https://user:pass@account.nuvik.chat/", true},
      {"https://ACCOUNT.Nuvik.Chat/", true},
      {"https://account.nuvik.chat./", false},
      {"https://127.0.0.1/", false},
      {"https://localhost/", false},
      {"https://192.168.1.2/", false},
      {"https://account.nuvik.chat.evil.com/", false},
      {"https://evil.com/account.nuvik.chat", false},
  });
}

TEST(AllowRule, UserInfoAndDelimiterTricksAreJudgedByTheParsedHost) {
  expect_cases({
      // A backslash ends the authority of a special URL, so this is the account server with the
      // path "/@evil.com/": the request built from the parsed address goes there, not to evil.com.
      {"https://account.nuvik.chat\\@evil.com/", true},
      {"https://account.nuvik.chat@evil.com/", false},
      {"https://account.nuvik.chat:443@evil.com/", false},
      {"https://evil.com#@account.nuvik.chat", false},
      {"https://evil.com?@account.nuvik.chat", false},
      {"https://evil.com\\@account.nuvik.chat", false},
      {"http://localhost@evil.com/", false},
      {"http://evil.com\\@127.0.0.1/", false},
      {"http://127.0.0.1@evil.com/", false},
      {"https://acc\tount.nuvik.chat/", true},  // tabs and newlines vanish before parsing
  });
}

TEST(AllowRule, OtherSchemesAndUnparsableAddressesAreRefused) {
  expect_cases({
      {"ws://localhost/", false},
      {"wss://account.nuvik.chat/", false},
      {"ftp://127.0.0.1/", false},
      {"file:///etc/passwd", false},
      {"file://localhost/etc/passwd", false},
      {"data:text/html,hi", false},
      {"javascript:alert(1)", false},
      {"blob:https://account.nuvik.chat/1", false},
      {"", false},
      {"not an address", false},
      {"http://", false},
      {"https://[::1/", false},
  });
}

TEST(AllowRule, ReadsTheHostOfARecordStrictly) {
  // Records built by hand, to pin the host reading on its own: no host, and texts the parser
  // would never produce.
  const auto allowed = [](std::string scheme, std::optional<std::string> host) {
    Url url;
    url.scheme = std::move(scheme);
    url.host = std::move(host);
    return is_allowed_url(url, kDevelopment);
  };
  EXPECT_FALSE(allowed("http", std::nullopt));
  EXPECT_FALSE(allowed("https", std::nullopt));
  EXPECT_FALSE(allowed("http", ""));
  EXPECT_TRUE(allowed("http", "127.0.0.1"));
  EXPECT_TRUE(allowed("http", "127.000.000.001"));
  EXPECT_FALSE(allowed("http", "127.0000.000.001"));  // past 15 characters
  EXPECT_FALSE(allowed("http", "127.0.0"));
  EXPECT_FALSE(allowed("http", "127.0.0.1."));
  EXPECT_FALSE(allowed("http", "127.0.0.256"));
  EXPECT_FALSE(allowed("http", "1270.0.0.1"));
  EXPECT_FALSE(allowed("http", "127.0.0.1 "));
  EXPECT_FALSE(allowed("http", "+127.0.0.1"));
  EXPECT_FALSE(allowed("HTTP", "localhost"));
  EXPECT_FALSE(allowed("http", "LOCALHOST"));
}

}  // namespace
}  // namespace nuvik::net
