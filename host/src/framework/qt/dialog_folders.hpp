#pragma once

#include "framework/save_dialog_paths.hpp"

#include <QString>

namespace nuvik::framework::detail {

// The folder a save dialog opens in: the user's pictures or downloads folder (XDG user dirs),
// or the home folder when that folder does not exist.
QString save_dialog_folder(SaveFolder kind);

// The folder a file picker opens in: the folder of the last file picked in the same window
// while it still exists, else the home folder.
QString pick_dialog_folder(const QString& last_picked_folder);

}  // namespace nuvik::framework::detail
