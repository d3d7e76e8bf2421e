/*
 * Takes one quick link from the request to the desktop's URL opener and reports a single outcome.
 * A shared Firing travels through the steps: the address check, the start of the application where
 * one is needed, the polling until it runs, and the hand-over to a worker. Its done flag and
 * completion are touched on the main thread, so results from other threads are posted back there.
 * The main-thread steps that return to the launcher after a wait test alive_ first, because the
 * launcher may be destroyed in between.
 */
#include "integrations/deeplink_launcher.h"

#include <algorithm>

#include "base/executor.h"
#include "base/log.h"
#include "integrations/app_presets.h"
#include "model/application_info.h"
#include "model/launch_rules.h"
#include "model/quick_link.h"
#include "platform/apps/app_identity_at_path.h"
#include "platform/apps/running_applications.h"
#include "platform/apps/url_opener.h"

namespace lw {

std::string DeeplinkError::description() const {
  switch (kind) {
    case Kind::invalidURL:
      return "Invalid URL: " + value;
    case Kind::appLaunchTimeout:
      return value + " did not launch within 3 seconds";
    case Kind::appNotFound:
      return "App with bundle ID " + value + " not found in profile";
    case Kind::noHandler:
      return "No application can open " + value + " links";
  }
  return {};
}

// One firing: ends once, on the main thread.
struct AppDeeplinkLauncher::Firing {
  DeeplinkLauncher::Completion completion;
  std::atomic<bool> cancelled{false};
  bool done = false;

