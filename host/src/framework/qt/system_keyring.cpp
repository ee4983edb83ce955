#include "framework/qt/system_keyring.hpp"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <utility>

namespace nuvik::framework::detail {
namespace {

constexpr char ENTRY_KEY[] = "credentials";

class QtKeyring final : public Keyring {
 public:
  void read(const std::string& service, std::function<void(KeyringRead)> done) override {
    auto* job = entry_job<QKeychain::ReadPasswordJob>(service);
    start(job, [job, done = std::move(done)] {
      if (job->error() == QKeychain::NoError) {
        done({KeyringRead::Outcome::Found, job->textData().toStdString()});
      } else if (job->error() == QKeychain::EntryNotFound) {
        done({KeyringRead::Outcome::Missing, {}});
      } else {
        done({KeyringRead::Outcome::Failed, job->errorString().toStdString()});
      }
    });
  }

  void write(const std::string& service, std::string text, std::function<void(Result<Unit>)> done) override {
    auto* job = entry_job<QKeychain::WritePasswordJob>(service);
    job->setTextData(QString::fromStdString(text));
    start(job, [job, done = std::move(done)] {
      if (job->error() == QKeychain::NoError) {
        done(Unit{});
      } else {
        done(error(job->errorString().toStdString()));
      }
    });
  }

  void wait(const std::function<bool()>& ready, std::chrono::milliseconds timeout) override {
    QEventLoop loop;
    bool timed_out = false;
    QTimer::singleShot(timeout, &loop, [&] {
      timed_out = true;
      loop.quit();
    });
    QEventLoop* outer = std::exchange(waiting_, &loop);
    while (!ready() && !timed_out) loop.exec();
    waiting_ = outer;
  }

  void after(std::chrono::milliseconds delay, std::function<void()> task) override {
    QTimer::singleShot(delay, &context_, [this, task = std::move(task)] {
      task();
      wake();
    });
  }

 private:
  template <class Job>
  static Job* entry_job(const std::string& service) {
    auto* job = new Job(QString::fromStdString(service));
    job->setAutoDelete(true);
    job->setKey(QString::fromLatin1(ENTRY_KEY));
    return job;
  }

  // Starts `job`; `finished` runs when it ends (before the job deletes itself).
  void start(QKeychain::Job* job, std::function<void()> finished) {
    QObject::connect(job, &QKeychain::Job::finished, &context_, [this, finished = std::move(finished)] {
      finished();
      wake();
    });
    job->start();
    // The job only queues its start; sending it now lets the request go out at once, even
    // when the event loop is busy (or not yet running) for a while, as it is at start-up.
    QCoreApplication::sendPostedEvents(job, QEvent::MetaCall);
  }

  // Lets a waiting caller check again.
  void wake() {
    if (waiting_ != nullptr) waiting_->quit();
  }

  QObject context_;  // answers and timers end with the keyring
  QEventLoop* waiting_ = nullptr;
};

}  // namespace

std::shared_ptr<Keyring> system_keyring() { return std::make_shared<QtKeyring>(); }

}  // namespace nuvik::framework::detail
