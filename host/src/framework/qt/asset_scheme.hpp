#pragma once

#include "framework/context.hpp"

#include <QWebEngineUrlSchemeHandler>

namespace nuvik::framework::detail {

inline constexpr char APP_SCHEME[] = "nuvik";

// Registers the application scheme as secure and CORS-enabled; before the toolkit
// application exists, once per process.
void register_app_scheme();

// Answers the web view's requests on nuvik://localhost from the embedded assets.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit AssetSchemeHandler(std::function<Result<Asset>(std::string_view)> assets)
      : assets_(std::move(assets)) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  std::function<Result<Asset>(std::string_view)> assets_;
};

}  // namespace nuvik::framework::detail
