/*
 * Serves the application's own URL scheme to the web engine. register_app_scheme announces the
 * scheme, and requestStarted then sorts each request by host and path: paths under
 * BODY_PATH_PREFIX give out a one-time body from ByteBodies, the others go to the asset lookup.
 * Both ways reply through OwnedBytes, which keeps the data alive while the engine reads it.
 */
#include "framework/qt/asset_scheme.hpp"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace nuvik::framework::detail {
namespace {

// A read-only device over bytes it owns, so a body reaches the engine without a copy.
class OwnedBytes : public QBuffer {
 public:
  OwnedBytes(std::vector<std::uint8_t> bytes, QObject* parent) : QBuffer(parent), bytes_(std::move(bytes)) {
    // fromRawData only points at the vector's memory, so bytes_ must not change or go away while
    // the device is read.
    setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()), static_cast<qsizetype>(bytes_.size())));
    open(QIODevice::ReadOnly);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

bool is_application_origin(const QUrl& origin) {
  return origin.scheme() == QLatin1String(APP_SCHEME) && origin.host() == QStringLiteral("localhost");
}

}  // namespace

void register_app_scheme() {
  // The static local makes the registration run once, however often the function is called.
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

// Each body goes once, to an application document, and only by GET.
void AssetSchemeHandler::answer_body(QWebEngineUrlRequestJob* job, const std::string& token) {
  // Checked before take(), which removes the body: a refused request must not use it up.
  if (job->requestMethod() != "GET" || !is_application_origin(job->initiator())) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  auto bytes = bodies_->take(token);
  if (!bytes) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The job is the device's parent, so the device and its bytes are freed with the job.
  job->reply(QByteArrayLiteral("application/octet-stream"), new OwnedBytes(std::move(*bytes), job));
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (url.host() != QStringLiteral("localhost")) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const std::string path = url.path().toStdString();
  // Tested before the asset lookup, so an asset under this prefix is never reached.
  // "/__nuvik__/bodies/ab12" gives the token "ab12".
  if (path.starts_with(BODY_PATH_PREFIX)) {
    answer_body(job, path.substr(BODY_PATH_PREFIX.size()));
    return;
  }
  if (job->requestMethod() != "GET" && job->requestMethod() != "HEAD") {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // The path comes without its query: "/index.html?x=1" looks up "/index.html".
  auto asset = assets_(path);
  if (!asset) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  job->reply(QByteArray::fromStdString(asset.value().content_type), new OwnedBytes(std::move(asset.value().body), job));
}

}  // namespace nuvik::framework::detail
