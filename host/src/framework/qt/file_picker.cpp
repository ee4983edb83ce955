/*
 * Runs the toolkit's file dialogs for the web engine's chooser requests. The page's accept list
 * becomes glob patterns and then one filter line, the mode selects the dialog, and the result is a
 * list of paths that stays empty on cancel. The caller's last_folder is read for the starting
 * folder and written back after a pick, so the next call continues from there.
 */
#include "framework/qt/file_picker.hpp"

#include "framework/qt/dialog_folders.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>

namespace nuvik::framework::detail {
namespace {

// The name patterns of the page's accept list: ".zip", "image/png" and "image/*" entries.
QStringList accepted_patterns(const QStringList& accepted_types) {
  const QMimeDatabase mime_types;
  QStringList patterns;
  for (const QString& type : accepted_types) {
    if (type.startsWith(QLatin1Char('.'))) {
      patterns << QStringLiteral("*") + type;
    } else if (type.endsWith(QLatin1String("/*"))) {
      const QString prefix = type.chopped(1);
      for (const QMimeType& known : mime_types.allMimeTypes()) {
        if (known.name().startsWith(prefix)) patterns << known.globPatterns();
      }
    } else {
      // An unknown type name gives an invalid QMimeType without patterns, so that entry adds
      // nothing.
      patterns << mime_types.mimeTypeForName(type).globPatterns();
    }
  }
  // Entries can overlap: ".png" and "image/png" both yield "*.png".
  patterns.removeDuplicates();
  return patterns;
}

QString name_filters(const QStringList& accepted_types) {
  const QStringList patterns = accepted_patterns(accepted_types);
  if (patterns.isEmpty()) return {};
  const QString accepted = QCoreApplication::translate("FilePickerController", "Accepted types");
  // ".zip" with "image/png" gives "Accepted types (*.zip *.png)".
  return QStringLiteral("%1 (%2)").arg(accepted, patterns.join(QLatin1Char(' ')));
}

}  // namespace

QStringList choose_files(QWidget* parent, QWebEnginePage::FileSelectionMode mode, const QStringList& old_files,
                         const QStringList& accepted_types, QString& last_folder) {
  const QString folder = pick_dialog_folder(last_folder);
  const QString filters = name_filters(accepted_types);
  QStringList picked;
  switch (mode) {
    case QWebEnginePage::FileSelectOpenMultiple:
      picked = QFileDialog::getOpenFileNames(parent, QString(), folder, filters);
      break;
    case QWebEnginePage::FileSelectUploadFolder: {
      const QString chosen = QFileDialog::getExistingDirectory(parent, QString(), folder);
      if (!chosen.isEmpty()) picked << chosen;
      break;
    }
    case QWebEnginePage::FileSelectSave: {
      // Only the file name of the engine's suggestion is kept; the folder is the downloads folder,
      // not last_folder.
      const QString name = old_files.isEmpty() ? QString() : QFileInfo(old_files.first()).fileName();
      const QString chosen = QFileDialog::getSaveFileName(
          parent, QString(), QDir(save_dialog_folder(SaveFolder::downloads)).filePath(name), filters);
      if (!chosen.isEmpty()) picked << chosen;
      break;
    }
    case QWebEnginePage::FileSelectOpen: {
      const QString chosen = QFileDialog::getOpenFileName(parent, QString(), folder, filters);
      if (!chosen.isEmpty()) picked << chosen;
      break;
    }
  }
  // For a folder upload this is the parent: choosing /a/b stores /a. A cancelled dialog leaves the
  // old value.
  if (!picked.isEmpty()) last_folder = QFileInfo(picked.first()).absolutePath();
  return picked;
}

}  // namespace nuvik::framework::detail
