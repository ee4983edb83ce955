#include "framework/qt/webview_window.hpp"

#include "framework/qt/bridge.hpp"
#include "framework/qt/document.hpp"
#include "framework/qt/file_picker.hpp"
#include "framework/qt/runtime.hpp"
#include "framework/qt/url_origin.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QWindow>

#include <functional>

namespace nuvik::framework::detail {
namespace {

constexpr int RESIZE_BORDER = 5;

bool is_app_url(const QUrl& url) {
  return QString(url.scheme() + "://" + url.host()).toStdString() == APP_ORIGIN;
}

}  // namespace

// Keeps the web view on the application's own documents: top-level navigation elsewhere
// and new windows opened by the page are refused.
class AppPage : public QWebEnginePage {
 public:
  AppPage(QWebEngineProfile* profile, QObject* parent, std::function<void()> on_leaving_document)
      : QWebEnginePage(profile, parent), on_leaving_document_(std::move(on_leaving_document)) {
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
              const bool media = feature == MediaAudioCapture || feature == MediaVideoCapture ||
                                 feature == MediaAudioVideoCapture || feature == DesktopVideoCapture ||
                                 feature == DesktopAudioVideoCapture;
              setFeaturePermission(origin, feature,
                                   media && is_app_url(origin) ? PermissionGrantedByUser : PermissionDeniedByUser);
            });
  }

 protected:
  // An accepted top-level navigation (a reload included) replaces the document; a refused
  // one leaves it, and its channels, working.
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) override {
    if (!is_main_frame) return true;
    if (!is_app_url(url)) return false;
    on_leaving_document_();
    return true;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& old_files,
                          const QStringList& accepted_types) override {
    return choose_files(QWebEngineView::forPage(this), mode, old_files, accepted_types, last_picked_folder_);
  }

 private:
  std::function<void()> on_leaving_document_;
  QString last_picked_folder_;
};

WebviewWindow::WebviewWindow(Runtime& runtime, QWebEngineProfile& profile, const WindowOptions& requested)
    : runtime_(runtime), label_(requested.label), decorated_(requested.decorations), resizable_(requested.resizable) {
  const WindowOptions options = fit_window_options(requested, available_size());
  setAttribute(Qt::WA_DeleteOnClose);
  Qt::WindowFlags flags = Qt::Window;
  if (!options.decorations) flags |= Qt::FramelessWindowHint;
  if (options.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (options.skip_taskbar) flags |= Qt::Tool;
  setWindowFlags(flags);
  setWindowTitle(QString::fromStdString(options.title));
  base_icon_ = to_qimage(runtime.context().default_window_icon);
  if (!base_icon_.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(base_icon_)));

  min_size_ = QSize(static_cast<int>(options.min_width.value_or(0)), static_cast<int>(options.min_height.value_or(0)));
  max_size_ = QSize(options.max_width ? static_cast<int>(*options.max_width) : QWIDGETSIZE_MAX,
                    options.max_height ? static_cast<int>(*options.max_height) : QWIDGETSIZE_MAX);
  resize(static_cast<int>(options.width), static_cast<int>(options.height));
  apply_size_limits();

  page_ = new AppPage(&profile, this, [this] { retire_document(); });
  bridge_ = new Bridge([this](const QString& text) { runtime_.on_page_message(*this, text); }, this);
  channel_ = new QWebChannel(this);
  channel_->registerObject(QStringLiteral("nuvik"), bridge_);
  page_->setWebChannel(channel_, QWebEngineScript::MainWorld);
  QObject::connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] { retire_document(); });

  view_ = new QWebEngineView(this);
  view_->setPage(page_);
  view_->setAcceptDrops(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  view_->installEventFilter(this);
  watch_render_widgets();

  install_document_scripts();
  if (options.x && options.y) move(static_cast<int>(*options.x), static_cast<int>(*options.y));
  if (options.center) center_on_screen();
  if (options.maximized) setWindowState(Qt::WindowMaximized);
  const QUrl start =
      QUrl(QString::fromStdString(std::string(APP_ORIGIN) + "/")).resolved(QUrl(QString::fromStdString(options.url)));
  // Some navigations never ask acceptNavigationRequest (about:blank, and those from outside
  // the page, which no page script sees): one that takes the window off the application
  // retires its document and brings the window back to its first page.
  QObject::connect(
      page_, &QWebEnginePage::urlChanged, this,
      [this, start](const QUrl& url) {
        if (url.isEmpty() || is_app_url(url)) return;
        retire_document();
        page_->load(start);
      },
      Qt::QueuedConnection);
  page_->load(start);
  if (options.visible) {
    show();
    if (options.focus) activateWindow();
  }
}

WebviewWindow::~WebviewWindow() {
  retire_document();
  // The page must go before the profile; it is a child, so delete it explicitly first.
  view_->setPage(nullptr);
  delete page_;
  runtime_.on_window_destroyed(label_);
}

// The committed document of the main frame, the only frame whose messages the engine
// passes on (subframes get no transport): not the address shown, which a pending
// navigation already changes.
std::string WebviewWindow::origin() const {
  return url_origin(page_->history()->currentItem().url().toString().toStdString());
}

std::shared_ptr<Document> WebviewWindow::document_for(const std::string& token) {
  if (document_ && document_->token() == token) return document_->alive() ? document_ : nullptr;
  if (retired_tokens_.contains(token)) return nullptr;
  if (document_) {
    document_->retire();
    retired_tokens_.insert(document_->token());
  }
  document_ = std::make_shared<Document>(runtime_, bridge_, token, runtime_.bodies());
  return document_;
}

