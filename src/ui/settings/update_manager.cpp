/*
 * Decides when update checks start and turns the backend's answers into state and text to show.
 * Launch and activation lead to a silent check, held back by several flags; checks the user asks
 * for go to the backend more directly. Results come in through the did methods, which log at once
 * but change the flags in tasks posted to the main executor. Each of those tasks ends by calling
 * changed(), so observers see a finished update rather than half of one.
 */
#include "ui/settings/update_manager.h"

#include <cstdint>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "ui/common/relative_date_text.h"

namespace lw {

namespace {
constexpr const char* kChecking = "Checking for updates...";
}

UpdateManager::UpdateManager(Dependencies deps) : deps_(std::move(deps)) {
  // The user's choice survives launches; nothing contacts the feed until checks are on.
  automaticUpdatesEnabled_ = deps_.settings.boolValue(Defaults::kAutomaticUpdateCheckKey);
  // The backend gets this object before it is configured or asked for anything.
  deps_.backend.start(*this);
  configureUpdater();
  // Only chooses what to log: the backend's own URL comes first, then a non-empty build setting.
  // The setting is not handed to the backend here.
  if (auto feed = deps_.backend.feedURL())
    log::line("\U0001F517 Using feed URL: " + *feed);
  else if (deps_.feedURLSetting && !deps_.feedURLSetting->empty())
    log::line("\U0001F517 Feed URL from build settings: " + *deps_.feedURLSetting);
  else
    log::line("\u274C No feed URL found!");
}

UpdateManager::~UpdateManager() = default;

void UpdateManager::configureUpdater() {
  deps_.backend.setAutomaticallyChecksForUpdates(automaticUpdatesEnabled_);
  // Posted, so the flag is not yet updated when the constructor returns; a silent check tried
  // before the task runs sees the old value.
  onMain([this] { canCheckForUpdates_ = deps_.backend.canCheckForUpdates(); });
  if (auto date = deps_.backend.lastUpdateCheckDate()) lastUpdateCheckDate_ = date;
}

// Runs a change on the main executor and then reports it. The weak pointer to alive_ lets a task
// that is still queued when the manager is destroyed return without touching it.
void UpdateManager::onMain(std::function<void()> change) {
  deps_.mainExecutor.post([this, alive = std::weak_ptr<int>(alive_), change = std::move(change)] {
    if (alive.expired()) return;
    change();
    changed();
  });
}

void UpdateManager::applicationWillFinishLaunching() { checkForUpdatesSilently(); }

// Gives a launch check that was skipped another chance: skipping leaves hasCheckedThisSession_
// false, so the next activation tries again.
void UpdateManager::applicationDidBecomeActive() {
  if (hasCheckedThisSession_) return;
  checkForUpdatesSilently();
}

void UpdateManager::checkForUpdatesSilently() {
  if (!canCheckForUpdates_ || updateCheckInProgress_ || hasCheckedThisSession_ || !automaticUpdatesEnabled_) {
    log::line("\U0001F504 Skipping update check - already in progress, not allowed, or already checked this session");
    return;
  }
  log::line("\U0001F50D Starting silent update check...");
  // Both flags are set before the backend is called, so another silent check cannot start
  // meanwhile. The first is cleared when a result arrives; the second stays set to limit silent
  // checks to one a session.
  updateCheckInProgress_ = true;
  hasCheckedThisSession_ = true;
  deps_.backend.checkForUpdatesInBackground();
  recordUpdateCheckDate();
}

void UpdateManager::checkForUpdates() {
  if (!canCheckForUpdates_) return;
  updateCheckInProgress_ = false;
  deps_.backend.checkForUpdates();
  recordUpdateCheckDate();
}

// Unlike checkForUpdates, does not ask canCheckForUpdates_ first, and it replaces the last result
// with a progress text. Resetting the session flag also permits another silent check later.
void UpdateManager::forceCheckForUpdates() {
  log::line("\U0001F50D Initiating force update check...");
  lastUpdateCheckResult_ = kChecking;
  updateCheckInProgress_ = false;
  hasCheckedThisSession_ = false;
  deps_.backend.checkForUpdates();
  recordUpdateCheckDate();
}

// Takes no value: each call flips the setting, then passes it to the backend and stores it for the
// next launch.
void UpdateManager::setAutomaticUpdatesEnabled() {
  automaticUpdatesEnabled_ = !automaticUpdatesEnabled_;
  deps_.backend.setAutomaticallyChecksForUpdates(automaticUpdatesEnabled_);
  deps_.settings.setBool(Defaults::kAutomaticUpdateCheckKey, automaticUpdatesEnabled_);
  changed();
}

// Called right after a check is started, so the date is that of the attempt, whatever its outcome.
void UpdateManager::recordUpdateCheckDate() {
  lastUpdateCheckDate_ = deps_.clock.now();
  deps_.settings.setDate(kLastUpdateCheckDateKey, *lastUpdateCheckDate_);
  changed();
}

// Divisions round down: 5400 seconds gives "Every hour", 129600 (36 hours) gives "Daily" and
// 172800 gives "Every 2 days".
std::string UpdateManager::intervalDescription(double seconds) {
  const auto s = static_cast<std::int64_t>(seconds);
  if (s < 3600) return "Every " + std::to_string(s / 60) + " minutes";
  if (s < 86400) {
    const auto h = s / 3600;
    return h == 1 ? "Every hour" : "Every " + std::to_string(h) + " hours";
  }
  const auto d = s / 86400;
  return d == 1 ? "Daily" : "Every " + std::to_string(d) + " days";
}

std::string UpdateManager::updateIntervalDescription() const {
  return intervalDescription(deps_.backend.updateCheckInterval());
}

std::string UpdateManager::lastCheckDescription() const {
  if (!lastUpdateCheckDate_) return "Never";
  return relativeDateText(*lastUpdateCheckDate_, deps_.clock.now(), RelativeUnits::full);
}

void UpdateManager::logVersion() const {
  if (!deps_.appVersion.empty() && !deps_.buildNumber.empty())
    log::line("\U0001F4F1 Current app version: " + deps_.appVersion + " (build " + deps_.buildNumber + ")");
}

void UpdateManager::didFinishLoadingAppcast(const std::vector<AppcastItem>& items) {
  log::line("\u2705 Successfully loaded appcast with " + std::to_string(items.size()) + " items");
  if (!deps_.appVersion.empty() && !deps_.buildNumber.empty() && !deps_.appIdentity.empty()) {
    logVersion();
    log::line("\U0001F4F1 Bundle identifier: " + deps_.appIdentity);
  }
  for (const AppcastItem& item : items) {
    log::line("\U0001F310 Appcast item: " + item.displayVersionString + " (build " + item.versionString + ")");
    log::line("   - Title: " + item.title.value_or("No title"));
    log::line("   - Date: " + (item.date ? item.date->iso8601() : std::string("No date")));
    log::line("   - Minimum system version: " + item.minimumSystemVersion.value_or("None"));
    log::line("   - Download URL: " + item.downloadPage.value_or("No URL"));
    log::line("   - OS version: " + deps_.osVersion);
  }
  onMain([this] { canCheckForUpdates_ = deps_.backend.canCheckForUpdates(); });
}

// Only logs how each item compares with the running version; it selects nothing. An empty app
// version is compared as "0".
void UpdateManager::evaluatingBestValidUpdate(const std::vector<AppcastItem>& items) {
  log::line("\U0001F50D Evaluating the best valid update among " + std::to_string(items.size()) + " items");
  const std::string current = deps_.appVersion.empty() ? "0" : deps_.appVersion;
  for (const AppcastItem& item : items) {
    log::line("\U0001F50D Evaluating item: " + item.displayVersionString);
    log::line("   - Version string: " + item.versionString);
    log::line(std::string("   - Is newer: ") + (isNewerVersion(item.versionString, current) ? "true" : "false"));
  }
}

void UpdateManager::didNotFindUpdate(const UpdateError& error) {
  log::line("\u2139\uFE0F No updates available");
  log::line("\u2753 Error details: " + error.description);
  log::line("\u2753 Error domain: " + error.domain);
  log::line("\u2753 Error code: " + std::to_string(error.code));
  logVersion();
  onMain([this] {
    lastUpdateCheckResult_ = "\u2705 You're up to date! No newer version available.";
    updateAvailable_ = false;
    updateInProgress_ = false;
    updateCheckInProgress_ = false;
    canCheckForUpdates_ = deps_.backend.canCheckForUpdates();
  });
}

void UpdateManager::didFindValidUpdate(const AppcastItem& item) {
  log::line("\U0001F389 Found update: " + item.displayVersionString);
  // Copies the version text, since the item is only a reference and may be gone when the task
  // runs. updateInProgress_ then stays set until didCloseOffer or a later result clears it.
  onMain([this, version = item.displayVersionString] {
    lastUpdateCheckResult_ = "\U0001F389 Update available! Version " + version + " found.";
    updateAvailable_ = true;
    updateInProgress_ = true;
    updateCheckInProgress_ = false;
    canCheckForUpdates_ = deps_.backend.canCheckForUpdates();
  });
}

void UpdateManager::didAbort(const UpdateError& error) {
  const std::string text = "\u274C Update check failed: " + error.description;
  log::line(text);
  // updateAvailable_ is left alone: a failed check says nothing about an update found earlier.
  onMain([this, text] {
    lastUpdateCheckResult_ = text;
    updateInProgress_ = false;
    updateCheckInProgress_ = false;
    canCheckForUpdates_ = deps_.backend.canCheckForUpdates();
  });
}

void UpdateManager::didCloseOffer() {
  // The found update was handled or put off: checks are possible again this session.
  onMain([this] {
    updateInProgress_ = false;
    canCheckForUpdates_ = deps_.backend.canCheckForUpdates();
  });
}

}  // namespace lw
