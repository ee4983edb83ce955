/*
 * Hands links and folders to the desktop's applications and supplies a script for the start of
 * each document. A url is opened only when the context's opener_allows accepts it; revealing an
 * item checks that it exists and opens the folder around it. Both return a Result, which the
 * handler passes to the page as its answer.
 */
#include "framework/mail_address.hpp"
#include "framework/plugins.hpp"
#include "framework/qt/runtime.hpp"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace nuvik::framework::plugins {
namespace {

std::string link_interception_script() {
  QFile file(QStringLiteral(":/nuvik/scripts/link_interception.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

Result<nlohmann::json> open_url(const PluginCall& call) {
  if (!call.args.is_object() || !call.args.contains("url") || !call.args["url"].is_string()) {
    return error("open_url needs a url");
  }
  // In strict mode a malformed url becomes invalid and is refused below, instead of being repaired
  // into something else.
  QUrl url(QString::fromStdString(call.args["url"].get<std::string>()), QUrl::StrictMode);
  if (url.scheme() == QStringLiteral("mailto")) {
    // The mail link is rebuilt before the check, so opener_allows judges the same url that is
    // opened.
    url = QUrl(QString::fromStdString(without_mail_attachments(url.toString(QUrl::FullyEncoded).toStdString())),
               QUrl::StrictMode);
  }
  // The check sees the encoded form of the parsed url, not the text the page sent.
  const std::string serialised = url.toString(QUrl::FullyEncoded).toStdString();
  const auto& allows = detail::Runtime::context_of(call.app).opener_allows;
  // Without an opener_allows function every url is refused.
  if (!url.isValid() || !allows || !allows(serialised)) return error("Not allowed to open url " + call.args["url"].get<std::string>());
  if (!QDesktopServices::openUrl(url)) return error("no application could open " + serialised);
  return nlohmann::json(nullptr);
}

Result<nlohmann::json> reveal_item_in_dir(const PluginCall& call) {
  if (!call.args.is_object() || !call.args.contains("path") || !call.args["path"].is_string()) {
    return error("reveal_item_in_dir needs a path");
  }
  const QFileInfo item(QString::fromStdString(call.args["path"].get<std::string>()));
  if (!item.exists()) return error("no such file or folder: " + item.filePath().toStdString());
  // absolutePath is the containing folder: /a/b.txt opens /a, and a folder given as /a/b opens /a
  // as well.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(item.absolutePath()))) {
    return error("no application could open " + item.absolutePath().toStdString());
  }
  return nlohmann::json(nullptr);
}

}  // namespace

Plugin opener() {
  Plugin plugin;
  plugin.name = "opener";
  plugin.document_start_script = [script = link_interception_script()](const App&, const std::string&) {
    return script;
  };
  plugin.handle = [](PluginCall& call) {
    if (call.command == "open_url") {
      call.resolver.answer(open_url(call));
    } else if (call.command == "reveal_item_in_dir") {
      call.resolver.answer(reveal_item_in_dir(call));
    } else {
      // dispatch_plugin turns this into a rejection.
      return false;
    }
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