  // Later results are dropped once done is set. It is set before the callback runs, so a
  // completion that leads back here cannot run twice.
  void finish(std::optional<std::string> error) {
    if (done) return;
    done = true;
    if (auto c = std::exchange(completion, nullptr)) c(std::move(error));
  }
  void fail(const DeeplinkError& error) { finish(error.description()); }
  // True (and the firing ended) when it was cancelled or already ended.
  bool stopped() {
    // A cancel request becomes a completion here, which is why each stage asks this before it goes
    // on.
    if (!done && cancelled) finish(std::string(cancelledText));
    return done;
  }
};

namespace {

std::string schemeOf(std::string_view url) { return launch::asciiLowercased(url.substr(0, url.find(':'))); }

}  // namespace

AppDeeplinkLauncher::AppDeeplinkLauncher(Dependencies deps) : deps_(std::move(deps)) {
  // ensureAppRunning calls this without testing it, so it must be filled in here.
  if (!deps_.appIdentityAtPath) deps_.appIdentityAtPath = apps::appIdentityAtPath;
}

AppDeeplinkLauncher::~AppDeeplinkLauncher() { *alive_ = false; }

DeeplinkFiring AppDeeplinkLauncher::fire(const QuickLink& link, const std::vector<ApplicationInfo>& apps,
                                         DeeplinkTrigger trigger, Completion completion) {
  auto firing = std::make_shared<Firing>();
  firing->completion = std::move(completion);
  std::weak_ptr<Firing> weak = firing;
  // The handle holds a weak reference: keeping it does not keep the firing or its completion
  // alive, and cancelling after the last step has let go does nothing.
  DeeplinkFiring handle([weak, &main = deps_.main] {
    auto f = weak.lock();
    if (!f) return;
    // The flag is atomic and set at once, but the ending is posted, as done and completion belong
    // to the main thread. The completion therefore does not run inside this assignment.
    f->cancelled = true;
    main.post([f] { f->stopped(); });
  });

  // Only an absolute URL reaches the opener: "--help" or a bare word would be read as something else.
  if (!launch::isAbsoluteUrlWithScheme(link.url)) {
    // The completion runs before fire returns here, so the caller may get the error before it
    // holds the handle.
    firing->fail({DeeplinkError::Kind::invalidURL, link.url});
    return handle;
  }
  const std::string scheme = schemeOf(link.url);
  // A file link nobody clicked could run or open anything the path names.
  if (trigger == DeeplinkTrigger::workspaceLaunch && scheme == "file") {
    log::line("🔗 DeeplinkLauncher: not opening file link '" + link.name + "' on workspace launch");
    firing->fail({DeeplinkError::Kind::invalidURL, link.url});
    return handle;
  }
  // A link with an application but no preset action goes straight to the opener and starts nothing
  // itself.
  if (link.appIdentity && link.presetActionId) {
    ensureAppRunning(*link.appIdentity, apps, firing,
                     [this, firing, url = link.url, scheme] { openURL(firing, url, scheme); });
  } else {
    openURL(firing, link.url, scheme);
  }
  return handle;
}

// Asks for the running applications anew on each call, so repeated polls see a new start.
// Applications without an identity cannot match.
bool AppDeeplinkLauncher::isRunning(const std::vector<std::string>& identities) const {
  for (const auto& app : deps_.running.runningApplications())
    if (app.appIdentity && std::find(identities.begin(), identities.end(), *app.appIdentity) != identities.end())
      return true;
  return false;
}

void AppDeeplinkLauncher::ensureAppRunning(const std::string& appIdentity, const std::vector<ApplicationInfo>& apps,
                                           const std::shared_ptr<Firing>& firing, std::function<void()> next) {
  // A preset application runs under its desktop-file id here, not under the stored identifier.
  const auto identities = applicationIdentities(appIdentity);
  if (isRunning(identities)) {
    next();
    return;
  }
  const ApplicationInfo* target = nullptr;
  // The first match in the caller's order wins. The pointer is good only while `apps` lives, so
  // the later steps get a copy of the name.
  for (const auto& app : apps) {
    auto id = deps_.appIdentityAtPath(app.path);
    if (id && std::find(identities.begin(), identities.end(), *id) != identities.end()) {
      target = &app;
      break;
    }
  }
  if (!target) {
    firing->fail({DeeplinkError::Kind::appNotFound, appIdentity});
    return;
  }
  log::line("🔗 DeeplinkLauncher: starting " + target->name + " for " + appIdentity);
  auto alive = alive_;
  // This callback may come on any thread, so it just posts; the firing is examined on the main
  // thread.
  deps_.openApplication(*target, [this, alive, firing, identities, name = target->name,
                                  next = std::move(next)](std::optional<std::string> error) mutable {
    deps_.main.post([this, alive, firing, identities = std::move(identities), name = std::move(name),
                     next = std::move(next), error = std::move(error)]() mutable {
      // alive_ comes first because what follows uses the launcher. A firing cancelled during the
      // start ends here and is not polled.
      if (!*alive || firing->stopped()) return;
      if (error) {
        firing->finish(std::move(error));
        return;
      }
      poll(firing, std::move(identities), std::move(name), 1, std::move(next));
    });
  });
}

void AppDeeplinkLauncher::poll(std::shared_ptr<Firing> firing, std::vector<std::string> identities, std::string name,
                               int check, std::function<void()> next) {
  auto alive = alive_;
  // The first check comes at 0.2 s and the fifteenth at 3.0 s, which is the "3 seconds" in the
  // timeout text. A change to pollInterval or pollChecks needs that text changed too.
  deps_.main.postAfter(pollInterval, [this, alive, firing, identities = std::move(identities), name = std::move(name),
                                      check, next = std::move(next)]() mutable {
    if (!*alive || firing->stopped()) return;
    if (isRunning(identities)) {
      next();
      return;
    }
    // Tested after isRunning, so an application that appears by the last check still counts.
    if (check >= pollChecks) {
      firing->fail({DeeplinkError::Kind::appLaunchTimeout, name});
      return;
    }
    poll(std::move(firing), std::move(identities), std::move(name), check + 1, std::move(next));
  });
}

void AppDeeplinkLauncher::openURL(const std::shared_ptr<Firing>& firing, const std::string& url,
                                  const std::string& scheme) {
  // The last point where a cancel keeps the URL from being opened. After it the completion may
  // still say cancelled, and finish then drops the worker's result.
  if (firing->stopped()) return;
  // The task refers to the opener and the main executor instead of `this`, so it can run after the
  // launcher is gone as long as those two still exist.
  deps_.worker.post([&urls = deps_.urls, &main = deps_.main, firing, url, scheme] {
    // Web links open through xdg-open's own browser fallback even where no default is recorded.
    bool handled = scheme == "http" || scheme == "https" || urls.hasHandler(scheme);
    std::optional<DeeplinkError> error;
    // Without a handler the opener is not called at all; a missing handler and a failed open give
    // the same error, naming the scheme.
    if (!handled || urls.open(url) == platform::UrlOpener::Result::failed)
      error = DeeplinkError{DeeplinkError::Kind::noHandler, scheme};
    main.post([firing, error = std::move(error)] {
      if (error)
        firing->fail(*error);
      else
        firing->finish(std::nullopt);
    });
  });
}

}  // namespace lw
