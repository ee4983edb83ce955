#pragma once

#include "framework/context.hpp"
#include "framework/image.hpp"
#include "framework/result.hpp"
#include "framework/window_geometry.hpp"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

class QWebEngineProfile;
class QWebEngineView;
class QWebChannel;
class QWindow;

namespace nuvik::framework::detail {

class Runtime;
class Bridge;
class Document;
class AppPage;

// A top-level window holding one web view on the application's profile.
class WebviewWindow : public QWidget {
 public:
  WebviewWindow(Runtime& runtime, QWebEngineProfile& profile, const WindowOptions& options);
  ~WebviewWindow() override;

  [[nodiscard]] const std::string& label() const { return label_; }
  // The origin of the document that sends the window's messages ("nuvik://localhost" for
  // the application's documents).
  [[nodiscard]] std::string origin() const;
  // The document a message with `token` belongs to; null for a retired document.
  std::shared_ptr<Document> document_for(const std::string& token);
  void retire_document();
  void install_document_scripts();

  void set_resizable(bool resizable);
  [[nodiscard]] bool resizable() const { return resizable_; }
  // The available area of the window's screen (of the primary one before it is shown).
  [[nodiscard]] LogicalSize available_size() const;
  void set_min_size(double width, double height);
  void set_logical_size(double width, double height);
  void center_on_screen();
  void set_always_on_top(bool on_top);
  bool start_system_move();
  void set_overlay(const std::optional<RgbaImage>& overlay);
  // Whether the window system shows the window maximised, which is not always what was last
  // asked of it: a compositor may refuse a request, and on X11 nothing says so.
  [[nodiscard]] bool shown_maximized() const { return shown_maximized_; }
  // Asks the window system to maximise or restore the window, and shows it.
  void request_maximized(bool maximized);
  // Raises the window and asks for the input focus.
  void activate();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  [[nodiscard]] Qt::Edges edges_at(const QPointF& local) const;
  void apply_size_limits();
  void watch_render_widgets();
  void follow_window_states();
  void on_reported_states(Qt::WindowStates states);
  // True when the shown state changed, which has been told to the page.
  bool update_shown_maximized();
  void emit_resized();

  Runtime& runtime_;
  std::string label_;
  AppPage* page_ = nullptr;
  QWebEngineView* view_ = nullptr;
  QWebChannel* channel_ = nullptr;
  Bridge* bridge_ = nullptr;
  std::shared_ptr<Document> document_;
  std::unordered_set<std::string> retired_tokens_;
  bool decorated_ = true;
  bool resizable_ = true;
  QSize min_size_;
  QSize max_size_;
  QImage base_icon_;
  // The platform window whose reported states reported_states_ holds.
  QPointer<QWindow> followed_;
  Qt::WindowStates reported_states_ = Qt::WindowNoState;
  // The size at the last request to maximise, until it took effect.
  std::optional<QSize> maximize_asked_at_;
  bool shown_maximized_ = false;
};

// The icon with the overlay scaled into its bottom-right quarter.
QImage compose_overlay_icon(const QImage& icon, const QImage& overlay);
QImage to_qimage(const RgbaImage& image);

}  // namespace nuvik::framework::detail
