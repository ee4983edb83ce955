/*
 * Builds a system tray icon with its context menu and routes clicks on either to the callbacks the
 * caller supplied. The tray's presence and the image are checked first, so a failed call returns
 * an error before any icon or menu exists. The handlers hold copies of the callbacks and the app
 * handle, since they run from the event loop after the call has returned. In the end trays_ owns
 * the icon, and the menu is deleted after it.
 */
#include "framework/qt/runtime.hpp"
#include "framework/qt/webview_window.hpp"

#include <QMenu>
#include <QSystemTrayIcon>

namespace nuvik::framework::detail {

Result<Unit> Runtime::add_tray_icon(TrayIcon tray_icon) {
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return error("no system tray is available on this desktop");
  const QImage image = to_qimage(tray_icon.icon);
  if (image.isNull()) return error("the tray icon image is empty or malformed");

  auto tray = std::make_unique<QSystemTrayIcon>(QIcon(QPixmap::fromImage(image)));
  tray->setObjectName(QString::fromStdString(tray_icon.id));
  tray->setToolTip(QString::fromStdString(tray_icon.tooltip));
  // The menu lives as long as the icon; QSystemTrayIcon does not own its menu.
  auto* menu = new QMenu();
  QObject::connect(tray.get(), &QObject::destroyed, menu, &QObject::deleteLater);
  const App handle = app();
  for (const MenuItem& item : tray_icon.menu) {
    QAction* action = menu->addAction(QString::fromStdString(item.label));
    action->setEnabled(item.enabled);
    QObject::connect(action, &QAction::triggered, menu, [handle, id = item.id, on_menu = tray_icon.on_menu_event] {
      // Captures are const in a lambda that is not mutable, so the callback gets a local copy of
      // the handle.
      App target = handle;
      if (on_menu) on_menu(target, id);
    });
  }
  tray->setContextMenu(menu);
  QObject::connect(tray.get(), &QSystemTrayIcon::activated, tray.get(),
                   [handle, menu, left_menu = tray_icon.menu_on_left_click, on_icon = tray_icon.on_icon_event](
                       QSystemTrayIcon::ActivationReason reason) {
                     App target = handle;
                     TrayIconEvent event;
                     // Trigger keeps the event's default kind and button, and on_icon still hears
                     // of it after the menu pops up; a reason outside these four returns before
                     // on_icon.
                     switch (reason) {
                       case QSystemTrayIcon::Trigger:
                         if (left_menu) menu->popup(QCursor::pos());
                         break;
                       case QSystemTrayIcon::DoubleClick:
                         event.kind = TrayIconEvent::Kind::DoubleClick;
                         break;
                       case QSystemTrayIcon::MiddleClick:
                         event.button = MouseButton::Middle;
                         break;
                       case QSystemTrayIcon::Context:
                         event.button = MouseButton::Right;
                         break;
                       default:
                         return;
                     }
                     if (on_icon) on_icon(target, event);
                   });
  tray->show();
  trays_.push_back(std::move(tray));
  return Unit{};
}

}  // namespace nuvik::framework::detail
