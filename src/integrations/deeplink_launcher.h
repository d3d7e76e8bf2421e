#pragma once
// Opens one quick link, starting the application it needs first.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"

namespace lw {

class Executor;
struct ApplicationInfo;
struct QuickLink;

namespace platform {
class RunningApplications;
class UrlOpener;
}  // namespace platform

// Why a quick link did not open.
struct DeeplinkError {
  enum class Kind { invalidURL, appLaunchTimeout, appNotFound, noHandler };
  Kind kind = Kind::invalidURL;
  std::string value;  // the URL, the application's name, its application identity, or the scheme

  // "Invalid URL: <url>", "<name> did not launch within 3 seconds",
  // "App with bundle ID <id> not found in profile", "No application can open <scheme> links".
  std::string description() const;
  bool operator==(const DeeplinkError&) const = default;
};

// Who fires the link: a workspace launch opens links nobody clicked, so it is held to more.
enum class DeeplinkTrigger { click, workspaceLaunch };

// A firing in flight. Cancelling it ends it at its next step with nothing opened (unless the URL was
// already handed over); its completion then says so.
class DeeplinkFiring {
 public:
  DeeplinkFiring() = default;
  explicit DeeplinkFiring(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  void cancel() const {
    if (cancel_) cancel_();
  }

 private:
  std::function<void()> cancel_;
};

class DeeplinkLauncher {
 public:
  using Completion = std::function<void(std::optional<std::string> error)>;
  virtual ~DeeplinkLauncher() = default;
  // Main thread. `completion` runs once, on the main thread: nothing on success, else the
  // error's description (an empty or unparseable URL fails).
  virtual DeeplinkFiring fire(const QuickLink& link, const std::vector<ApplicationInfo>& apps, DeeplinkTrigger trigger,
                              Completion completion) = 0;
};

// The launcher over the apps layer. Nothing here waits: the checks for a starting application are
// tasks on the main executor 0.2 s apart, and the URL goes to the desktop's opener on a worker.
class AppDeeplinkLauncher final : public DeeplinkLauncher {
 public:
  // Starts the application of a workspace entry (its desktop file); `done` gets nothing once the
  // start was handed over, else the error's text. May call `done` on any thread.
  using OpenApplication =
      std::function<void(const ApplicationInfo& app, std::function<void(std::optional<std::string> error)> done)>;

  struct Dependencies {
    Executor& main;
    Executor& worker;  // where the opener may block
    platform::RunningApplications& running;
    platform::UrlOpener& urls;
    OpenApplication openApplication;
    // The identity of the application at a stored path (the apps layer's by default).
    std::function<std::optional<std::string>(const std::string& path)> appIdentityAtPath;
  };

  static constexpr Seconds pollInterval{0.2};
  static constexpr int pollChecks = 15;
  // Said as the error when a firing is cancelled.
  static constexpr const char* cancelledText = "Opening the link was cancelled";

  explicit AppDeeplinkLauncher(Dependencies deps);
  ~AppDeeplinkLauncher() override;

  DeeplinkFiring fire(const QuickLink& link, const std::vector<ApplicationInfo>& apps, DeeplinkTrigger trigger,
                      Completion completion) override;

  struct Firing;
  // Calls `next` once an application with this identity runs (starting the workspace's first entry
  // for it when none does), else ends the firing with the error. Main thread.
  void ensureAppRunning(const std::string& appIdentity, const std::vector<ApplicationInfo>& apps,
                        const std::shared_ptr<Firing>& firing, std::function<void()> next);

 private:
  bool isRunning(const std::vector<std::string>& identities) const;
  void poll(std::shared_ptr<Firing> firing, std::vector<std::string> identities, std::string name, int check,
            std::function<void()> next);
  void openURL(const std::shared_ptr<Firing>& firing, const std::string& url, const std::string& scheme);

  Dependencies deps_;
  // Tasks that outlive the launcher find it gone.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace lw
