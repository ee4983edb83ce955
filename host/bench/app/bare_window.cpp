// The start-up benchmark's anchor: the web engine alone, one shown window with an empty
// page and nothing else, started the way the host starts its own. With the argument
// --close-after-load it closes its window once the page has loaded, as a user would, which
// leaves the web data of a returning user behind.
#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWebEngineView view;
  view.resize(340, 500);
  if (application.arguments().contains(QStringLiteral("--close-after-load"))) {
    QObject::connect(&view, &QWebEngineView::loadFinished, &view,
                     [&view] { QTimer::singleShot(100, &view, &QWebEngineView::close); });
  }
  view.load(QUrl(QStringLiteral("data:text/html,<!doctype html><title>bare</title>")));
  view.show();
  return QApplication::exec();
}
