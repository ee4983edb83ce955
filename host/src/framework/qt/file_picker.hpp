#pragma once

#include <QString>
#include <QStringList>
#include <QWebEnginePage>

class QWidget;

namespace nuvik::framework::detail {

// The engine's file chooser (an <input type="file">, a folder upload) on the toolkit's own
// file dialog, opened in pick_dialog_folder(`last_folder`); `last_folder` becomes the folder
// the picked file (or folder) lies in. Answers the picked paths, none when cancelled.
QStringList choose_files(QWidget* parent, QWebEnginePage::FileSelectionMode mode, const QStringList& old_files,
                         const QStringList& accepted_types, QString& last_folder);

}  // namespace nuvik::framework::detail
