#pragma once

#include "framework/result.hpp"
#include "lib/assets/embedded_assets.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nuvik::assets {

// A file ready to answer a request of the web view.
struct AssetResponse {
  std::string path;          // the packed path that answered, e.g. "/index.html"
  std::string content_type;  // e.g. "text/javascript"
  std::vector<std::uint8_t> body;
};

// The path part of a request target: query and fragment removed, a leading "/" ensured
// ("index.html?overlay=share" -> "/index.html").
std::string request_path(std::string_view target);

// The entry answering `path`: the path itself, else path + ".html", path + "/index.html",
// and finally "/index.html". Null only when even "/index.html" is missing.
const AssetEntry* find_with_fallbacks(const EmbeddedAssets& assets, std::string_view path);

// The MIME type of a file by its extension; unknown kinds are "application/octet-stream".
std::string_view content_type_for(std::string_view path);

// Unpacks a Brotli stream that must yield exactly `original_size` bytes.
Result<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> compressed,
                                            std::size_t original_size);

// Answers one request target (a path, optionally with query and fragment).
Result<AssetResponse> resolve_request(const EmbeddedAssets& assets, std::string_view target);

}  // namespace nuvik::assets
