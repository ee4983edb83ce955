/*
 * Checks the page's own packed files instead of a fixture. Each entry must unpack to its recorded
 * size, and the scripts and stylesheets named by the index document, with the scripts named inside
 * other scripts, must be packed under those paths. An unknown path falls back to the index
 * document and still succeeds, so the tests compare the served path and content type and do not
 * stop at success.
 */
#include "lib/assets/asset_request.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using nuvik::assets::page_assets;

// Uses EXPECT because gtest's ASSERT cannot return from a function with a value. On failure it
// answers an empty string, which the caller's search for the root element then rejects.
std::string index_document() {
  const auto response = nuvik::assets::resolve_request(page_assets(), "/index.html");
  EXPECT_TRUE(response.ok());
  return response.ok() ? std::string(response.value().body.begin(), response.value().body.end()) : std::string();
}

TEST(PageAssets, EveryEntryUnpacksToItsSize) {
  const auto assets = page_assets();
  EXPECT_GE(assets.size(), 1U);
  assets.for_each([](const nuvik::assets::AssetEntry& entry) {
    const auto bytes = nuvik::assets::decompress(entry.compressed, entry.original_size);
    ASSERT_TRUE(bytes.ok()) << entry.path;
    EXPECT_EQ(bytes.value().size(), entry.original_size) << entry.path;
  });
}

TEST(PageAssets, TheDocumentsScriptsAndStylesheetsComeFromTheSameBuild) {
  const std::string document = index_document();
  ASSERT_NE(document.find("<div id=\"root\">"), std::string::npos);
  // Captures the path alone: src="/assets/a.js" yields "/assets/a.js". References outside /assets/
  // are ignored.
  const std::regex reference(R"((?:src|href)="(/assets/[^"]+)\")");
  int references = 0;
  for (auto it = std::sregex_iterator(document.begin(), document.end(), reference); it != std::sregex_iterator();
       ++it) {
    const std::string path = (*it)[1];
    ++references;
    const auto* entry = page_assets().find(path);
    ASSERT_NE(entry, nullptr) << path;
    const auto response = nuvik::assets::resolve_request(page_assets(), path);
    ASSERT_TRUE(response.ok());
    EXPECT_EQ(response.value().path, path);
    EXPECT_EQ(response.value().content_type, path.ends_with(".css") ? "text/css" : "text/javascript") << path;
  }
  // Without a minimum count, a pattern that matched nothing would let the loop above pass
  // unnoticed.
  EXPECT_GE(references, 2);
}

// The page fetches its modules as separate scripts, named from the script that imports them.
TEST(PageAssets, EveryScriptThatAScriptImportsIsPackedAndServedAsAScript) {
  // Finds quoted names in the script text and does not parse imports. "./a.js", "assets/a.js" and
  // "/assets/a.js", in any of the three quote marks, all give "a.js", which is then looked up as
  // "/assets/a.js".
  const std::regex imported(R"re(["'`](?:\./|/?assets/)([A-Za-z0-9_.-]+\.js)["'`])re");
  int imports = 0;
  page_assets().for_each([&](const nuvik::assets::AssetEntry& entry) {
    // Leaves the lambda for this entry only; the walk goes on with the next.
    if (!entry.path.ends_with(".js")) return;
    const auto bytes = nuvik::assets::decompress(entry.compressed, entry.original_size);
    ASSERT_TRUE(bytes.ok()) << entry.path;
    const std::string script(bytes.value().begin(), bytes.value().end());
    for (auto it = std::sregex_iterator(script.begin(), script.end(), imported); it != std::sregex_iterator(); ++it) {
      const std::string path = "/assets/" + (*it)[1].str();
      ++imports;
      const auto response = nuvik::assets::resolve_request(page_assets(), path);
      ASSERT_TRUE(response.ok()) << path;
      EXPECT_EQ(response.value().path, path) << "imported by " << entry.path;
      EXPECT_EQ(response.value().content_type, "text/javascript") << path;
    }
  });
  EXPECT_GE(imports, 1);
}

TEST(PageAssets, OverlayAndUnknownRoutesAnswerTheDocument) {
  for (const char* target : {"index.html?overlay=share", "/", "/settings/profile"}) {
    const auto response = nuvik::assets::resolve_request(page_assets(), target);
    ASSERT_TRUE(response.ok()) << target;
    EXPECT_EQ(response.value().path, "/index.html") << target;
    EXPECT_EQ(response.value().content_type, "text/html") << target;
  }
}

}  // namespace
