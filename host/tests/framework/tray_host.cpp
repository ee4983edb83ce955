// A stand-in notification area for the end-to-end tray tests (web/e2e/host/trayHost.ts):
// the status-notifier watcher on the session bus, with a host registered, so that a Qt
// application puts its tray icon there; and a driver that plays the user on the icon.
//
// Standard output, one JSON object a line: {"ready":true} once the watcher's name is
// owned, {"item":SERVICE} when an icon registers. Standard input, one request a line, each
// answered with one line: "tooltip" -> {"tooltip":TEXT}; "menu" -> {"menu":[{"id","label",
// "enabled"}...]}; "activate", "context", "secondary" (a left click, a right click, a
// middle click on the icon) and "click ID" (a menu item chosen) -> {"done":REQUEST} once
// the icon's application has answered, or {"error":TEXT}.
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// Fixed D-Bus names of the tray protocol. WATCHER serves both as the bus name to own and as the
// interface name in incoming calls.
const QString WATCHER = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString ITEM = QStringLiteral("org.kde.StatusNotifierItem");
const QString MENU = QStringLiteral("com.canonical.dbusmenu");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

// The flush matters because output to a pipe is buffered, and a reader waiting for the line would
// otherwise get nothing. Compact JSON has no line breaks, which keeps one object to a line.
void say(const QJsonObject& line) {
  std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).constData(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Answers raw D-Bus messages itself, so no Qt adaptor class is needed. It records the icon that
// registered, and Driver reads that record to know where to send requests.
class Watcher : public QDBusVirtualObject {
 public:
  // The bus name of the latest icon to register; empty until then. A later registration overwrites
  // it.
  QString item;

  // The types declared here must agree with what property() returns: as for the list, b for the
  // flag and i for the version.
  QString introspect(const QString&) const override {
    return QStringLiteral(
        "<interface name=\"org.kde.StatusNotifierWatcher\">"
        "<method name=\"RegisterStatusNotifierItem\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
        "<method name=\"RegisterStatusNotifierHost\"><arg name=\"service\" type=\"s\" direction=\"in\"/></method>"
        "<property name=\"RegisteredStatusNotifierItems\" type=\"as\" access=\"read\"/>"
        "<property name=\"IsStatusNotifierHostRegistered\" type=\"b\" access=\"read\"/>"
        "<property name=\"ProtocolVersion\" type=\"i\" access=\"read\"/>"
        "</interface>");
  }

  // True means that a reply has been sent. False leaves Qt to answer the caller with an error.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    if (message.interface() == PROPERTIES && message.member() == QLatin1String("Get") && args.size() == 2) {
      // Get is declared to return a variant, so the value is wrapped in QDBusVariant; a bare value
      // would go out with the wrong signature.
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(property(args[1].toString())))));
      return true;
    }
    if (message.interface() == WATCHER && message.member() == QLatin1String("RegisterStatusNotifierItem")) {
      // A path instead of a service name means the sender's own connection.
      const QString named = args.value(0).toString();
      // For a path, message.service() is the sender's unique connection name, which can be called
      // just like a service name.
      item = named.startsWith(QLatin1Char('/')) ? message.service() : named;
      connection.send(message.createReply());
      say({{QStringLiteral("item"), item}});
      return true;
    }
    if (message.interface() == WATCHER && message.member() == QLatin1String("RegisterStatusNotifierHost")) {
      // The request is only acknowledged, since property() reports a host as registered from the
      // start.
      connection.send(message.createReply());
      return true;
    }
    return false;
  }

 private:
  [[nodiscard]] QVariant property(const QString& name) const {
    // An application may look at this before it shows an icon, so it is true without waiting for a
    // host.
    if (name == QLatin1String("IsStatusNotifierHostRegistered")) return true;
    if (name == QLatin1String("ProtocolVersion")) return 0;
    // Other names end up here too. With no icon the result is an empty list, which keeps its type
    // on the bus.
    return item.isEmpty() ? QStringList() : QStringList{item};
  }
};

