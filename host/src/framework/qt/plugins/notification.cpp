/*
 * Carries notifications from pages to the desktop's notification service over the session bus.
 * Notify commands go through one NotificationCenter, which uses send_to_freedesktop to send.
 * Sending has two outcomes: the returned Result tells only whether the message could be handed to
 * the bus, and the server's id follows later through the shown callback. Permission questions are
 * answered at once, without the bus.
 */
#include "framework/notification_center.hpp"
#include "framework/plugins.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <memory>

namespace nuvik::framework::plugins {
namespace {

constexpr int DEFAULT_TIMEOUT = -1;  // the notification server's own

// Sends one notification to the freedesktop service; its answer (the notification's id)
// arrives on the main thread's event loop.
Result<Unit> send_to_freedesktop(const DesktopNotification& notification,
                                 std::function<void(std::optional<std::uint32_t>)> shown) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  // On this path shown is not called; the returned error is the only report.
  if (!bus.isConnected()) return error("no session bus for notifications");
  QDBusMessage message =
      QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                     QStringLiteral("/org/freedesktop/Notifications"),
                                     QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  // The service reads the arguments by position and type, hence the cast to uint and the typed
  // empty values for the icon, actions and hints.
  message << QString::fromStdString(notification.application) << static_cast<uint>(notification.replaces_id)
          << QString() << QString::fromStdString(notification.summary) << QString::fromStdString(notification.body)
          << QStringList() << QVariantMap() << DEFAULT_TIMEOUT;
  // The call is asynchronous, so a slow notification server does not hold up the calling thread.
  // The watcher has no parent and is freed in its own handler.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [shown = std::move(shown)](QDBusPendingCallWatcher* finished) {
                     const QDBusPendingReply<uint> reply = *finished;
                     // An error reply becomes nullopt, so shown also runs when the server refuses.
                     shown(reply.isValid() ? std::optional<std::uint32_t>(reply.value()) : std::nullopt);
                     // The watcher is still emitting this signal, so it must not be deleted on the
                     // spot.
                     finished->deleteLater();
                   });
  return Unit{};
}

}  // namespace

Plugin notification() {
  Plugin plugin;
  plugin.name = "notification";
  auto center = std::make_shared<NotificationCenter>(send_to_freedesktop);
  plugin.handle = [center](PluginCall& call) {
    const std::string& command = call.command;
    // The freedesktop service has no permission of its own: notifications are allowed.
    if (command == "is_permission_granted") {
      call.resolver.resolve(true);
    } else if (command == "request_permission" || command == "permission_state") {
      // These commands answer with the name of the state, whereas is_permission_granted answers
      // with a boolean.
      call.resolver.resolve("granted");
    } else if (command == "notify" || command == "show") {
      call.resolver.answer(center->notify(call.args, call.app.package().name));
    } else {
      return false;
    }
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
