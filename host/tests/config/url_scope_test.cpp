/*
 * Tests the wildcard matcher and the URL scopes built on it. The matcher is checked alone first,
 * then the rule that combines allow and deny patterns, and last the two configured scopes with
 * real-looking addresses. A failure in the first tests therefore usually explains failures in the
 * later ones.
 */
#include "config/url_scope.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using nuvik::config::glob_matches;
using nuvik::config::scope_allows;

// A star stands for any run of characters, including none, and the rest must match literally from
// the first to the last character. With "a*b" on "abab" the star has to take "ba", because
// stopping at the first b would leave "ab" unmatched. The slash before a star ends the host: a
// longer host name or a port puts another character in that place and fails.
TEST(GlobMatches, WholeTextWithStars) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"https://a.example/*", "https://a.example/", true},
      {"https://a.example/*", "https://a.example/api/account/avatar?x=1", true},
      {"https://a.example/*", "https://a.example", false},
      {"https://a.example/*", "https://a.example.evil.test/", false},
      {"https://a.example/*", "https://a.example:8443/", false},
      {"https://a.example/*", "xhttps://a.example/", false},
      {"https://a.example/*", "http://a.example/", false},
      {"mailto:*", "mailto:", true},
      {"mailto:*", "mailto:someone@example.com", true},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*b", "abab", true},
      {"**", "anything", true},
      {"exact", "exact", true},
      {"exact", "exact/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(glob_matches(c.pattern, c.text), c.matches) << c.pattern << " ~ " << c.text;
}

TEST(GlobMatches, LongNonMatchingTextStaysFast) {
  // A quadratic backtracker still finishes; a recursive one would blow the stack.
  const std::string text(100000, 'a');
  // The text has no b, so the matcher must give up after trying its stars; the next pattern needs
  // just three letters and lets the last star take the rest.
  EXPECT_FALSE(glob_matches("*a*a*a*b", text));
  EXPECT_TRUE(glob_matches("*a*a*a*", text));
}

TEST(ScopeAllows, DenyWinsOverAllow) {
  // The first list is the allow patterns, the second the deny patterns. The blocked address
  // matches both and is refused, and an empty scope allows nothing.
  const nuvik::config::UrlScope scope{{"https://*"}, {"https://blocked.test/*"}};
  EXPECT_TRUE(scope_allows(scope, "https://fine.test/"));
  EXPECT_FALSE(scope_allows(scope, "https://blocked.test/x"));
  EXPECT_FALSE(scope_allows(nuvik::config::UrlScope{}, "https://fine.test/"));
}

TEST(HttpScope, AccountServerOverHttpsAndDevelopmentHostsOnPort3010) {
  const auto scope = nuvik::config::http_scope();
  // Checked with an assertion because the next lines index four entries.
  ASSERT_EQ(scope.allow.size(), 4U);
  EXPECT_EQ(scope.allow[0], "https://account.nuvik.chat/*");
  EXPECT_EQ(scope.allow[1], "http://127.0.0.1:3010/*");
  EXPECT_EQ(scope.allow[2], "http://192.168.1.100:3010/*");
  EXPECT_EQ(scope.allow[3], "http://10.0.2.2:3010/*");
  EXPECT_TRUE(scope.deny.empty());

  struct Case {
    const char* url;
    bool allowed;
  };
  // The slash after the port matters: for port 30100 the pattern expects a slash after "3010" but
  // finds another 0.
  const Case cases[] = {
      {"https://account.nuvik.chat/api/account/avatar", true},
      {"http://account.nuvik.chat/api/account/avatar", false},
      {"https://im.nuvik.chat/api/uploads", false},
      {"https://account.nuvik.chat.evil.test/api", false},
      {"http://127.0.0.1:3010/api/account/avatar", true},
      {"http://127.0.0.1:30100/api", false},
      {"http://127.0.0.1/api", false},
      {"https://127.0.0.1:3010/api", false},
      {"http://10.0.2.2:3010/", true},
      {"http://192.168.1.100:3010/x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(scope_allows(scope, c.url), c.allowed) << c.url;
}

// The empty string is refused too, which a bare star among the allow patterns would let through
// unless a deny pattern caught it.
TEST(OpenerScope, MailTelAndWebAddressesOnly) {
  const auto scope = nuvik::config::opener_scope();
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"mailto:someone@example.com", true}, {"tel:+8610123456", true},    {"https://example.com/", true},
      {"http://example.com/", true},        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
      {"data:text/html,hi", false},         {"ftp://example.com/", false}, {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(scope_allows(scope, c.url), c.allowed) << c.url;
}

}  // namespace
