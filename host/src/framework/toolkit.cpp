/*
 * Reports the Qt version in use at run time and class names read from static meta-objects, so no
 * view, channel or keychain job is created.
 */
#include "framework/toolkit.hpp"

#include <QWebChannel>
#include <QWebEngineView>
#include <QtGlobal>
#include <qt6keychain/keychain.h>

namespace nuvik::framework {

ToolkitInfo toolkit_info() {
  return ToolkitInfo{
      .qt_version = qVersion(),
      .web_engine_class = QWebEngineView::staticMetaObject.className(),
      .web_channel_class = QWebChannel::staticMetaObject.className(),
      .keychain_job_class = QKeychain::ReadPasswordJob::staticMetaObject.className(),
  };
}

}  // namespace nuvik::framework
