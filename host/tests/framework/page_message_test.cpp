/*
 * Checks read_page_message, which splits a page's JSON text into an envelope, doc and id, and a
 * call that is either readable or an error. The two parts are judged apart: a broken call still
 * leaves an envelope to answer to, while a broken envelope leaves nobody to answer. Error texts
 * are compared in full, so a change in the JSON library's wording or column counting shows up
 * here.
 */
#include "framework/page_message.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nuvik::framework {
namespace {

using nlohmann::json;

// A message as the page's bridge writes it, with `rest` after the envelope.
std::string message_with(const std::string& rest) { return R"({"doc":"d-1","id":7,)" + rest + "}"; }

// Gives depth arrays inside one another, so nested(2) is [[]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(PageMessage, ACallReadsItsCommandAndArgumentsOrItsByteBody) {
  const auto call = read_page_message(message_with(R"("cmd":"greet","args":{"name":"Ann"})"));
  EXPECT_EQ(call.doc, "d-1");
  EXPECT_EQ(call.id, 7U);
  ASSERT_TRUE(call.call.ok()) << call.call.error();
  EXPECT_EQ(call.call.value().cmd, "greet");
  EXPECT_EQ(call.call.value().args, json({{"name", "Ann"}}));
  // An ordinary call leaves the byte body unset, which sets it apart from a call that carries
  // bytes.
  EXPECT_FALSE(call.call.value().bytes_base64);

  const auto without_args = read_page_message(message_with(R"("cmd":"greet")"));
  ASSERT_TRUE(without_args.call.ok());
  // Missing arguments read as an empty object, not as null.
  EXPECT_EQ(without_args.call.value().args, json::object());

  const auto bytes = read_page_message(message_with(R"("cmd":"save_file","bytes":"AQI=")"));
  ASSERT_TRUE(bytes.call.ok());
  // The body stays in its base64 form; it is not decoded at this stage.
  EXPECT_EQ(bytes.call.value().bytes_base64, "AQI=");

  // The message's own object counts as one level, so 127 arrays inside it make exactly 128, the
  // deepest that is accepted. One more array is the first refused case in the next test.
  const auto at_limit = read_page_message(message_with(R"("cmd":"greet","args":)" + nested(MAX_MESSAGE_DEPTH - 1)));
  EXPECT_TRUE(at_limit.call.ok()) << at_limit.call.error();
}

// Every message that names its call but cannot be read is refused with the reason, so the
// page's promise settles; the envelope is known even when the arguments are not.
TEST(PageMessage, AnUnreadableCallKeepsItsEnvelopeAndNamesWhy) {
  struct Case {
    const char* label;
    std::string rest;
    std::string error;
  };
  // The shared start of the parse errors. Columns count from the start of the whole message, whose
  // envelope takes 20 characters. In the high surrogate case the closing quote is character 38 of
  // rest, and 20 + 38 gives column 58, where the parser finds no second half.
  const std::string surrogate = "the call could not be read: parse error at line 1, column ";
  const Case cases[] = {
      {"nested past the limit", R"("cmd":"greet","args":)" + nested(MAX_MESSAGE_DEPTH),
       "the call could not be read: it nests deeper than 128 levels"},
      {"nested 100000 deep", R"("cmd":"greet","args":{"name":)" + nested(100000) + "}",
       "the call could not be read: it nests deeper than 128 levels"},
      {"lone high surrogate", R"("cmd":"greet","args":{"name":"a\ud800"})",
       surrogate + "58: syntax error while parsing value - invalid string: surrogate U+D800..U+DBFF must be "
                   "followed by U+DC00..U+DFFF"},
      {"lone low surrogate", R"("cmd":"greet","args":{"name":"\udc00b"})",
       surrogate + "56: syntax error while parsing value - invalid string: surrogate U+DC00..U+DFFF must follow "
                   "U+D800..U+DBFF"},
      {"cut short", R"("cmd":"greet","args":{"name":)",
       "the call could not be read: parse error at line 1, column 50: syntax error while parsing value - "
       "unexpected '}'; expected '[', '{', or a literal"},
      {"no command", R"("args":{})", "the call could not be read: it names no command"},
      {"a command that is not text", R"("cmd":5)", "the call could not be read: it names no command"},
  };
  for (const Case& c : cases) {
    const auto message = read_page_message(message_with(c.rest));
    EXPECT_EQ(message.doc, "d-1") << c.label;
    EXPECT_EQ(message.id, 7U) << c.label;
    ASSERT_FALSE(message.call.ok()) << c.label;
    EXPECT_EQ(message.call.error(), c.error) << c.label;
  }
}

// A long string before the fault is not quoted back: the reason stays short.
TEST(PageMessage, TheReasonNeverQuotesTheValue) {
  // About a million characters come before the lone surrogate. The JSON library's own parse error
  // would include the text it last read, so it cannot be passed on whole.
  const auto message =
      read_page_message(message_with(R"("cmd":"greet","args":{"name":")" + std::string(1 << 20, 'a') + R"(\ud800"})"));
  ASSERT_FALSE(message.call.ok());
  EXPECT_LT(message.call.error().size(), 200U) << message.call.error().substr(0, 300);
}

TEST(PageMessage, WithoutDocumentAndIdThereIsNoCallToAnswer) {
  for (const std::string text : {"", "not json", "[1,2]", R"({"id":1,"cmd":"greet"})", R"({"doc":"d","cmd":"greet"})",
                                 R"({"doc":"d","id":-1,"cmd":"greet"})", R"({"doc":5,"id":1,"cmd":"greet"})"}) {
    const auto message = read_page_message(text);
    // Presence is what counts, and one of the two may still be there: with an id of -1 the doc can
    // be read, but the pair is incomplete.
    EXPECT_FALSE(message.doc && message.id) << text;
  }
}

}  // namespace
}  // namespace nuvik::framework
