/*
 * Checks that greet() places the name, whether empty, padded with spaces, non-ASCII or holding
 * markup, unaltered before a fixed sentence.
 */
#include "lib/desktop/greet.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Greet, NameUnchangedBetweenHelloAndTheSentence) {
  const std::string sentence = "You've been greeted from the Nuvik host.";
  EXPECT_EQ(nuvik::desktop::greet("Ada"), "Hello, Ada! " + sentence);
  EXPECT_EQ(nuvik::desktop::greet(""), "Hello, ! " + sentence);
  EXPECT_EQ(nuvik::desktop::greet("  纽维 <b>"), "Hello,   纽维 <b>! " + sentence);
}

}  // namespace
