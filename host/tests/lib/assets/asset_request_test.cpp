/*
 * Follows a request target to the file that answers it: request_path() reduces it to a rooted
 * path, the table looks that up exactly, and resolve_request() adds the fallbacks, the content
 * type and the unpacked bytes. The table is packed from a fixture folder, so its sizes and bytes
 * can be compared with the files on disk. Adding or removing a file in that folder therefore
 * affects the count and the routes expected here. The remaining tests cover damaged streams and
 * the choice of content type by extension.
 */
#include "lib/assets/asset_request.hpp"

#include "fixture_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

using nuvik::assets::content_type_for;
using nuvik::assets::decompress;
using nuvik::assets::EmbeddedAssets;
using nuvik::assets::fixture_assets;
using nuvik::assets::request_path;
using nuvik::assets::resolve_request;

TEST(RequestPath, DropsQueryAndFragmentAndAnchorsAtTheRoot) {
  // A "?" after "#" is part of the fragment, so "/a/b.js#frag?not-a-query" loses its whole tail. A
  // target with no path left, such as "" or "?x=1", becomes "/".
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "/index.html"},
      {"index.html?overlay=share", "/index.html"},
      {"/index.html?overlay=share#top", "/index.html"},
      {"/a/b.js#frag?not-a-query", "/a/b.js"},
      {"/", "/"},
      {"", "/"},
      {"?x=1", "/"},
  };
  for (const auto& [target, path] : cases) EXPECT_EQ(request_path(target), path) << target;
}

TEST(EmbeddedAssets, ExactLookupOnly) {
  const EmbeddedAssets assets = fixture_assets();
  // Tied to the number of files in the fixture folder; update it when a file is added or removed
  // there.
  EXPECT_EQ(assets.size(), 12U);
  ASSERT_NE(assets.find("/index.html"), nullptr);
  EXPECT_EQ(assets.find("/index.html")->path, "/index.html");
  EXPECT_NE(assets.find("/页面.html"), nullptr);
  EXPECT_NE(assets.find("/fonts/text.woff2"), nullptr);
  // Near misses, each one step from a packed path: no leading slash, other case, a shortened
  // extension, a trailing slash, a folder name. The fallbacks belong to resolve_request(), not to
  // find().
  for (const char* missing : {"index.html", "/INDEX.HTML", "/index.htm", "/index.html/", "/about", "/", "",
                              "/assets", "/assets/"}) {
    EXPECT_EQ(assets.find(missing), nullptr) << missing;
  }
  EXPECT_EQ(EmbeddedAssets().find("/index.html"), nullptr);
}

TEST(ResolveRequest, FallbacksAndContentTypes) {
  const EmbeddedAssets assets = fixture_assets();
  struct Case {
    const char* target;
    const char* served;
    const char* content_type;
  };
  // "/about" is answered by adding ".html" and "/docs" by adding "/index.html"; what matches
  // neither gets the root document. "/docs/" with its slash also gets the root document. The
  // content type follows the file served, so the missing script comes back as text/html.
  const Case cases[] = {
      {"/", "/index.html", "text/html"},
      {"", "/index.html", "text/html"},
      {"index.html?overlay=share", "/index.html", "text/html"},
      {"/index.html#main", "/index.html", "text/html"},
      {"/about", "/about.html", "text/html"},
      {"/about?tab=1", "/about.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/index.html", "text/html"},
      {"/no/such/route", "/index.html", "text/html"},
      {"/assets/missing-Q1.js", "/index.html", "text/html"},
      {"/assets/app-Ab12_x.js", "/assets/app-Ab12_x.js", "text/javascript"},
      {"/assets/style-Zz9.css?v=2", "/assets/style-Zz9.css", "text/css"},
      {"/logo.svg", "/logo.svg", "image/svg+xml"},
      {"/icon.png", "/icon.png", "image/png"},
      {"/data.json", "/data.json", "application/json"},
      {"/fonts/text.woff2", "/fonts/text.woff2", "font/woff2"},
      {"/module.wasm", "/module.wasm", "application/wasm"},
      {"/empty.txt", "/empty.txt", "text/plain"},
      {"/页面", "/页面.html", "text/html"},
  };
  for (const auto& c : cases) {
    const auto response = resolve_request(assets, c.target);
    ASSERT_TRUE(response.ok()) << c.target << ": " << response.error();
    EXPECT_EQ(response.value().path, c.served) << c.target;
    EXPECT_EQ(response.value().content_type, c.content_type) << c.target;
  }
}

