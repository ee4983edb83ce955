#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace nuvik::framework::detail {

// The one object a page sees over the web channel: the page posts JSON texts, the host
// pushes JSON texts back (answers, channel and event messages).
class Bridge : public QObject {
  Q_OBJECT

 public:
  explicit Bridge(std::function<void(const QString&)> on_message, QObject* parent = nullptr)
      : QObject(parent), on_message_(std::move(on_message)) {}

  void send(const QString& text) { Q_EMIT push(text); }

 public Q_SLOTS:
  void post(const QString& text) { on_message_(text); }

 Q_SIGNALS:
  void push(const QString& text);

 private:
  std::function<void(const QString&)> on_message_;
};

}  // namespace nuvik::framework::detail
