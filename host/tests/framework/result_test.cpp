/*
 * Uses Result through a small port parser that returns either a number or an error text, then
 * through a value that can only be moved.
 */
#include "framework/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

nuvik::Result<int> parse_port(const std::string& text) {
  // The checks on digits and length keep std::stoi from throwing: at most 99999 reaches it, and
  // the range check below refuses what exceeds 65535.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return nuvik::error("无效端口: " + text);
  }
  const int port = std::stoi(text);
  if (port > 65535) return nuvik::error("无效端口: " + text);
  return port;
}

TEST(Result, CarriesAValueOrAnError) {
  const auto good = parse_port("3010");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.value(), 3010);

  const auto bad = parse_port("70000");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "无效端口: 70000");
}

TEST(Result, MovesOutMoveOnlyValues) {
  nuvik::Result<std::unique_ptr<int>> held(std::make_unique<int>(7));
  // Moving the Result itself lets value() hand over the pointer, which cannot be copied.
  std::unique_ptr<int> taken = std::move(held).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 7);
}

}  // namespace
