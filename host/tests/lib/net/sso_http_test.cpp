/*
 * Checks the sign-on request path from end to end: which requests sso_http refuses, what it puts
 * on the wire, how it follows redirects, and how it turns a response into text, headers and
 * cookies. The fixture gives each of its tests a fresh server with a set of small routes and a
 * fresh counting client, and run() sends one request and waits for its answer. Tests then compare
 * the reply with what server_.seen() recorded, or use RawServer where exact bytes matter. Refusals
 * are held to a stricter rule: no request seen and, for those decided up front, no client asked
 * for. The JSON forms of request and reply are checked without regard to the network or with a
 * single exchange.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "fixture_server.hpp"
#include "lib/net/sso_http.hpp"

namespace nuvik::net {
namespace {

using testing_support::awaited;
using testing_support::CountingClientSource;
using testing_support::FixtureServer;
using testing_support::kAccountHost;
using testing_support::kDevelopmentRule;
using testing_support::RawServer;

// u8 literals have the type char8_t, which std::string does not take, so the same bytes are read
// as char. The size is passed along, so an embedded zero byte would not cut the text short.
std::string utf8(std::u8string_view text) { return {reinterpret_cast<const char*>(text.data()), text.size()}; }

// GoogleTest makes a new object for each test, so seen() and calls() start from nothing and can be
// compared with exact counts.
class SsoHttp : public testing::Test {
 protected:
  void SetUp() override {
    server_.on("/echo", [](const httplib::Request&, httplib::Response& response) { response.set_content("hi", "text/plain"); });
    // Mixes header values that should be kept with ones that should not: c and X-Raw carry
    // non-ASCII bytes, X-Tab carries a tab, and Set-Cookie and X-Dup are repeated. set_header adds
    // a further line for a repeated name and does not replace the earlier one.
    server_.on("/cookies", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "a=1; Path=/");
      response.set_header("Set-Cookie", "b=2; HttpOnly");
      response.set_header("Set-Cookie", "c=\xe4\xbd\xa0");
      response.set_header("X-Dup", "first");
      response.set_header("X-Dup", "second");
      response.set_header("X-Raw", "caf\xc3\xa9");
      response.set_header("X-Tab", "a\tb");
    });
    server_.on("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1]);
      response.set_content("reason " + std::string(request.matches[1]), "text/plain");
    });
    // Sends back whatever bytes the query spells in hex, so a test can choose an exact body.
    // Content-Type is set here only when `type` is given.
    server_.on("/body", [](const httplib::Request& request, httplib::Response& response) {
      response.body = request.get_param_value("hex").empty() ? "" : decode_hex(request.get_param_value("hex"));
      if (request.has_param("type")) response.set_header("Content-Type", request.get_param_value("type"));
    });
    // Redirects to the address in the query, whatever it is, which lets a test choose the next hop
    // through the URL alone.
    server_.on("/to/(.*)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", request.get_param_value("location"));
    });
    server_.on("/huge", [](const httplib::Request&, httplib::Response& response) {
      // One byte more than the limit is the smallest body that must fail.
      response.set_content(std::string(kSsoBodyLimit.bytes + 1, 'a'), "text/plain");
    });
    server_.start();
  }

  // Reads two digits at a time, so "c4e3" gives the bytes C4 and E3. An odd last digit is ignored,
  // and a pair that does not start with a hex digit makes std::stoi throw.
  static std::string decode_hex(const std::string& hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
  }

  // A body of nullopt means none was given, while "" is a body of length zero; the tests below
  // tell the two apart. The rule defaults to the development one, as the server is on 127.0.0.1.
  Result<SsoResponse> run(const std::string& method, const std::string& url,
                          std::vector<std::pair<std::string, std::string>> headers = {},
                          std::optional<std::string> body = std::nullopt, const AllowRule& rule = kDevelopmentRule) {
    const SsoRequest request{method, url, std::move(headers), std::move(body)};
    return awaited<SsoResponse>([&](SsoDone done) { sso_http(request, rule, clients_.source(), std::move(done)); });
  }

  FixtureServer server_;
  CountingClientSource clients_;
};

// The method goes out in capitals however it was written.
TEST_F(SsoHttp, MethodIsMatchedCaseInsensitively) {
  ASSERT_TRUE(run("post", server_.url("/echo")));
  ASSERT_TRUE(run("Get", server_.url("/echo")));
  const auto seen = server_.seen();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[1].method, "GET");
}

// These requests are turned down on their method or URL alone. The count of client calls stays at
// 0, so the checks must come before the client is asked for.
TEST_F(SsoHttp, RefusalsSendNothingAndBuildNoClient) {
  struct Case {
    std::string method, url, error;
  };
  const Case cases[] = {
      {"put", server_.url("/echo"), "不允许的方法: PUT"},
      {"", server_.url("/echo"), "不允许的方法: "},
      {"gEt\xc3\xa9", server_.url("/echo"), "不允许的方法: GET\xc3\xa9"},
      {"GET", "mailto:someone@example.com", "不允许的主机: "},
      {"GET", "http://example.com/", "不允许的主机: example.com"},
      {"GET", "https://127.0.0.1/", "不允许的主机: 127.0.0.1"},
  };
  for (const Case& c : cases) {
    const auto reply = run(c.method, c.url);
    ASSERT_FALSE(reply) << c.url;
    EXPECT_EQ(reply.error(), c.error) << c.method << " " << c.url;
  }
  const auto invalid = run("GET", "");
  ASSERT_FALSE(invalid);
  // Only the prefix is compared, since what follows it is the reason the URL did not parse.
  EXPECT_TRUE(invalid.error().starts_with("无效 URL: ")) << invalid.error();
  EXPECT_EQ(clients_.calls(), 0);
  EXPECT_TRUE(server_.seen().empty());
}

// With the rule's flag off, both names of the local machine are refused, even with the right port.
// The last request repeats the first URL under the development rule, to show that the refusal came
// from the rule and not from a dead server.
TEST_F(SsoHttp, AProductionBuildReachesNoLocalServer) {
  const AllowRule production{kAccountHost, false};
  for (const std::string& url : {server_.url("/echo"), "http://localhost:" + std::to_string(server_.port()) + "/echo"}) {
    const auto reply = run("GET", url, {}, std::nullopt, production);
    ASSERT_FALSE(reply) << url;
    EXPECT_TRUE(reply.error().starts_with("不允许的主机: ")) << reply.error();
  }
  EXPECT_EQ(clients_.calls(), 0);
  EXPECT_TRUE(server_.seen().empty());
  EXPECT_TRUE(run("GET", server_.url("/echo"))) << "the development rule reaches it";
}

TEST_F(SsoHttp, ForwardsOnlyThreeHeadersAndAddsOnlyAccept) {
  ASSERT_TRUE(run("GET", server_.url("/echo"),
                  {{"Authorization", "Bearer t"}, {"X-Requested-With", "x"}, {"Accept", "text/html"},
                   {"Cookie", "a=1"}, {"cookie", "b=2"}, {"content-type", utf8(u8"text/plain; 名=值")}}));
  const auto seen = server_.seen().at(0);
  EXPECT_EQ(seen.values("authorization"), std::vector<std::string>{"Bearer t"});
  EXPECT_EQ(seen.values("cookie"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(seen.values("content-type"), std::vector<std::string>{utf8(u8"text/plain; 名=值")});
  EXPECT_EQ(seen.values("accept"), std::vector<std::string>{"*/*"});
  EXPECT_TRUE(seen.values("x-requested-with").empty());
  EXPECT_TRUE(seen.values("user-agent").empty());
  EXPECT_TRUE(seen.values("accept-encoding").empty());
}

