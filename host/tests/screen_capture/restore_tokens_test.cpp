/*
 * Checks how a pair of restore tokens, one for monitors and one for windows, turns into text and
 * back, and how that text is kept in a file. The plain tests call the text functions directly,
 * while the TokenFile tests go through the disk. In both, one bad line makes the whole content
 * count as holding no tokens, so a good line beside it is lost too.
 */
#include "screen_capture/restore_tokens.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace nuvik {
namespace {

TEST(RestoreTokens, TextKeepsEachKindOnItsLine) {
  const RestoreTokens both{"a1-b2", "c3_d4"};
  EXPECT_EQ(restore_tokens_text(both), "monitor a1-b2\nwindow c3_d4\n");
  EXPECT_EQ(restore_tokens_text({std::nullopt, "w"}), "window w\n");
  EXPECT_EQ(restore_tokens_text({}), "");
  for (const RestoreTokens& tokens : {both, RestoreTokens{"m", std::nullopt}, RestoreTokens{}}) {
    EXPECT_EQ(parse_restore_tokens(restore_tokens_text(tokens)), tokens);
  }
  // Writing puts the monitor first, but reading takes the lines in either order.
  EXPECT_EQ(parse_restore_tokens("window w\nmonitor m\n"), (RestoreTokens{"m", "w"}));
}

TEST(RestoreTokens, ACorruptTextKeepsNone) {
  const char* cases[] = {
      "monitor a",               // cut short
      "monitor a b\n",           // a space in the token
      "monitor \n",              // no token
      "screen a\n",              // an unknown kind
      "monitor a\nmonitor b\n",  // a kind twice
      "monitor a\n\n",           // an empty line
      "monitor \xE5\xB1\x8F\n",  // not ASCII
      "\x7F\x45LF\n",         // a binary file
  };
  for (const char* text : cases) EXPECT_EQ(parse_restore_tokens(text), RestoreTokens{}) << text;
}

struct TokenFile : ::testing::Test {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("nuvik-tokens-" + std::to_string(getpid()));
  std::filesystem::path file = folder / "com.tarvonex.nuvik" / "screencast-restore-tokens";
  // Runs even when an ASSERT leaves the test early, so the next test starts without the folder.
  ~TokenFile() override { std::filesystem::remove_all(folder); }
};

TEST_F(TokenFile, WrittenInAFolderOfItsOwnAndReadBack) {
  EXPECT_EQ(read_restore_tokens(file), RestoreTokens{}) << "a missing file keeps none";
  ASSERT_TRUE(write_restore_tokens(file, {"m1", std::nullopt}));
  EXPECT_EQ(read_restore_tokens(file), (RestoreTokens{"m1", std::nullopt}));
  ASSERT_TRUE(write_restore_tokens(file, {"m2", "w1"}));
  EXPECT_EQ(read_restore_tokens(file), (RestoreTokens{"m2", "w1"}));
  // Counts the entries of the folder after two writes: a helper file left over from either one
  // would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()), {}), 1) << "nothing left beside it";
}

TEST_F(TokenFile, ACorruptFileKeepsNoneAndIsReplacedWhole) {
  std::filesystem::create_directories(file.parent_path());
  // The literal is split so that the escape ends at \x01: b, a and d are hex digits and would
  // otherwise be read as part of it.
  std::ofstream(file, std::ios::binary) << "monitor good\nwindow \x01"
                                           "bad\n";
  EXPECT_EQ(read_restore_tokens(file), RestoreTokens{});
  ASSERT_TRUE(write_restore_tokens(file, {std::nullopt, "w"}));
  std::ifstream written(file, std::ios::binary);
  std::ostringstream text;
  text << written.rdbuf();
  EXPECT_EQ(text.str(), "window w\n");
}

TEST_F(TokenFile, AFolderThatCannotBeMadeIsAFailure) {
  std::filesystem::create_directories(folder);
  // A plain file takes the name of the token file's parent folder, so that folder cannot be
  // created.
  std::ofstream(folder / "com.tarvonex.nuvik") << "a file where the folder should be";
  const Result<Unit> written = write_restore_tokens(file, {"m", std::nullopt});
  ASSERT_FALSE(written);
  // Only the start of the message is compared; what follows it is left open.
  EXPECT_EQ(written.error().rfind("无法保存屏幕共享的选择：", 0), 0u) << written.error();
}

}  // namespace
}  // namespace nuvik
