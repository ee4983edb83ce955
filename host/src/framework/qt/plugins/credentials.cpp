#include "framework/plugins.hpp"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <iostream>
#include <memory>
#include <vector>

namespace nuvik::framework::plugins {
namespace {

using nlohmann::json;

constexpr char ENTRY_KEY[] = "credentials";
constexpr int FIRST_READ_TIMEOUT_MS = 3000;
constexpr std::string_view CREDENTIAL_WINDOW = "main";

json empty_snapshot() { return {{"token", nullptr}, {"passwords", json::object()}, {"trustCookie", nullptr}}; }

// The snapshot read from the store, with anything malformed dropped.
json sanitise(const json& stored) {
  json snapshot = empty_snapshot();
  if (!stored.is_object()) return snapshot;
  if (stored.contains("token") && stored["token"].is_string()) snapshot["token"] = stored["token"];
  if (stored.contains("trustCookie") && stored["trustCookie"].is_string()) snapshot["trustCookie"] = stored["trustCookie"];
  if (stored.contains("passwords") && stored["passwords"].is_object()) {
    for (const auto& [identifier, password] : stored["passwords"].items()) {
      if (password.is_string() && !password.get_ref<const std::string&>().empty()) {
        snapshot["passwords"][identifier] = password;
      }
    }
  }
  return snapshot;
}

// The secrets of the application in the operating system's credential store, kept as
// one entry so that every write replaces the whole record at once. Writes run one at a
// time, each storing the newest snapshot; the callers of a write are answered when the
// write that carries their change finishes.
class CredentialStore {
 public:
  const json& snapshot(const App& app) {
    if (!loaded_) load(app);
    return snapshot_;
  }

  void change(const App& app, const std::function<void(json&)>& edit, Resolver resolver) {
    if (!loaded_) load(app);
    edit(snapshot_);
    waiting_.push_back(std::move(resolver));
    app.refresh_document_scripts();
    if (!writing_) write_next(app);
  }

 private:
  void load(const App& app) {
    loaded_ = true;
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(app.package().identifier));
    job->setAutoDelete(true);
    job->setKey(QString::fromLatin1(ENTRY_KEY));
    QEventLoop wait;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &wait, [&](QKeychain::Job* done) {
      finished = true;
      if (done->error() == QKeychain::NoError) {
        snapshot_ = sanitise(json::parse(static_cast<QKeychain::ReadPasswordJob*>(done)->textData().toStdString(),
                                         nullptr, false));
      } else if (done->error() != QKeychain::EntryNotFound) {
        std::cerr << "[credentials] the credential store could not be read: " << done->errorString().toStdString()
                  << std::endl;
      }
      wait.quit();
    });
    job->start();
    QTimer::singleShot(FIRST_READ_TIMEOUT_MS, &wait, &QEventLoop::quit);
    wait.exec();
    if (!finished) std::cerr << "[credentials] the credential store did not answer in time" << std::endl;
  }

  void write_next(const App& app) {
    writing_ = true;
    auto answering = std::make_shared<std::vector<Resolver>>(std::move(waiting_));
    waiting_.clear();
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(app.package().identifier));
    job->setAutoDelete(true);
    job->setKey(QString::fromLatin1(ENTRY_KEY));
    job->setTextData(QString::fromStdString(snapshot_.dump()));
    QObject::connect(job, &QKeychain::Job::finished, [this, app, answering](QKeychain::Job* done) {
      for (Resolver& resolver : *answering) {
        if (done->error() == QKeychain::NoError) {
          resolver.resolve(nullptr);
        } else {
          resolver.reject("the credential store refused the change: " + done->errorString().toStdString());
        }
      }
      writing_ = false;
      if (!waiting_.empty()) write_next(app);
    });
    job->start();
  }

  bool loaded_ = false;
  bool writing_ = false;
  json snapshot_ = empty_snapshot();
  std::vector<Resolver> waiting_;
};

// A text or null member; anything else is refused.
Result<json> text_or_null(const json& args, const char* key) {
  if (!args.is_object() || !args.contains(key)) return json(nullptr);
  const json& value = args[key];
  if (value.is_null() || value.is_string()) return value;
  return error(std::string(key) + " must be a text or null");
}

}  // namespace

Plugin credentials() {
  auto store = std::make_shared<CredentialStore>();
  Plugin plugin;
  plugin.name = "credentials";
  plugin.checked_by_permission_tables = false;
  plugin.document_start_script = [store](const App& app, const std::string& window_label) -> std::string {
    if (window_label != CREDENTIAL_WINDOW) return {};
    return "window.__NUVIK_HOST__.credentials = " + store->snapshot(app).dump() + ";";
  };
  plugin.handle = [store](PluginCall& call) {
    if (call.window.label() != CREDENTIAL_WINDOW) {
      call.resolver.reject("the credential store is only available to the main window");
      return true;
    }
    std::function<void(json&)> edit;
    if (call.command == "set_token" || call.command == "set_trust_cookie") {
      const char* key = call.command == "set_token" ? "token" : "trustCookie";
      auto value = text_or_null(call.args, "value");
      if (!value) {
        call.resolver.reject(value.error());
        return true;
      }
      edit = [key, value = value.value()](json& snapshot) { snapshot[key] = value; };
    } else if (call.command == "set_password") {
      const bool has_identifier = call.args.is_object() && call.args.contains("identifier") && call.args["identifier"].is_string();
      auto password = text_or_null(call.args, "password");
      if (!has_identifier || !password) {
        call.resolver.reject(has_identifier ? password.error() : "set_password needs an identifier");
        return true;
      }
      edit = [identifier = call.args["identifier"].get<std::string>(), password = password.value()](json& snapshot) {
        if (password.is_string() && !password.get_ref<const std::string&>().empty()) {
          snapshot["passwords"][identifier] = password;
        } else {
          snapshot["passwords"].erase(identifier);
        }
      };
    } else {
      return false;
    }
    store->change(call.app, edit, std::move(call.resolver));
    return true;
  };
  return plugin;
}

}  // namespace nuvik::framework::plugins