TEST_F(SsoHttp, ControlCharacterInAForwardedValueSendsNothing) {
  // Line feed, carriage return, zero byte and DEL in turn. The zero byte needs the explicit length
  // 3, or the string would end after "a".
  for (const std::string& value : {std::string("Bearer a\nX-Injected: 1"), std::string("Bearer a\r"),
                                   std::string("a\0b", 3), std::string("a\x7f")}) {
    const auto reply = run("GET", server_.url("/echo"), {{"authorization", value}});
    ASSERT_FALSE(reply);
    EXPECT_NE(reply.error().find("authorization"), std::string::npos) << reply.error();
  }
  // A tab is the one control character let through, so this is the only request the server sees.
  EXPECT_TRUE(run("GET", server_.url("/echo"), {{"authorization", "a\tb"}}));
  EXPECT_EQ(server_.seen().size(), 1U);
}

// A POST announces a length of 0 whether its body is empty or not given, while a GET without a
// body announces none. A GET with a body sends it all the same.
TEST_F(SsoHttp, BodyIsSentOnlyWhenGivenWhateverTheMethod) {
  ASSERT_TRUE(run("POST", server_.url("/echo"), {}, std::nullopt));
  ASSERT_TRUE(run("POST", server_.url("/echo"), {}, ""));
  ASSERT_TRUE(run("GET", server_.url("/echo")));
  const auto seen = server_.seen();
  EXPECT_TRUE(seen[0].body.empty());
  EXPECT_EQ(seen[1].values("content-length"), std::vector<std::string>{"0"});
  EXPECT_TRUE(seen[2].values("content-length").empty());

  // RawServer keeps each request as received, so the request line, the blank line before the body
  // and the absence of a Content-Type can be checked in the text itself.
  RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  const std::string body = utf8(u8"{\"名\":1}");
  ASSERT_TRUE(run("GET", raw.url("/get"), {}, body));
  ASSERT_TRUE(run("POST", raw.url("/post"), {}, std::nullopt));
  ASSERT_TRUE(run("POST", raw.url("/post"), {}, "a=1"));
  const auto requests = raw.requests();
  ASSERT_EQ(requests.size(), 3U);
  EXPECT_TRUE(requests[0].starts_with("GET /get HTTP/1.1\r\n")) << requests[0];
  EXPECT_TRUE(requests[0].ends_with("\r\n\r\n" + body)) << requests[0];
  EXPECT_TRUE(requests[1].starts_with("POST /post HTTP/1.1\r\n")) << requests[1];
  EXPECT_NE(requests[1].find("\r\nContent-Length: 0\r\n"), std::string::npos) << requests[1];
  EXPECT_TRUE(requests[2].ends_with("\r\n\r\na=1")) << requests[2];
  for (const std::string& request : requests) {
    // The search text leaves off the first letter to match both "Content-Type" and "content-type".
    EXPECT_EQ(request.find("ontent-Type"), std::string::npos) << request;  // none of the host's own
  }
}

