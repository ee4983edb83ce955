#include "framework/plugins.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>

namespace nuvik::framework::plugins {
namespace {

constexpr int DEFAULT_TIMEOUT = -1;  // the notification server's own

std::string text_member(const nlohmann::json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_string() ? object[key].get<std::string>()
                                                                               : std::string();
}

// Shows one notification through the freedesktop service; fire and forget.
Result<Unit> notify(const App& app, const nlohmann::json& args) {
  const nlohmann::json options = args.is_object() && args.contains("options") ? args["options"] : args;
  const std::string title = text_member(options, "title");
  if (title.empty()) return error("a notification needs a title");
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return error("no session bus for notifications");
  QDBusMessage message =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                     QStringLiteral("/org/freedesktop/Notifications"),
                                     QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  message << QString::fromStdString(app.package().name) << 0U << QString() << QString::fromStdString(title)
          << QString::fromStdString(text_member(options, "body")) << QStringList() << QVariantMap()
          << DEFAULT_TIMEOUT;
  bus.asyncCall(message);
  return Unit{};
}

}  // namespace

Plugin notification() {
  Plugin plugin;
  plugin.name = "notification";
  plugin.handle = [](PluginCall& call) {
    const std::string& command = call.command;
    // The freedesktop service has no permission of its own: notifications are allowed.
    if (command == "is_permission_granted") {
      call.resolver.resolve(true);
    } else if (command == "request_permission" || command == "permission_state") {
      call.resolver.resolve("granted");
    } else if (command == "notify" || command == "show") {
      call.resolver.answer(notify(call.app, call.args));
    } else {
      return false;
    }
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
