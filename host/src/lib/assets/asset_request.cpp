#include "lib/assets/asset_request.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace nuvik::assets {
namespace {

struct KindByExtension {
  std::string_view extension;
  std::string_view content_type;
};

constexpr std::array<KindByExtension, 22> kinds{{
    {".html", "text/html"},
    {".htm", "text/html"},
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".ico", "image/x-icon"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain"},
    {".mp3", "audio/mpeg"},
}};

bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                    [](char a, char b) {
                      const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
                      return lower(a) == lower(b);
                    });
}

}  // namespace

std::string request_path(std::string_view target) {
  target = target.substr(0, target.find_first_of("?#"));
  std::string path;
  if (!target.starts_with('/')) path += '/';
  path += target;
  return path;
}

const AssetEntry* find_with_fallbacks(const EmbeddedAssets& assets, std::string_view path) {
  const std::string text(path);
  for (const std::string& candidate : {text, text + ".html", text + "/index.html", std::string("/index.html")}) {
    if (const AssetEntry* entry = assets.find(candidate)) return entry;
  }
  return nullptr;
}

std::string_view content_type_for(std::string_view path) {
  for (const auto& kind : kinds) {
    if (ends_with_ignoring_case(path, kind.extension)) return kind.content_type;
  }
  return "application/octet-stream";
}

Result<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> compressed, std::size_t original_size) {
  std::vector<std::uint8_t> bytes(original_size);
  std::size_t decoded = original_size;
  const auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &decoded, bytes.data());
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != original_size) {
    return error("packed file is corrupt: expected " + std::to_string(original_size) + " bytes");
  }
  return bytes;
}

Result<AssetResponse> resolve_request(const EmbeddedAssets& assets, std::string_view target) {
  const std::string path = request_path(target);
  const AssetEntry* entry = find_with_fallbacks(assets, path);
  if (entry == nullptr) return error("no packed file answers " + path);
  auto body = decompress(entry->compressed, entry->original_size);
  if (!body) return error(body.error() + " (" + std::string(entry->path) + ")");
  return AssetResponse{std::string(entry->path), std::string(content_type_for(entry->path)), std::move(body).value()};
}

}  // namespace nuvik::assets