void WebviewWindow::retire_document() {
  if (!document_) return;
  document_->retire();
  retired_tokens_.insert(document_->token());
}

void WebviewWindow::install_document_scripts() {
  QWebEngineScript script;
  script.setName(QStringLiteral("nuvik-document-start"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  script.setSourceCode(runtime_.document_scripts_for(label_));
  page_->scripts().clear();
  page_->scripts().insert(script);
}

void WebviewWindow::apply_size_limits() {
  if (resizable_) {
    setMinimumSize(min_size_);
    setMaximumSize(max_size_);
  } else {
    setFixedSize(size());
  }
}

void WebviewWindow::set_resizable(bool resizable) {
  resizable_ = resizable;
  apply_size_limits();
}

LogicalSize WebviewWindow::available_size() const {
  QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target == nullptr) return {MAX_WINDOW_EXTENT, MAX_WINDOW_EXTENT};
  const QSize area = target->availableGeometry().size();
  return {static_cast<double>(area.width()), static_cast<double>(area.height())};
}

void WebviewWindow::set_min_size(double width, double height) {
  min_size_ = QSize(static_cast<int>(width), static_cast<int>(height));
  apply_size_limits();
}

void WebviewWindow::set_logical_size(double width, double height) {
  const QSize target(static_cast<int>(width), static_cast<int>(height));
  if (!resizable_) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  resize(target.expandedTo(resizable_ ? min_size_ : QSize()));
  apply_size_limits();
}

void WebviewWindow::center_on_screen() {
  QScreen* target = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
  if (target == nullptr) return;
  QRect frame = frameGeometry();
  frame.moveCenter(target->availableGeometry().center());
  move(frame.topLeft());
}

void WebviewWindow::set_always_on_top(bool on_top) {
  const bool was_visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
  if (was_visible) show();
}

bool WebviewWindow::start_system_move() {
  QWindow* handle = windowHandle();
  return handle != nullptr && handle->startSystemMove();
}

void WebviewWindow::set_overlay(const std::optional<RgbaImage>& overlay) {
  const QImage icon = overlay ? compose_overlay_icon(base_icon_, to_qimage(*overlay)) : base_icon_;
  setWindowIcon(QIcon(QPixmap::fromImage(icon)));
}

void WebviewWindow::closeEvent(QCloseEvent* event) {
  retire_document();
  event->accept();
}

void WebviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const qreal ratio = devicePixelRatioF();
  runtime_.emit_event(&label_, "nuvik://resize",
                      {{"width", static_cast<int>(width() * ratio)}, {"height", static_cast<int>(height() * ratio)}});
}

void WebviewWindow::watch_render_widgets() {
  for (QObject* child : view_->findChildren<QWidget*>()) child->installEventFilter(this);
}

Qt::Edges WebviewWindow::edges_at(const QPoint& global) const {
  Qt::Edges edges;
  if (decorated_ || !resizable_ || isMaximized() || isFullScreen()) return edges;
  const QRect frame = frameGeometry();
  if (global.x() - frame.left() < RESIZE_BORDER) edges |= Qt::LeftEdge;
  if (frame.right() - global.x() < RESIZE_BORDER) edges |= Qt::RightEdge;
  if (global.y() - frame.top() < RESIZE_BORDER) edges |= Qt::TopEdge;
  if (frame.bottom() - global.y() < RESIZE_BORDER) edges |= Qt::BottomEdge;
  return edges;
}

// Undecorated resizable windows get resize borders: the view's render widget reports
// the pointer near an edge, and a press there hands the resize to the window system.
bool WebviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    watch_render_widgets();
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  if (event->type() == QEvent::MouseMove) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edges_at(mouse->globalPosition().toPoint());
    if (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge)) {
      widget->setCursor(Qt::SizeFDiagCursor);
    } else if (edges == (Qt::RightEdge | Qt::TopEdge) || edges == (Qt::LeftEdge | Qt::BottomEdge)) {
      widget->setCursor(Qt::SizeBDiagCursor);
    } else if (edges & (Qt::LeftEdge | Qt::RightEdge)) {
      widget->setCursor(Qt::SizeHorCursor);
    } else if (edges & (Qt::TopEdge | Qt::BottomEdge)) {
      widget->setCursor(Qt::SizeVerCursor);
    } else {
      widget->unsetCursor();
    }
  } else if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edges_at(mouse->globalPosition().toPoint());
    if (mouse->button() == Qt::LeftButton && edges && windowHandle() != nullptr) {
      return windowHandle()->startSystemResize(edges);
    }
  }
  return false;
}

QImage to_qimage(const RgbaImage& image) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    return {};
  }
  return QImage(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888).copy();
}

QImage compose_overlay_icon(const QImage& icon, const QImage& overlay) {
  const QSize size = icon.isNull() ? QSize(32, 32) : icon.size();
  QImage result = icon.isNull() ? QImage(size, QImage::Format_ARGB32) : icon.convertToFormat(QImage::Format_ARGB32);
  if (icon.isNull()) result.fill(Qt::transparent);
  QPainter painter(&result);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect corner(size.width() / 2, size.height() / 2, size.width() - size.width() / 2,
                     size.height() - size.height() / 2);
  painter.drawImage(corner, overlay.convertToFormat(QImage::Format_ARGB32));
  painter.end();
  return result;
}

}  // namespace nuvik::framework::detail
