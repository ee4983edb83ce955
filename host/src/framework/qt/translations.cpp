#include "framework/qt/translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <array>

namespace nuvik::framework::detail {

void install_toolkit_translations(QCoreApplication& application) {
  // The widgets' texts and the web engine's own; the locale comes from LANG and LC_*, so no
  // system locale needs to be installed for it.
  constexpr std::array<const char*, 2> CATALOGUES = {"qtbase", "qtwebengine"};
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  for (const char* catalogue : CATALOGUES) {
    auto* translator = new QTranslator(&application);
    if (translator->load(QLocale::system(), QString::fromLatin1(catalogue), QStringLiteral("_"), folder)) {
      QCoreApplication::installTranslator(translator);
    } else {
      delete translator;
    }
  }
}

}  // namespace nuvik::framework::detail
