/*
 * Answers the page's save command with a file dialog that leaves the event loop running. The
 * options give a title, filters and a suggested name, and the name and extensions decide the
 * starting folder. The handler returns while the dialog is still open; the resolver lives on in
 * the dialog's signal handlers, which answer once the user has decided. An accepted path also goes
 * into the SaveDialogPaths object that the plugin was given.
 */
#include "framework/plugins.hpp"
#include "framework/qt/dialog_folders.hpp"
#include "framework/qt/runtime.hpp"
#include "framework/qt/webview_window.hpp"

#include <QDir>
#include <QFileDialog>

#include <memory>
#include <string>
#include <vector>

namespace nuvik::framework::plugins {
namespace {

// "Images (*.png *.jpg)" for each filter {name, extensions}.
QStringList name_filters(const nlohmann::json& filters) {
  QStringList result;
  if (!filters.is_array()) return result;
  for (const auto& filter : filters) {
    // A filter without an extensions array is skipped, here and in filter_extensions, so both work
    // from the same filters.
    if (!filter.is_object() || !filter.contains("extensions") || !filter["extensions"].is_array()) continue;
    QStringList patterns;
    for (const auto& extension : filter["extensions"]) {
      if (extension.is_string()) patterns << QStringLiteral("*.") + QString::fromStdString(extension.get<std::string>());
    }
    const QString name = filter.contains("name") && filter["name"].is_string()
                             ? QString::fromStdString(filter["name"].get<std::string>())
                             : QString();
    result << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
  }
  return result;
}

// Flattens the extensions of the filters into one list for save_folder_for: filters with png, jpg
// and with pdf give png, jpg, pdf.
std::vector<std::string> filter_extensions(const nlohmann::json& filters) {
  std::vector<std::string> result;
  if (!filters.is_array()) return result;
  for (const auto& filter : filters) {
    if (!filter.is_object() || !filter.contains("extensions") || !filter["extensions"].is_array()) continue;
    for (const auto& extension : filter["extensions"]) {
      if (extension.is_string()) result.push_back(extension.get<std::string>());
    }
  }
  return result;
}

// Opens the save dialog over the calling window; answers the chosen path, which from then
// on may be written (`chosen`), or null when the user cancels.
void save(PluginCall& call, const std::shared_ptr<SaveDialogPaths>& chosen) {
  // The options may come under an "options" member or be the arguments themselves.
  const nlohmann::json options = call.args.is_object() && call.args.contains("options") ? call.args["options"] : call.args;
  auto text = [&](const char* key) {
    return options.is_object() && options.contains(key) && options[key].is_string()
               ? QString::fromStdString(options[key].get<std::string>())
               : QString();
  };
  // The page suggests a name only; the folder is the user's to pick, starting from the
  // user's pictures or downloads folder.
  const bool suggests = options.is_object() && options.contains("defaultPath") && options["defaultPath"].is_string();
  const std::string name = suggests ? suggested_file_name(options["defaultPath"].get<std::string>()) : std::string();
  const nlohmann::json filter_list =
      options.is_object() && options.contains("filters") ? options["filters"] : nlohmann::json();
  const QDir folder(detail::save_dialog_folder(save_folder_for(name, filter_extensions(filter_list))));
  // Without a window of that label the parent is null and the dialog opens as a window of its own.
  QWidget* parent = detail::Runtime::of(call.app).find_window(call.window.label());
  // With a name the dialog gets a full path, such as /home/u/Pictures/a.png, and opens in the
  // folder with the name filled in; without one it gets just the folder.
  const QString proposed = name.empty() ? folder.path() : folder.filePath(QString::fromStdString(name));
  auto* dialog = new QFileDialog(parent, text("title"), proposed);
  // Nothing here keeps the pointer after save returns, so the dialog frees itself when it closes.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  const QStringList filters = name_filters(filter_list);
  if (!filters.isEmpty()) dialog->setNameFilters(filters);
  // Accepting and cancelling are separate signals that answer the same call, so their handlers
  // share one resolver.
  auto resolver = std::make_shared<Resolver>(std::move(call.resolver));
  QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [resolver, chosen](const QString& path) {
    // The path is listed before the page hears of it, so a write sent right after the answer
    // already finds it.
    chosen->add(path.toStdString());
    resolver->resolve(path.toStdString());
  });
  QObject::connect(dialog, &QFileDialog::rejected, dialog, [resolver] { resolver->resolve(nullptr); });
  // Unlike exec, open returns at once, and the signals arrive later through the main loop. They
  // are connected by then.
  dialog->open();
}

}  // namespace

Plugin dialog(std::shared_ptr<SaveDialogPaths> chosen) {
  Plugin plugin;
  plugin.name = "dialog";
  plugin.handle = [chosen = std::move(chosen)](PluginCall& call) {
    // False makes dispatch_plugin reject the command as not supported.
    if (call.command != "save") return false;
    save(call, chosen);
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
