/*
 * Builds the options of SelectSources and writes option lists into a D-Bus message as an a{sv}
 * dictionary. select_sources_options picks the entries by what the portal offers; append_options
 * turns each entry into a dict entry whose variant type follows from the alternative the value
 * holds.
 */
#include "screen_capture/screencast_options.hpp"

namespace nuvik::portal {

namespace {

int append_value(sd_bus_message* message, const Option& option) {
  if (const auto* number = std::get_if<std::uint32_t>(&option.value)) {
    return sd_bus_message_append(message, "v", "u", *number);
  }
  // sd-bus reads a boolean from its variable arguments as an int, so the flag is widened
  // explicitly.
  if (const auto* flag = std::get_if<bool>(&option.value)) return sd_bus_message_append(message, "v", "b", int{*flag});
  return sd_bus_message_append(message, "v", "s", std::get<std::string>(option.value).c_str());
}

}  // namespace

int append_options(sd_bus_message* message, const Options& options) {
  // The first negative result stays in `step`: all later calls are skipped and the caller gets
  // that error.
  int step = sd_bus_message_open_container(message, 'a', "{sv}");
  for (const Option& option : options) {
    if (step >= 0) step = sd_bus_message_open_container(message, 'e', "sv");
    if (step >= 0) step = sd_bus_message_append(message, "s", option.key.c_str());
    if (step >= 0) step = append_value(message, option);
    if (step >= 0) step = sd_bus_message_close_container(message);
  }
  if (step >= 0) step = sd_bus_message_close_container(message);
  return step;
}

std::uint32_t source_type_of(TargetKind kind) { return kind == TargetKind::display ? kMonitorSource : kWindowSource; }

Options select_sources_options(const ScreenCastOffer& offer, TargetKind kind,
                               const std::optional<std::string>& restore_token) {
  Options options{{"types", source_type_of(kind)}, {"multiple", false}};
  // The modes are bit flags: an offer of 3 picks embedded, 1 picks hidden, and 0 leaves the key
  // out, so the portal uses its own default.
  if ((offer.cursor_modes & kEmbeddedCursor) != 0) {
    options.push_back({"cursor_mode", kEmbeddedCursor});
  } else if ((offer.cursor_modes & kHiddenCursor) != 0) {
    options.push_back({"cursor_mode", kHiddenCursor});
  }
  if (offer.version >= kRestoreTokenVersion) {
    options.push_back({"persist_mode", kPersistUntilRevoked});
    if (restore_token) options.push_back({"restore_token", *restore_token});
  }
  return options;
}

}  // namespace nuvik::portal
