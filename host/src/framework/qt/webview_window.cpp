#include "framework/qt/webview_window.hpp"

#include "framework/qt/bridge.hpp"
#include "framework/qt/document.hpp"
#include "framework/qt/file_picker.hpp"
#include "framework/qt/runtime.hpp"
#include "framework/qt/url_origin.hpp"
#include "framework/qt/wayland_activation.hpp"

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

constexpr Qt::WindowStates SIZE_STATES = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

bool on_wayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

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
  // A Wayland window cannot place itself; moving it would only give it a position it does not have.
  if (on_wayland()) return;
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

void WebviewWindow::request_maximized(bool maximized) {
  if (!maximized) {
    maximize_asked_at_.reset();
  } else if (!shown_maximized_) {
    maximize_asked_at_ = size();
  }
  const Qt::WindowStates asked = windowState() & ~Qt::WindowActive;
  const Qt::WindowStates wanted = (asked & ~SIZE_STATES) | (maximized ? Qt::WindowMaximized : Qt::WindowNoState);
  // A request the window system did not apply still counts as asked, and asking again would send
  // nothing: the window first asks for the other state.
  if (asked == wanted && maximized != shown_maximized_) setWindowState(asked ^ Qt::WindowMaximized);
  setWindowState(wanted);
  setVisible(true);
}

void WebviewWindow::activate() {
  raise();
  if (!on_wayland()) {
    activateWindow();
    return;
  }
  // A Wayland compositor activates a window only with a token. Qt 6.4 takes one from
  // XDG_ACTIVATION_TOKEN (a launcher's) and makes one itself only for a window it believes
  // focused, with the serial of its last input, which the compositor refuses once the focus is
  // elsewhere: a window brought back from the tray gets one made here.
  if (qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN")) {
    const auto token = new_activation_token(QGuiApplication::desktopFileName().toStdString());
    if (token) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(*token));
  }
  // Asked of the platform window whatever Qt believes of the focus.
  if (QWindow* handle = windowHandle()) handle->requestActivate();
  // A token serves once; one left behind would reach the programs this one starts.
  qunsetenv("XDG_ACTIVATION_TOKEN");
}

void WebviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  follow_window_states();
}

// The platform window is made when the widget is first shown (and made again by some flag
// changes); its state change events are the ones the window system reports.
void WebviewWindow::follow_window_states() {
  QWindow* handle = windowHandle();
  if (handle == nullptr || handle == followed_) return;
  if (followed_) followed_->removeEventFilter(this);
  followed_ = handle;
  handle->installEventFilter(this);
}

void WebviewWindow::on_reported_states(Qt::WindowStates states) {
  // A minimised window keeps the size state it had, as Qt's own widgets do.
  if (states & Qt::WindowMinimized) states |= reported_states_ & (Qt::WindowMaximized | Qt::WindowFullScreen);
  reported_states_ = states & ~Qt::WindowActive;
  update_shown_maximized();
}

bool WebviewWindow::update_shown_maximized() {
  const auto logical = [](QSize size) {
    return LogicalSize{static_cast<double>(size.width()), static_cast<double>(size.height())};
  };
  const std::optional<LogicalSize> asked_at =
      maximize_asked_at_ ? std::optional<LogicalSize>(logical(*maximize_asked_at_)) : std::nullopt;
  const bool maximized =
      framework::shown_maximized(reported_states_.testFlag(Qt::WindowMaximized), asked_at, logical(size()));
  if (maximized) maximize_asked_at_.reset();
  if (maximized == shown_maximized_) return false;
  shown_maximized_ = maximized;
  // The page reads the state again after each resize event: a state the window system reports
  // after the size has changed is told the same way.
  emit_resized();
  return true;
}

void WebviewWindow::emit_resized() {
  const qreal ratio = devicePixelRatioF();
  runtime_.emit_event(&label_, "nuvik://resize",
                      {{"width", static_cast<int>(width() * ratio)}, {"height", static_cast<int>(height() * ratio)}});
}

void WebviewWindow::closeEvent(QCloseEvent* event) {
  retire_document();
  event->accept();
}

void WebviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!update_shown_maximized()) emit_resized();
}

void WebviewWindow::watch_render_widgets() {
  for (QObject* child : view_->findChildren<QWidget*>()) child->installEventFilter(this);
}

Qt::Edges WebviewWindow::edges_at(const QPointF& local) const {
  Qt::Edges edges;
  if (decorated_ || !resizable_ || shown_maximized_ || reported_states_.testFlag(Qt::WindowFullScreen)) return edges;
  const ResizeEdges sides = resize_edges_at({local.x(), local.y()},
                                            {static_cast<double>(width()), static_cast<double>(height())});
  if (sides.left) edges |= Qt::LeftEdge;
  if (sides.right) edges |= Qt::RightEdge;
  if (sides.top) edges |= Qt::TopEdge;
  if (sides.bottom) edges |= Qt::BottomEdge;
  return edges;
}

// Undecorated resizable windows get resize borders: the view's render widget reports
// the pointer near an edge, and a press there hands the resize to the window system.
bool WebviewWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == followed_) {
    if (event->type() == QEvent::WindowStateChange) on_reported_states(followed_->windowStates());
    return false;
  }
  if (event->type() == QEvent::ChildAdded) {
    watch_render_widgets();
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  if (event->type() == QEvent::MouseMove) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const Qt::Edges edges = edges_at(widget->mapTo(this, mouse->position()));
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
    const Qt::Edges edges = edges_at(widget->mapTo(this, mouse->position()));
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