// A reply to Get holds a variant around the real value. This takes off one such layer and passes
// anything else through.
QVariant unwrap(const QVariant& value) {
  return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

// One entry of a dbusmenu layout, (ia{sv}av), with its children appended after it.
void read_layout(const QDBusArgument& argument, QJsonArray& items, bool top) {
  int id = 0;
  QVariantMap properties;
  // Reading moves a cursor through the argument, so the calls must follow the signature exactly:
  // the number, the property map, then the array of children.
  argument.beginStructure();
  argument >> id >> properties;
  argument.beginArray();
  while (!argument.atEnd()) {
    QDBusVariant child;
    argument >> child;
    // Each child comes wrapped in a variant that holds another structure of the same shape, hence
    // the recursion with the same list.
    read_layout(child.variant().value<QDBusArgument>(), items, false);
  }
  argument.endArray();
  argument.endStructure();
  // The root only holds the menu together and is no entry of its own. It is left out after its
  // structure has been read to the end.
  if (top) return;
  // This runs after the recursion, so entries of a submenu stand before the entry that opens it. A
  // property that is absent has its default: no label gives an empty text, and no enabled gives
  // true.
  items.append(QJsonObject{{QStringLiteral("id"), id},
                           {QStringLiteral("label"), properties.value(QStringLiteral("label")).toString()},
                           {QStringLiteral("enabled"), properties.value(QStringLiteral("enabled"), true).toBool()}});
}

// The tooltip is an icon name, an array of pictures, a title and a text. The pictures are read and
// thrown away because the title can only be reached by going past them.
QString read_tooltip_title(const QDBusArgument& argument) {
  QString icon;
  QString title;
  QString text;
  argument.beginStructure();
  argument >> icon;
  argument.beginArray();
  while (!argument.atEnd()) {
    int width = 0;
    int height = 0;
    QByteArray pixels;
    argument.beginStructure();
    argument >> width >> height >> pixels;
    argument.endStructure();
  }
  argument.endArray();
  argument >> title >> text;
  argument.endStructure();
  return title;
}

// Sends a request for a line of standard input and answers it once its reply is in.
class Driver {
 public:
  // The watcher is kept by reference, so it must outlive the driver, and an icon that registers
  // later is seen without further notice.
  Driver(QDBusConnection bus, const Watcher& watcher) : bus_(std::move(bus)), watcher_(watcher) {}

  void handle(const QString& line) {
    // On a blank line the list is empty; value(0) then gives an empty text, which ends as an
    // unknown request.
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString request = words.value(0);
    if (request == QLatin1String("tooltip")) {
      send(request, call(QStringLiteral("/StatusNotifierItem"), PROPERTIES, QStringLiteral("Get"), {ITEM, QStringLiteral("ToolTip")}),
           [](const QDBusMessage& reply) {
             const auto tooltip = unwrap(reply.arguments().value(0)).value<QDBusArgument>();
             return QJsonObject{{QStringLiteral("tooltip"), read_tooltip_title(tooltip)}};
           });
    } else if (request == QLatin1String("menu")) {
      // Asks for the layout from the root, item 0, to full depth, -1, with all properties, which
      // is what the empty list means.
      send(request, call(QStringLiteral("/MenuBar"), MENU, QStringLiteral("GetLayout"), {0, -1, QStringList()}),
           [](const QDBusMessage& reply) {
             QJsonArray items;
             // The first value of the reply is the layout's revision; the layout itself comes
             // second.
             read_layout(reply.arguments().value(1).value<QDBusArgument>(), items, true);
             return QJsonObject{{QStringLiteral("menu"), items}};
           });
    } else if (request == QLatin1String("activate") || request == QLatin1String("context") ||
               request == QLatin1String("secondary")) {
      const QString member = request == QLatin1String("activate")  ? QStringLiteral("Activate")
                             : request == QLatin1String("context") ? QStringLiteral("ContextMenu")
                                                                   : QStringLiteral("SecondaryActivate");
      // The two zeros are the screen position that these methods take.
      send(request, call(QStringLiteral("/StatusNotifierItem"), ITEM, member, {0, 0}), done(request));
    } else if (request == QLatin1String("click") && words.size() == 2) {
      // The number types matter: the id is signed and the final timestamp unsigned, hence 0U. An
      // id that is not a number becomes 0. A click without exactly one id falls through to the
      // error below.
      send(request,
           call(QStringLiteral("/MenuBar"), MENU, QStringLiteral("Event"),
                {words[1].toInt(), QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(0)), 0U}),
           done(request));
    } else {
      say({{QStringLiteral("error"), QStringLiteral("unknown request: ") + line}});
    }
  }

 private:
  // The request is captured by value because the answer is made after handle() has returned.
  static std::function<QJsonObject(const QDBusMessage&)> done(const QString& request) {
    return [request](const QDBusMessage&) { return QJsonObject{{QStringLiteral("done"), request}}; };
  }

  [[nodiscard]] QDBusMessage call(const QString& path, const QString& interface, const QString& member,
                                  const QList<QVariant>& args) const {
    // The destination is read when the request is made. It may be empty at this point; send()
    // checks for that before anything goes out.
    QDBusMessage message = QDBusMessage::createMethodCall(watcher_.item, path, interface, member);
    message.setArguments(args);
    return message;
  }

  void send(const QString& request, const QDBusMessage& message,
            std::function<QJsonObject(const QDBusMessage&)> answer) {
    if (watcher_.item.isEmpty()) {
      say({{QStringLiteral("error"), QStringLiteral("no icon has registered")}});
      return;
    }
    // The call does not block, so this thread can still serve the icon's own calls to the watcher
    // meanwhile. Answers are printed as replies arrive.
    auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(message));
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, pending,
                     [request, answer = std::move(answer)](QDBusPendingCallWatcher* finished) {
                       const QDBusMessage reply = finished->reply();
                       // An error reply has none of the values that answer() would read, so it is
                       // reported without calling it.
                       if (reply.type() == QDBusMessage::ErrorMessage) {
                         say({{QStringLiteral("error"), request + QStringLiteral(": ") + reply.errorMessage()}});
                       } else {
                         say(answer(reply));
                       }
                       // The object has no parent and is still sending its signal here, so its
                       // deletion is left to the event loop.
                       finished->deleteLater();
                     });
  }

  QDBusConnection bus_;
  const Watcher& watcher_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QDBusConnection bus = QDBusConnection::sessionBus();
  Watcher watcher;
  // The object goes up before the name: an application may register its icon as soon as the name
  // appears, and must find the object there.
  if (!bus.isConnected() || !bus.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher) ||
      !bus.registerService(WATCHER)) {
    std::cerr << "tray host: cannot own " << WATCHER.toStdString() << " on the session bus" << std::endl;
    return 1;
  }
  Driver driver(bus, watcher);
  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &application, [&] {
    std::string line;
    do {
      // The end of input stops the program. getline waits on the main thread, so a request has to
      // end with a line break before bus messages are served again.
      if (!std::getline(std::cin, line)) {
        QCoreApplication::quit();
        return;
      }
      driver.handle(QString::fromStdString(line));
    } while (std::cin.rdbuf()->in_avail() > 0);
  });
  // The name is owned and the input connected by now. Requests sent early wait in the pipe until
  // exec() runs the loop.
  say({{QStringLiteral("ready"), true}});
  return QCoreApplication::exec();
}
