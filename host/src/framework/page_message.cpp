/*
 * Reads one JSON text posted by a page into a PageMessage. MessageReader receives the parser's
 * events, passes them to the library's own tree builder and picks out the document token and call
 * id as they go by. read_page_message copies these two into the result before it looks at whether
 * parsing succeeded, so an unreadable message can still be matched to its call. Only a complete
 * top-level object goes on to call_of, which moves the command and its arguments out of the tree.
 */
#include "framework/page_message.hpp"

#include "framework/value_text.hpp"

#include <utility>

namespace nuvik::framework {
namespace {

using nlohmann::json;

const std::string CANNOT_READ = "the call could not be read: ";

// Builds the message's value as the parser reads it, refusing to go deeper than
// MAX_MESSAGE_DEPTH, and notes the document token and call id of the message object on
// the way, so they are known even when a later part fails.
class MessageReader {
 public:
  // With false the builder does not throw; failures come back through parse_error and the
  // callbacks' return values.
  explicit MessageReader(json& root) : builder_(root, false) {}

  bool null() { return scalar([&] { return builder_.null(); }); }
  bool boolean(bool value) { return scalar([&] { return builder_.boolean(value); }); }
  bool number_integer(json::number_integer_t value) {
    return scalar([&] { return builder_.number_integer(value); });
  }
  bool number_unsigned(json::number_unsigned_t value) {
    // Checked before scalar() clears the key. Only an unsigned integer counts: a negative,
    // fractional or quoted id leaves `id` empty.
    if (in_envelope("id")) id = value;
    return scalar([&] { return builder_.number_unsigned(value); });
  }
  bool number_float(json::number_float_t value, const json::string_t& text) {
    return scalar([&] { return builder_.number_float(value, text); });
  }
  bool string(json::string_t& value) {
    if (in_envelope("doc")) doc = value;
    return scalar([&] { return builder_.string(value); });
  }
  bool binary(json::binary_t& value) { return scalar([&] { return builder_.binary(value); }); }
  bool start_object(std::size_t size) { return enter() && builder_.start_object(size); }
  bool end_object() {
    // The matching start was counted in enter(), so depth_ is at least 1 here.
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && builder_.start_array(size); }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }
  bool key(json::string_t& name) {
    // Only keys of the outermost object are kept; an "id" inside "args" is read at depth 2 and
    // cannot pass for the call's id.
    if (depth_ == 1) key_ = name;
    return builder_.key(name);
  }
  bool parse_error(std::size_t /*position*/, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& failure) {
    // "[json.exception.parse_error.101] parse error at …: …; last read: '<token>'": the
    // token may be a whole long string, so only the description is kept.
    std::string_view text = failure.what();
    if (const auto start = text.find("] "); start != std::string_view::npos) text.remove_prefix(start + 2);
    text = text.substr(0, text.find("; last read"));
    reason = quoted_prefix(text, DESCRIPTION_CHARACTERS);
    return false;
  }

  std::optional<std::string> doc;
  std::optional<std::uint64_t> id;
  std::string reason;

 private:
  bool in_envelope(std::string_view name) const { return depth_ == 1 && key_ == name; }

  // A key belongs to the one value that follows it, so each value clears it before it is built.
  template <class Add>
  bool scalar(Add&& add) {
    key_.clear();
    return add();
  }

  bool enter() {
    key_.clear();
    // With a limit of 128, the 128th nested object or array is still entered and the 129th is
    // refused. Returning false stops the parser without a parse_error call, so the reason is set
    // here.
    if (depth_ == MAX_MESSAGE_DEPTH) {
      reason = "it nests deeper than " + std::to_string(MAX_MESSAGE_DEPTH) + " levels";
      return false;
    }
    ++depth_;
    return true;
  }

  nlohmann::detail::json_sax_dom_parser<json> builder_;
  std::size_t depth_ = 0;
  std::string key_;
};

// Takes the call apart by moving, so `message` must not be used for its content afterwards.
// Missing "args" leave the empty object of PageCall in place, while an explicit null replaces it;
// "bytes" of another type than string is ignored.
Result<PageCall> call_of(json& message) {
  const auto cmd = message.find("cmd");
  if (cmd == message.end() || !cmd->is_string()) return error(CANNOT_READ + "it names no command");
  PageCall call;
  call.cmd = std::move(cmd->get_ref<std::string&>());
  if (const auto args = message.find("args"); args != message.end()) call.args = std::move(*args);
  if (const auto bytes = message.find("bytes"); bytes != message.end() && bytes->is_string()) {
    call.bytes_base64 = std::move(bytes->get_ref<std::string&>());
  }
  return call;
}

}  // namespace

PageMessage read_page_message(std::string_view text) {
  json message;
  MessageReader reader(message);
  // Text left over after the first value also makes this false.
  const bool read = json::sax_parse(text, &reader);
  PageMessage result;
  result.doc = std::move(reader.doc);
  result.id = reader.id;
  if (!read) {
    result.call = error(CANNOT_READ + reader.reason);
  } else if (!message.is_object()) {
    result.call = error(CANNOT_READ + "it is not an object");
  } else {
    result.call = call_of(message);
  }
  return result;
}

}  // namespace nuvik::framework
