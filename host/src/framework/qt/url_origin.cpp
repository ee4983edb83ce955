/*
 * Reduces a URL to its origin with QUrl, calling itself again for what a blob URL wraps.
 */
#include "framework/qt/url_origin.hpp"

#include <QUrl>

namespace nuvik::framework::detail {

std::string url_origin(const std::string& url) {
  const QUrl parsed(QString::fromStdString(url));
  if (parsed.scheme() == QStringLiteral("blob")) return url_origin(parsed.path().toStdString());
  if (!parsed.isValid() || parsed.host().isEmpty()) return "null";
  QString origin = parsed.scheme() + QStringLiteral("://") + parsed.host();
  if (parsed.port() != -1) origin += QStringLiteral(":") + QString::number(parsed.port());
  return origin.toStdString();
}

}  // namespace nuvik::framework::detail
