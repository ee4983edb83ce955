/*
 * Filters the query of a mailto: address field by field, comparing a normalised copy of each name
 * while copying the kept fields through in their original spelling. An address with another scheme
 * or without a "?" comes back unchanged.
 */
#include "framework/mail_address.hpp"

#include <vector>

namespace nuvik::framework {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_mailto(std::string_view address) {
  constexpr std::string_view SCHEME = "mailto:";
  if (address.size() < SCHEME.size()) return false;
  for (std::size_t i = 0; i < SCHEME.size(); ++i) {
    if (lower(address[i]) != SCHEME[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text, so a cut-off "%4" at the end stays literal. "%61"
    // gives 6 * 16 + 1 = 97, an "a".
    const int high = i + 2 < text.size() && text[i] == '%' ? hex_value(text[i + 1]) : -1;
    const int low = high >= 0 ? hex_value(text[i + 2]) : -1;
    if (low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      decoded += text[i] == '+' ? ' ' : text[i];
    }
  }
  return decoded;
}

// The field's name as a mail program compares it: decoded (again, while that changes it),
// spaces around it gone, in lower case.
std::string field_name(std::string_view field) {
  std::string name(field.substr(0, field.find('=')));
  // Undoes nested encoding: "%2561ttach" becomes "%61ttach", then "attach". The loop ends because
  // a pass that changes the name either shortens it or leaves fewer "+" signs.
  for (std::string decoded = percent_decoded(name); decoded != name; decoded = percent_decoded(name)) {
    name = std::move(decoded);
  }
  const auto first = name.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  name = name.substr(first, name.find_last_not_of(" \t\r\n\f\v") - first + 1);
  for (char& c : name) c = lower(c);
  return name;
}

}  // namespace

std::string without_mail_attachments(std::string_view address) {
  const auto question = address.find('?');
  if (!is_mailto(address) || question == std::string_view::npos) return std::string(address);
  std::string kept(address.substr(0, question));
  std::string_view fields = address.substr(question + 1);
  bool first = true;
  while (true) {
    const auto amp = fields.find('&');
    const std::string_view field = fields.substr(0, amp);
    const std::string name = field_name(field);
    if (name != "attach" && name != "attachment") {
      // The separator depends on what was kept, not on position: "mailto:a?attach=x&subject=y"
      // becomes "mailto:a?subject=y", and with no field kept the "?" goes too.
      kept += first ? '?' : '&';
      kept += field;
      first = false;
    }
    if (amp == std::string_view::npos) break;
    fields.remove_prefix(amp + 1);
  }
  return kept;
}

}  // namespace nuvik::framework
