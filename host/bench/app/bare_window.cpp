// The start-up benchmark's anchor: the web engine alone, one shown window with an empty
// page and nothing else, started the way the host starts its own.
#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWebEngineView view;
  view.resize(340, 500);
  view.load(QUrl(QStringLiteral("data:text/html,<!doctype html><title>bare</title>")));
  view.show();
  return QApplication::exec();
}
