/*
 * Reads a JSON test file as text, replaces the escapes of lone surrogates and only then parses it.
 * The order matters because nlohmann's parser throws on an unpaired surrogate escape. The
 * replacement walks the raw JSON text and copies everything else unchanged.
 */
#include "url_test_data.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace nuvik::net::testing {
namespace {

bool is_high_surrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The UTF-16 unit of the "\uXXXX" escape at text[at], if there is one.
std::optional<unsigned> escape_at(const std::string& text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  return static_cast<unsigned>(std::stoul(text.substr(at + 2, 4), nullptr, 16));
}

std::string replace_lone_surrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    const std::optional<unsigned> unit = escape_at(text, i);
    if (!unit) {
      out += text.substr(i, 2);  // some other escape, "\\" included
      ++i;
      continue;
    }
    const std::optional<unsigned> next = escape_at(text, i + 6);
    if (is_high_surrogate(*unit) && next && is_low_surrogate(*next)) {
      out += text.substr(i, 12);
      // A pair is 12 characters long; the loop's own ++i adds the last step, here and below.
      i += 11;
    } else if (is_high_surrogate(*unit) || is_low_surrogate(*unit)) {
      out += "\\uFFFD";
      i += 5;
    } else {
      out += text.substr(i, 6);
      i += 5;
    }
  }
  return out;
}

}  // namespace

nlohmann::json load_test_data(const std::string& file_name) {
  const std::string path = std::string(NUVIK_TESTDATA_DIR) + "/" + file_name;
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::stringstream text;
  text << file.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

}  // namespace nuvik::net::testing
