#include "framework/qt/asset_scheme.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace nuvik::framework::detail {

void register_app_scheme() {
  static const bool registered = [] {
    QWebEngineUrlScheme scheme(APP_SCHEME);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
    return true;
  }();
  (void)registered;
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QStringLiteral("localhost")) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  if (job->requestMethod() != "GET" && job->requestMethod() != "HEAD") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  auto asset = assets_(url.path().toStdString());
  if (!asset) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* body = new QBuffer(job);
  body->setData(reinterpret_cast<const char*>(asset.value().body.data()),
                static_cast<qsizetype>(asset.value().body.size()));
  body->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(asset.value().content_type), body);
}

}  // namespace nuvik::framework::detail