TEST(ResolveRequest, AnswersTheOriginalBytes) {
  // The table object is a temporary that is gone after this statement, so the reply must not refer
  // to it.
  const auto response = resolve_request(fixture_assets(), "index.html?overlay=share");
  ASSERT_TRUE(response.ok());
  EXPECT_EQ(response.value().body,
            nuvik::assets::testing::read_file(std::filesystem::path(NUVIK_ASSET_FIXTURE_DIR) / "index.html"));
  // A file of zero bytes is a valid answer, not a failure to unpack.
  const auto empty = resolve_request(fixture_assets(), "/empty.txt");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty.value().body.empty());
}

TEST(ResolveRequest, FailsOnlyWithoutAnIndexDocument) {
  // Every unknown route ends at /index.html, so the lookup can fail only when that file is absent
  // too, as in this empty table.
  const auto response = resolve_request(EmbeddedAssets(), "/");
  ASSERT_FALSE(response.ok());
  EXPECT_EQ(response.error(), "no packed file answers /");
}

TEST(FixtureTable, EveryFileIsPackedAndUnpacksToItsBytes) {
  const std::filesystem::path root(NUVIK_ASSET_FIXTURE_DIR);
  std::set<std::string> on_disk;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    // The leading "/" and the forward slashes of generic_string() give disk names the same form as
    // the table's paths, so the two sets can be compared directly.
    if (item.is_regular_file()) on_disk.insert("/" + item.path().lexically_relative(root).generic_string());
  }
  std::set<std::string> packed;
  fixture_assets().for_each([&](const nuvik::assets::AssetEntry& entry) {
    packed.insert(std::string(entry.path));
    // substr(1) drops the leading slash. With it, the right-hand side would be an absolute path
    // and operator/ would discard root.
    const auto original = nuvik::assets::testing::read_file(root / std::string(entry.path).substr(1));
    EXPECT_EQ(entry.original_size, original.size()) << entry.path;
    const auto bytes = decompress(entry.compressed, entry.original_size);
    // A failed ASSERT leaves only the lambda, so the remaining entries are still checked.
    ASSERT_TRUE(bytes.ok()) << entry.path;
    EXPECT_EQ(bytes.value(), original) << entry.path;
  });
  // Comparing whole sets catches both a file left out of the table and an entry with no file
  // behind it.
  EXPECT_EQ(packed, on_disk);
}

TEST(Decompress, RefusesDamagedStreamsAndWrongSizes) {
  // The entry is used after this temporary table is gone, which relies on entries living outside
  // the EmbeddedAssets object.
  const auto* entry = fixture_assets().find("/index.html");
  ASSERT_NE(entry, nullptr);
  const std::vector<std::uint8_t> stream(entry->compressed.begin(), entry->compressed.end());

  EXPECT_FALSE(decompress(std::span(stream).first(stream.size() / 2), entry->original_size).ok());
  // The size must match exactly: an intact stream is refused when the expected size is one byte
  // too small or one too large.
  EXPECT_FALSE(decompress(stream, entry->original_size - 1).ok());
  EXPECT_FALSE(decompress(stream, entry->original_size + 1).ok());
  const std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x12};
  const auto refused = decompress(garbage, 10);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "packed file is corrupt: expected 10 bytes");
}

TEST(ContentType, ByExtensionIgnoringCase) {
  // The last extension decides, so "/a.js.map" is JSON and not a script. "/js" has no dot and gets
  // the general binary type.
  const std::pair<const char*, const char*> cases[] = {
      {"/a.html", "text/html"},        {"/a.HTML", "text/html"},          {"/a.js", "text/javascript"},
      {"/a.mjs", "text/javascript"},   {"/a.json", "application/json"},   {"/a.js.map", "application/json"},
      {"/a.css", "text/css"},          {"/a.svg", "image/svg+xml"},       {"/a.png", "image/png"},
      {"/a.jpeg", "image/jpeg"},       {"/favicon.ico", "image/x-icon"},  {"/a.woff2", "font/woff2"},
      {"/a.woff", "font/woff"},        {"/a.wasm", "application/wasm"},   {"/a.bin", "application/octet-stream"},
      {"/noextension", "application/octet-stream"}, {"/js", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for(path), type) << path;
}

}  // namespace
