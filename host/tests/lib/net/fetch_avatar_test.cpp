#include <gtest/gtest.h>

#include <string>

#include "fixture_server.hpp"
#include "lib/net/fetch_avatar.hpp"

namespace nuvik::net {
namespace {

using testing_support::awaited;
using testing_support::CountingClientSource;
using testing_support::FixtureServer;
using testing_support::kAccountHost;
using testing_support::kDevelopmentRule;
using testing_support::RawServer;

class FetchAvatar : public testing::Test {
 protected:
  void SetUp() override {
    server_.on("/webp", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string("RIFF\x00\xff", 6), "image/webp");
    });
    server_.on("/empty", [](const httplib::Request&, httplib::Response& response) { response.set_content("", "image/gif"); });
    server_.on("/typed", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Content-Type", request.get_param_value("type"));
      response.body = "x";
    });
    server_.on("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1]);
      response.set_content("not an image", "text/plain");
    });
    server_.on("/moved", [this](const httplib::Request&, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", server_.url("/webp"));
    });
    server_.on("/huge", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(kAvatarBodyLimit.bytes + 1, 'a'), "image/png");
    });
    server_.start();
  }

  Result<AvatarResponse> fetch(const std::string& url, const AllowRule& rule = kDevelopmentRule) {
    return awaited<AvatarResponse>([&](AvatarDone done) { fetch_avatar(url, rule, clients_.source(), std::move(done)); });
  }

  FixtureServer server_;
  CountingClientSource clients_;
};

TEST_F(FetchAvatar, AnswersTheBodyAndItsMediaType) {
  const auto webp = fetch(server_.url("/webp"));
  ASSERT_TRUE(webp) << webp.error();
  EXPECT_EQ(webp.value().content_type, "image/webp");
  EXPECT_EQ(webp.value().bytes, (std::vector<std::uint8_t>{'R', 'I', 'F', 'F', 0x00, 0xff}));

  const auto json = to_json(webp.value());
  EXPECT_EQ(json, nlohmann::ordered_json({{"contentType", "image/webp"},
                                          {"bytes", nlohmann::ordered_json::binary({'R', 'I', 'F', 'F', 0x00, 0xff})}}));

  RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\n\x89PNG");
  const auto bare = fetch(raw.url("/bare"));
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare.value().content_type, "image/png");
  EXPECT_EQ(bare.value().bytes, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'}));

  const auto empty = fetch(server_.url("/empty"));
  ASSERT_TRUE(empty);
  EXPECT_EQ(to_json(empty.value()).at("bytes"), nlohmann::ordered_json::binary({}));
}

TEST_F(FetchAvatar, ContentTypeIsTakenWholeWhenVisibleAscii) {
  struct Case {
    std::string header, expected;
  };
  const Case cases[] = {
      {"image/jpeg; q=1", "image/jpeg; q=1"},
      {"anything\tat all", "anything\tat all"},
      {"image/\xc3\xa9", "image/png"},
  };
  for (const Case& c : cases) {
    const auto reply = fetch(server_.url("/typed?type=" + httplib::detail::encode_query_param(c.header)));
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(reply.value().content_type, c.expected);
  }
}

TEST_F(FetchAvatar, StatusOutsideSuccessFailsWithItsReason) {
  struct Case {
    int status;
    std::string error;
  };
  for (const Case& c : {Case{404, "头像获取失败: 404 Not Found"}, Case{500, "头像获取失败: 500 Internal Server Error"},
                        Case{599, "头像获取失败: 599 <unknown status code>"}, Case{304, "头像获取失败: 304 Not Modified"}}) {
    const auto reply = fetch(server_.url("/status/" + std::to_string(c.status)));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), c.error);
  }
}

TEST_F(FetchAvatar, FollowsRedirects) {
  const auto reply = fetch(server_.url("/moved"));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply.value().content_type, "image/webp");
}

TEST_F(FetchAvatar, RefusesBeforeBuildingTheClient) {
  const auto public_host = fetch("http://example.com/a.png");
  ASSERT_FALSE(public_host);
  EXPECT_EQ(public_host.error(), "不允许的主机: example.com");
  const auto empty = fetch("");
  ASSERT_FALSE(empty);
  EXPECT_TRUE(empty.error().starts_with("无效 URL: ")) << empty.error();
  EXPECT_GT(empty.error().size(), std::string("无效 URL: ").size());
  const auto production = fetch(server_.url("/webp"), AllowRule{kAccountHost, false});
  ASSERT_FALSE(production);
  EXPECT_EQ(production.error(), "不允许的主机: 127.0.0.1") << "a production build reaches no local server";
  EXPECT_EQ(clients_.calls(), 0);
  EXPECT_TRUE(server_.seen().empty());
}

TEST_F(FetchAvatar, BodyPastTheCapFailsNamingIt) {
  const auto reply = fetch(server_.url("/huge"));
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "response body exceeds the avatar body limit (10 MiB)");
}

}  // namespace
}  // namespace nuvik::net
