#include "framework/qt/system_keyring.hpp"

#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace nuvik::framework::detail {
namespace {

constexpr char ENTRY_KEY[] = "credentials";

KeyringRead read_answer(const QKeychain::ReadPasswordJob& job) {
  if (job.error() == QKeychain::NoError) return {KeyringRead::Outcome::Found, job.textData().toStdString()};
  if (job.error() == QKeychain::EntryNotFound) return {KeyringRead::Outcome::Missing, {}};
  return {KeyringRead::Outcome::Failed, job.errorString().toStdString()};
}

Result<Unit> write_answer(const QKeychain::WritePasswordJob& job) {
  if (job.error() == QKeychain::NoError) return Unit{};
  return error(job.errorString().toStdString());
}

// The keyring's jobs run on a thread of their own: a job takes several round trips to the
// keyring service, each answered only while its thread's event loop runs, and at start-up
// the main thread is held by the web engine's start right after the first read begins.
// Answers come back to the main thread.
class QtKeyring final : public Keyring {
 public:
  ~QtKeyring() override {
    if (!thread_) return;
    thread_->quit();
    thread_->wait();
  }

  void read(const std::string& service, std::function<void(KeyringRead)> done) override {
    run<QKeychain::ReadPasswordJob>(service, [](QKeychain::ReadPasswordJob&) {}, read_answer, std::move(done));
  }

  void write(const std::string& service, std::string text, std::function<void(Result<Unit>)> done) override {
    run<QKeychain::WritePasswordJob>(
        service, [text = QString::fromStdString(text)](QKeychain::WritePasswordJob& job) { job.setTextData(text); },
        write_answer, std::move(done));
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
  // Makes a job for the entry of `service` on the keyring's thread, readies it with
  // `prepare` and starts it; `done` gets `answer_of` the finished job on the main thread.
  template <class Job, class Answer>
  void run(const std::string& service, std::function<void(Job&)> prepare, Answer (*answer_of)(const Job&),
           std::function<void(Answer)> done) {
    QMetaObject::invokeMethod(
        jobs_context(),
        [this, service = QString::fromStdString(service), prepare = std::move(prepare), answer_of,
         done = std::move(done)]() mutable {
          auto* job = new Job(service);
          job->setAutoDelete(true);
          job->setKey(QString::fromLatin1(ENTRY_KEY));
          prepare(*job);
          // Runs on the keyring's thread before the job deletes itself.
          QObject::connect(job, &QKeychain::Job::finished, job, [this, job, answer_of, done = std::move(done)] {
            QMetaObject::invokeMethod(
                &context_,
                [this, answer = answer_of(*job), done]() mutable {
                  done(std::move(answer));
                  wake();
                },
                Qt::QueuedConnection);
          });
          job->start();
        },
        Qt::QueuedConnection);
  }

  // The object the jobs are made in, on the keyring's thread, started on first use (when the
  // toolkit application exists).
  QObject* jobs_context() {
    if (!thread_) {
      thread_ = std::make_unique<QThread>();
      thread_->setObjectName(QStringLiteral("keyring"));
      jobs_context_.moveToThread(thread_.get());
      thread_->start();
    }
    return &jobs_context_;
  }

  // Lets a waiting caller check again.
  void wake() {
    if (waiting_ != nullptr) waiting_->quit();
  }

  QObject context_;  // answers and timers end with the keyring
  QObject jobs_context_;
  std::unique_ptr<QThread> thread_;
  QEventLoop* waiting_ = nullptr;
};

}  // namespace

std::shared_ptr<Keyring> system_keyring() { return std::make_shared<QtKeyring>(); }

}  // namespace nuvik::framework::detail