// The error carries the limit's own name and size, which tells it apart from other body limits.
TEST_F(SsoHttp, BodyPastTheSignOnLimitFailsNamingIt) {
  const auto reply = run("GET", server_.url("/huge"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "response body exceeds the sign-on body limit (8 MiB)");
}

// The five body bytes are "A", the three bytes of one Chinese character, and FF, which is no UTF-8
// and becomes U+FFFD. The same three bytes are fine in the body but keep X-Raw out of the headers,
// since header values there must be plain ASCII.
TEST_F(SsoHttp, ResponseWithoutContentTypeDecodesAsUtf8) {
  RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-Raw: \xe4\xbd\xa0\r\nConnection: close\r\n\r\nA\xe4\xbd\xa0\xff");
  const auto reply = run("GET", raw.url("/"));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value().body, utf8(u8"A你\uFFFD"));
  EXPECT_FALSE(reply.value().headers.contains("content-type"));
  EXPECT_FALSE(reply.value().headers.contains("x-raw"));
  EXPECT_EQ(reply.value().headers.at("content-length"), "5");
}

// The list keeps every qualifying cookie in order, while the header map holds one value a name and
// the last one wins. The cookie with non-ASCII bytes is skipped before that, so "set-cookie" ends
// as b and not c.
TEST_F(SsoHttp, CollectsQualifyingHeadersAndEverySetCookieInOrder) {
  const auto reply = run("GET", server_.url("/cookies"));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value().set_cookies, (std::vector<std::string>{"a=1; Path=/", "b=2; HttpOnly"}));
  EXPECT_EQ(reply.value().headers.at("set-cookie"), "b=2; HttpOnly");
  EXPECT_EQ(reply.value().headers.at("x-dup"), "second");
  EXPECT_EQ(reply.value().headers.at("x-tab"), "a\tb");
  EXPECT_FALSE(reply.value().headers.contains("x-raw"));
}

