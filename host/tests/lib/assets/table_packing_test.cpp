/*
 * Covers how the asset table is made: the layout that assigns paths to slots, the fingerprint of a
 * page folder, and the generator program that writes the table as source. The layout test feeds
 * the slots and seeds from lay_out() into EmbeddedAssets, so packing and lookup have to agree on
 * where a path belongs. The generator tests run the real program through the shell on a temporary
 * folder and judge it by exit status, file content and modification time.
 */
#include "lib/assets/embedded_assets.hpp"
#include "lib/assets/generator/packed_file.hpp"
#include "lib/assets/generator/table_layout.hpp"
#include "lib/assets/generator/table_source.hpp"

#include "fixture_assets.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nuvik::assets::AssetEntry;
using nuvik::assets::EmbeddedAssets;
using nuvik::assets::generator::PackedFile;

std::vector<PackedFile> files_named(std::size_t count) {
  std::vector<PackedFile> files;
  // The contents stay empty, since the layout test compares paths only.
  for (std::size_t i = 0; i < count; ++i) files.push_back({"/assets/chunk-" + std::to_string(i) + ".js", {}, {}});
  return files;
}

TEST(TableLayout, PlacesEveryKeyOnASlotOfItsOwnForAnyCount) {
  // 0 and 1 are the edge cases; with 0 files the lookups at the end must still answer null.
  for (const std::size_t count : {0U, 1U, 2U, 14U, 97U, 3000U}) {
    const auto files = files_named(count);
    const auto layout = nuvik::assets::generator::lay_out(files);
    std::vector<AssetEntry> slots(layout.slots.size());
    std::set<std::size_t> placed;
    for (std::size_t s = 0; s < layout.slots.size(); ++s) {
      // A slot may stay empty, which is why the number of files placed is compared with count, and
      // not the number of slots.
      if (!layout.slots[s]) continue;
      // insert() reports false for an index seen before, so this fails if one file sits in two
      // slots.
      ASSERT_TRUE(placed.insert(*layout.slots[s]).second);
      slots[s].path = files[*layout.slots[s]].path;
    }
    ASSERT_EQ(placed.size(), count);

    const EmbeddedAssets assets(slots, layout.bucket_seeds, count);
    for (const auto& file : files) {
      const AssetEntry* entry = assets.find(file.path);
      ASSERT_NE(entry, nullptr) << file.path;
      EXPECT_EQ(entry->path, file.path);
    }
    // An unknown path can still lead to a filled slot, so the lookup has to compare the stored
    // path before answering.
    EXPECT_EQ(assets.find("/assets/chunk-x.js"), nullptr);
    EXPECT_EQ(assets.find(""), nullptr);
  }
}

class TemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() / ("nuvik-assets-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "page" / "assets");
  }
  void TearDown() override { fs::remove_all(root_); }

  void write(const std::string& relative, const std::string& content) const {
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before the generator reads it.
    std::ofstream(root_ / "page" / relative, std::ios::binary) << content;
  }
  [[nodiscard]] std::string fingerprint() const {
    return nuvik::assets::generator::fingerprint(nuvik::assets::generator::read_folder((root_ / "page").string()));
  }
  [[nodiscard]] int run_generator() const {
    // The quotes keep a path with spaces in one argument. SetUp does not create the "out" folder,
    // so the generator has to.
    const std::string command = std::string("'") + NUVIK_GENERATOR_PATH + "' '" + (root_ / "page").string() +
                                "' '" + (root_ / "out" / "table.cpp").string() + "' table";
    return std::system(command.c_str());
  }

  fs::path root_;
};

TEST_F(TemporaryFolder, FingerprintFollowsNamesAndBytes) {
  write("index.html", "<p>one</p>");
  write("assets/index-AAAA.js", "1");
  const std::string first = fingerprint();
  EXPECT_EQ(fingerprint(), first);

  write("assets/index-AAAA.js", "2");
  const std::string changed_bytes = fingerprint();
  EXPECT_NE(changed_bytes, first);

  // Same bytes under a new name, so only the name can change the fingerprint.
  fs::rename(root_ / "page" / "assets" / "index-AAAA.js", root_ / "page" / "assets" / "index-BBBB.js");
  EXPECT_NE(fingerprint(), changed_bytes);
}

TEST_F(TemporaryFolder, GeneratorRewritesItsOutputOnlyWhenThePageChanged) {
  write("index.html", "<p>one</p>");
  write("assets/index-AAAA.js", "console.log(1)");
  const fs::path output = root_ / "out" / "table.cpp";

  ASSERT_EQ(run_generator(), 0);
  ASSERT_TRUE(fs::exists(output));
  EXPECT_TRUE(nuvik::assets::generator::output_is_current(output.string(), fingerprint()));
  const auto first_write = fs::last_write_time(output);
  // Moved back an hour so that a rewrite shows even where file times are coarse. The time is read
  // back next because the file system may round what it stores.
  fs::last_write_time(output, first_write - std::chrono::hours(1));
  const auto backdated = fs::last_write_time(output);

  ASSERT_EQ(run_generator(), 0);
  EXPECT_EQ(fs::last_write_time(output), backdated);

  // Removes one script and adds another, so the new output must drop the old name as well as gain
  // the new one.
  fs::remove(root_ / "page" / "assets" / "index-AAAA.js");
  write("assets/index-CCCC.js", "console.log(2)");
  ASSERT_EQ(run_generator(), 0);
  EXPECT_NE(fs::last_write_time(output), backdated);
  EXPECT_TRUE(nuvik::assets::generator::output_is_current(output.string(), fingerprint()));
  const auto bytes = nuvik::assets::testing::read_file(output);
  const std::string source(bytes.begin(), bytes.end());
  EXPECT_NE(source.find("\"/assets/index-CCCC.js\""), std::string::npos);
  EXPECT_EQ(source.find("index-AAAA"), std::string::npos);
}

TEST_F(TemporaryFolder, GeneratorFailsOnAMissingFolder) {
  fs::remove_all(root_ / "page");
  // The status from std::system() is encoded, so only zero or non-zero is meaningful here.
  EXPECT_NE(run_generator(), 0);
  EXPECT_FALSE(fs::exists(root_ / "out" / "table.cpp"));
}

}  // namespace
