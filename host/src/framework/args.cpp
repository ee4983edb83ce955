/*
 * Reads typed arguments out of a command call's JSON payload. Each reader first calls lookup() for
 * the value, then checks its type and range, and returns either the converted value or an error
 * text. Errors from lookup() already carry the full "invalid args" wording and pass through
 * unchanged, while mismatches found by a reader are wrapped by argument_error() once. No reader
 * changes the call, so arguments can be read in any order.
 */
#include "framework/args.hpp"

#include "framework/value_text.hpp"

#include <limits>

namespace nuvik::framework {
namespace {

using nlohmann::json;

// Used when the JSON type fits but the value does not, such as 256 for a u8; invalid_type() covers
// a wrong type.
std::string invalid_value(const json& value, std::string_view expected) {
  return "invalid value: " + describe_value(value) + ", expected " + std::string(expected);
}

// The argument's JSON value, or the error naming why it is not there.
Result<const json*> lookup(const CommandCall& call, std::string_view key) {
  // get_if yields null when the payload holds something other than JSON, which is reported as a
  // bytes payload.
  const auto* object = std::get_if<json>(&call.payload);
  if (object == nullptr) {
    return error(argument_error(call.name, key,
                                "command " + call.name + " expected a value for key " + std::string(key) +
                                    " but the IPC call used a bytes payload"));
  }
  if (object->is_object()) {
    const auto found = object->find(key);
    // The pointer leads into the call's own payload, so it is usable only while the call lives. A
    // key whose value is null counts as present and fails later on its type.
    if (found != object->end()) return &*found;
  }
  // A JSON payload that is not an object, such as an array, also ends here and is reported as a
  // missing key.
  return error(argument_error(call.name, key,
                              "command " + call.name + " missing required key " + std::string(key)));
}

// An integer of the JSON value within [0, max], or the reader's description.
Result<std::uint64_t> unsigned_within(const json& value, std::uint64_t max, std::string_view expected) {
  // The unsigned test has to come first: is_number_integer() is true for unsigned numbers too, and
  // reading one above the int64 range as signed would turn it negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= max) return number;
    return error(invalid_value(value, expected));
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    // The sign is tested before the cast, since -1 cast to uint64 becomes 18446744073709551615.
    if (number >= 0 && static_cast<std::uint64_t>(number) <= max) return static_cast<std::uint64_t>(number);
    return error(invalid_value(value, expected));
  }
  // Floating-point numbers land here even when whole, so 3.0 is a type error.
  return error(invalid_type(value, expected));
}

}  // namespace

std::string argument_error(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string invalid_type(const json& value, std::string_view expected) {
  return "invalid type: " + describe_value(value) + ", expected " + std::string(expected);
}

Result<std::string> read_text(const CommandCall& call, std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return Error{value.error()};
  if (!value.value()->is_string()) {
    return error(argument_error(call.name, key, invalid_type(*value.value(), "a string")));
  }
  return value.value()->get<std::string>();
}

Result<std::vector<std::uint8_t>> read_bytes(const CommandCall& call, std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return Error{value.error()};
  const json& array = *value.value();
  if (!array.is_array()) return error(argument_error(call.name, key, invalid_type(array, "a sequence")));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(array.size());
  // The first bad element rejects the whole argument: [0, 255, 256] fails at 256, and the error
  // names the key but not the position. An empty array gives an empty vector.
  for (const json& element : array) {
    auto byte = unsigned_within(element, std::numeric_limits<std::uint8_t>::max(), "u8");
    if (!byte) return error(argument_error(call.name, key, byte.error()));
    bytes.push_back(static_cast<std::uint8_t>(byte.value()));
  }
  return bytes;
}

Result<std::uint32_t> read_u32(const CommandCall& call, std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return Error{value.error()};
  auto number = unsigned_within(*value.value(), std::numeric_limits<std::uint32_t>::max(), "u32");
  if (!number) return error(argument_error(call.name, key, number.error()));
  return static_cast<std::uint32_t>(number.value());
}

Result<Channel> read_channel(const CommandCall& call, std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return Error{value.error()};
  const json& reference = *value.value();
  // The string test guards get_ref, which throws on any other JSON type.
  const auto id = reference.is_string() ? parse_channel_reference(reference.get_ref<const std::string&>())
                                        : std::nullopt;
  if (!id) {
    // A string that does not parse is an invalid value; anything else is an invalid type.
    return error(argument_error(call.name, key,
                                reference.is_string()
                                    ? invalid_value(reference, "a channel reference \"__CHANNEL__:<id>\"")
                                    : invalid_type(reference, "a channel reference \"__CHANNEL__:<id>\"")));
  }
  return Channel(call.page, *id);
}

Result<nlohmann::json> read_json(const CommandCall& call, std::string_view key) {
  auto value = lookup(call, key);
  if (!value) return Error{value.error()};
  // Returns a copy, so the result does not depend on the call's payload.
  return *value.value();
}

}  // namespace nuvik::framework