// An HTTP error status is still an answer: the Result succeeds, `ok` is false and the body is
// kept. A failed Result is for requests that got no usable response. 201 shows that `ok` is not
// tied to 200 alone.
TEST_F(SsoHttp, NonSuccessStatusIsANormalReply) {
  for (const int status : {401, 404, 500}) {
    const auto reply = run("GET", server_.url("/status/" + std::to_string(status)));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply.value().status, status);
    EXPECT_FALSE(reply.value().ok);
    EXPECT_EQ(reply.value().body, "reason " + std::to_string(status));
  }
  const auto created = run("POST", server_.url("/status/201"));
  ASSERT_TRUE(created);
  EXPECT_TRUE(created.value().ok);
}

// The order of choice is a byte order mark first, then the charset of a well-formed Content-Type,
// then UTF-8. Bytes that do not decode become U+FFFD and do not fail the request.
TEST_F(SsoHttp, DecodesTheBodyByItsCharset) {
  struct Case {
    const char* type;
    const char* hex;
    std::string expected;
  };
  // The fourth case declares gbk but starts with FF FE, so 60 4F is read as U+4F60 in
  // little-endian UTF-16. Marks are removed from the text, as in the utf-8 case where only "A" is
  // left. In "41ff42c0" each bad byte gives one U+FFFD. A malformed media type loses its charset,
  // so C4 E3 is read as UTF-8 and gives two.
  const Case cases[] = {
      {"text/plain; charset=GBK", "c4e3bac3", utf8(u8"你好")},
      {"text/plain;charset=\"gb2312\"", "c4e3bac3", utf8(u8"你好")},
      {"text/html; charset=no-such-thing", "e4bda0", utf8(u8"你")},
      {"text/plain; charset=gbk", "fffe604f7d59", utf8(u8"你好")},
      {"text/plain; charset=utf-16le", "604f7d59", utf8(u8"你好")},
      {"text/plain; charset=utf-16be", "feff4f60597d", utf8(u8"你好")},
      {"text/plain; charset=utf-16be", "4f60597d", utf8(u8"你好")},
      {"text/plain; charset=utf-8", "efbbbf41", "A"},
      {"text/plain", "41ff42c0", utf8(u8"A\uFFFDB\uFFFD")},
      {"not a media type; charset=gbk", "c4e3", utf8(u8"\uFFFD\uFFFD")},
      {"text/plain; charset=shift_jis", "82a0", utf8(u8"あ")},
  };
  for (const Case& c : cases) {
    std::string url = server_.url("/body?hex=") + c.hex;
    // The type holds semicolons, equals signs, quotes and spaces, so it is encoded to arrive as a
    // single parameter.
    url += "&type=" + httplib::detail::encode_query_param(c.type);
    const auto reply = run("GET", url);
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply.value().body, c.expected) << c.type << " " << c.hex;
  }
}

