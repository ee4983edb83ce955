/*
 * Picks the folder a dialog starts in: each entry point names a preferred folder, and one shared
 * check replaces it with the home folder when it is empty or no directory.
 */
#include "framework/qt/dialog_folders.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace nuvik::framework::detail {
namespace {

QString existing_or_home(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

}  // namespace

QString save_dialog_folder(SaveFolder kind) {
  const auto location =
      kind == SaveFolder::pictures ? QStandardPaths::PicturesLocation : QStandardPaths::DownloadLocation;
  // writableLocation can name a folder that was not created yet.
  return existing_or_home(QStandardPaths::writableLocation(location));
}

QString pick_dialog_folder(const QString& last_picked_folder) { return existing_or_home(last_picked_folder); }

}  // namespace nuvik::framework::detail
