#pragma once

#include "framework/context.hpp"
#include "framework/qt/byte_bodies.hpp"

#include <QWebEngineUrlSchemeHandler>

#include <memory>

namespace nuvik::framework::detail {

inline constexpr char APP_SCHEME[] = "nuvik";

// Registers the application scheme as secure and CORS-enabled; before the toolkit
// application exists, once per process.
void register_app_scheme();

// Answers the web view's requests on nuvik://localhost: the bodies of answers that an
// application document fetches, and the embedded assets.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(std::function<Result<Asset>(std::string_view)> assets, std::shared_ptr<ByteBodies> bodies)
      : assets_(std::move(assets)), bodies_(std::move(bodies)) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void answer_body(QWebEngineUrlRequestJob* job, const std::string& token);

  std::function<Result<Asset>(std::string_view)> assets_;
  std::shared_ptr<ByteBodies> bodies_;
};

}  // namespace nuvik::framework::detail