// Each target goes through the same host check as a first request. A relative Location stays on
// the server and is followed; another host fails with the message a direct request would get; a
// file URL fails too.
TEST_F(SsoHttp, RedirectsAreFollowedAndEveryHopIsChecked) {
  const auto followed = run("GET", server_.url("/to/x?location=/status/200"));
  ASSERT_TRUE(followed) << followed.error();
  EXPECT_EQ(followed.value().status, 200);
  EXPECT_EQ(followed.value().body, "reason 200");

  const auto refused = run("GET", server_.url("/to/x?location=http://example.com/steal"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "不允许的主机: example.com");

  const auto scheme = run("GET", server_.url("/to/x?location=file:///etc/passwd"));
  ASSERT_FALSE(scheme);
  EXPECT_EQ(server_.seen().size(), 4U);  // three hops to /to and one to /status
}

// After a 302 the POST becomes a GET and loses its body and Content-Type, but keeps its
// credentials on the same origin. Both names lead to the same server, so the second run can show
// what the other origin was sent.
TEST_F(SsoHttp, RedirectTurnsPostIntoGetAndKeepsCredentialsOnTheSameServer) {
  const std::string localhost = "http://localhost:" + std::to_string(server_.port()) + "/echo";
  ASSERT_TRUE(run("POST", server_.url("/to/x?location=/echo"), {{"authorization", "t"}, {"content-type", "a/b"}}, "x"));
  ASSERT_TRUE(run("GET", server_.url("/to/x?location=" + httplib::detail::encode_query_param(localhost)),
                  {{"authorization", "t"}, {"cookie", "c"}}));
  const auto seen = server_.seen();
  // Two requests a run: 0 and 2 are the redirects, 1 and 3 the hops to /echo that followed them.
  ASSERT_EQ(seen.size(), 4U);
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_TRUE(seen[1].body.empty());
  EXPECT_TRUE(seen[1].values("content-type").empty());
  EXPECT_EQ(seen[1].values("authorization"), std::vector<std::string>{"t"});
  // localhost is another origin than 127.0.0.1: its hop gets no credentials.
  EXPECT_TRUE(seen[3].values("authorization").empty());
  EXPECT_TRUE(seen[3].values("cookie").empty());
}

// A request may come as an object or as an array in the order method, URL, headers, body. An
// object may leave out the body and carry unknown keys, while an array must have all four
// elements, with null for no body.
TEST(SsoRequestJson, DecodesStrictly) {
  const nlohmann::json headers = {{"cookie", "a"}};
  const auto object = sso_request_from_json({{"method", "GET"}, {"url", "u"}, {"headers", headers}, {"extra", 1}});
  ASSERT_TRUE(object);
  EXPECT_FALSE(object.value().body.has_value());
  const auto array = sso_request_from_json(nlohmann::json::array({"POST", "u", headers, "b"}));
  ASSERT_TRUE(array);
  EXPECT_EQ(array.value().body, "b");
  EXPECT_EQ(array.value().headers.at(0).second, "a");
  EXPECT_TRUE(sso_request_from_json(nlohmann::json::array({"POST", "u", headers, nullptr})));

  struct Case {
    nlohmann::json value;
    std::string error;
  };
  // The texts are compared in full, so a change of wording counts as a change of behaviour. They
  // separate a wrong length, a wrong outer type, an absent field and a wrong type inside a field,
  // including a header value that is a number.
  const Case cases[] = {
      {nlohmann::json::array({"GET", "u", headers}), "invalid length 3, expected struct SsoRequest with 4 elements"},
      {nlohmann::json::array({"GET", "u", headers, nullptr, 1}), "invalid length 5, expected fewer elements in array"},
      {"GET", "invalid type: string \"GET\", expected struct SsoRequest"},
      {nullptr, "invalid type: null, expected struct SsoRequest"},
      {{{"url", "u"}, {"headers", headers}}, "missing field `method`"},
      {{{"method", "GET"}, {"url", "u"}}, "missing field `headers`"},
      {{{"method", 5}, {"url", "u"}, {"headers", headers}}, "invalid type: integer `5`, expected a string"},
      {{{"method", "GET"}, {"url", "u"}, {"headers", {{"a", 1}}}}, "invalid type: integer `1`, expected a string"},
      {{{"method", "GET"}, {"url", "u"}, {"headers", nlohmann::json::array()}}, "invalid type: sequence, expected a map"},
      {{{"method", "GET"}, {"url", "u"}, {"headers", headers}, {"body", false}},
       "invalid type: boolean `false`, expected a string"},
  };
  for (const Case& c : cases) {
    const auto decoded = sso_request_from_json(c.value);
    ASSERT_FALSE(decoded) << c.value.dump();
    EXPECT_EQ(decoded.error(), c.error);
  }
}

TEST_F(SsoHttp, JsonReplyKeepsItsKeyOrder) {
  const auto reply = run("GET", server_.url("/cookies"));
  ASSERT_TRUE(reply) << reply.error();
  // ordered_json keeps keys as they were added; the plain json type would sort them and put "body"
  // first.
  const nlohmann::ordered_json json = to_json(reply.value());
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"status", "ok", "headers", "setCookies", "body"}));
  EXPECT_EQ(json["setCookies"].size(), 2U);
}

}  // namespace
}  // namespace nuvik::net
