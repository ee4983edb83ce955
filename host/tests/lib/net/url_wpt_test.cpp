// Every URL parsing case of the Web Platform Tests, checked through the URL API getters.
#include <gtest/gtest.h>

#include "lib/net/url.hpp"
#include "url_test_data.hpp"

namespace nuvik::net {
namespace {

// The test passes only if both counts end equal, so a case that is neither matched nor properly
// refused shows up in the totals too.
struct Tally {
  int cases = 0;
  int passed = 0;
};

// Compares every getter that the case lists; returns whether all matched.
bool matches(const Url& url, const nlohmann::json& expected) {
  const std::pair<const char*, std::string> actual[] = {
      {"href", url.href()},         {"origin", url.origin()},     {"protocol", url.protocol()},
      {"username", url.username},   {"password", url.password},   {"host", url.host_with_port()},
      {"hostname", url.hostname()}, {"port", url.port_text()},    {"pathname", url.pathname()},
      {"search", url.search()},     {"hash", url.hash()},
  };
  bool all = true;
  for (const auto& [name, value] : actual) {
    // A getter that the case does not list is left unchecked and does not count against it.
    if (!expected.contains(name)) continue;
    const std::string want = expected[name].get<std::string>();
    EXPECT_EQ(value, want) << name;
    // EXPECT_EQ reports a mismatch but returns nothing, so the result is kept separately. The loop
    // goes on, and one run shows every getter that is wrong.
    all = all && value == want;
  }
  return all;
}

TEST(UrlWebPlatformTests, EveryCaseParsesOrFailsAsTheStandardSays) {
  const nlohmann::json cases = testing::load_test_data("urltestdata.json");
  Tally tally;
  for (const nlohmann::json& entry : cases) {
    if (!entry.is_object()) continue;  // comments
    ++tally.cases;
    const std::string input = entry["input"].get<std::string>();
    SCOPED_TRACE("input: " + input + (entry["base"].is_null() ? "" : "  base: " + entry["base"].get<std::string>()));

    std::optional<Url> base;
    if (!entry["base"].is_null()) {
      Result<Url> parsed_base = parse_url(entry["base"].get<std::string>());
      // ASSERT leaves the whole test, so a base that fails to parse stops all later cases; the
      // EXPECT checks below let them run.
      ASSERT_TRUE(parsed_base.ok()) << "the base must parse";
      base = std::move(parsed_base.value());
    }
    const Result<Url> url = parse_url(input, base ? &*base : nullptr);
    // The presence of the key decides, whatever its value.
    if (entry.contains("failure")) {
      EXPECT_FALSE(url.ok()) << "parsed as " << (url ? url.value().href() : "");
      if (!url.ok()) ++tally.passed;
      continue;
    }
    EXPECT_TRUE(url.ok()) << url.error();
    // EXPECT_TRUE does not stop the case, so ok() is tested again before the value is read.
    if (url.ok() && matches(url.value(), entry)) ++tally.passed;
  }
  // The fixed count catches a data file that was cut short or changed, which could otherwise pass
  // with fewer cases.
  EXPECT_EQ(tally.cases, 601);
  EXPECT_EQ(tally.passed, tally.cases);
  std::cout << "URL cases passed: " << tally.passed << " of " << tally.cases << "\n";
}

}  // namespace
}  // namespace nuvik::net
