#pragma once

class QCoreApplication;

namespace nuvik::framework::detail {

// Loads the toolkit's own translations (its dialogs and buttons, the engine's menus) for the
// system locale, from the toolkit's translations folder; with none for that locale its texts
// stay English. The translators live as long as `application`.
void install_toolkit_translations(QCoreApplication& application);

}  // namespace nuvik::framework::detail
