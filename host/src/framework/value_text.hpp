#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

// How error messages quote what the page sent. Header-only: the host's networking code
// decodes its records with the same wording.
namespace nuvik::framework {

// How many characters of a value an error message quotes.
inline constexpr std::size_t QUOTED_PREFIX_CHARACTERS = 64;
// How many characters of a failure's own description (an exception's text) it carries.
inline constexpr std::size_t DESCRIPTION_CHARACTERS = 256;

// `text` as an error quotes it: whole when short, else its first `most` characters
// followed by "…", cut between UTF-8 characters. A wrong value the page sent (a 10 MB
// string) never comes back whole in the error.
inline std::string quoted_prefix(std::string_view text, std::size_t most = QUOTED_PREFIX_CHARACTERS) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0U) != 0x80U;
    if (starts_character && characters++ == most) {
      return std::string(text.substr(0, i)) + "…";
    }
  }
  return std::string(text);
}

// A JSON value as the readers' errors name it: "string \"abc\"", "integer `256`", "map".
inline std::string describe_value(const nlohmann::json& value) {
  using nlohmann::json;
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case json::value_t::string:
      return "string " + json(quoted_prefix(value.get_ref<const std::string&>())).dump();
    case json::value_t::array:
      return "sequence";
    case json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

}  // namespace nuvik::framework
