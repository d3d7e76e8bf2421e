/*
 * Drives the sync settings page: it checks the server account, exposes the engine's state as texts
 * and colours, and carries out the user's actions. A check goes through the crash flag, the
 * preflight, the guarded creation of a container and an asynchronous status answer, each of which
 * can end it with a text for the page. The results live in accountAvailable_, initError_,
 * accountProblem_ and notConfigured_, and changed() follows each update. container_ marks the
 * check still waiting for its answer, so late answers to older checks are dropped.
 */
#include "sync/sync_settings_view_model.h"

#include "base/settings.h"
#include "platform/cloud/sync_database.h"
#include "platform/cloud/sync_key_wrap.h"
#include "platform/cloud/sync_passphrase.h"
#include "platform/cloud/sync_password_file.h"
#include "store/store_services.h"
#include "sync/sync_engine.h"
#include "sync/sync_guards.h"
#include "sync/sync_log_buffer.h"

namespace lw {

using Level = SyncLogEntry::Level;

SyncSettingsViewModel::SyncSettingsViewModel(Dependencies deps) : deps_(std::move(deps)) {
  // Engine changes are passed on as the model's own, because the status texts are read from the
  // engine on demand and not stored here.
  engineChanges_ = deps_.engine.observeChanges([this] { changed(); });
}

SyncSettingsViewModel::~SyncSettingsViewModel() = default;

bool SyncSettingsViewModel::syncEnabled() const { return deps_.settings.boolValue(SyncEngine::kEnabledKey); }

// True only for the crash notice: checkAccount clears the flag once creation returns or throws, so
// a preflight or container failure shows its text without this offer.
bool SyncSettingsViewModel::noticeOffersRetry() const {
  return initError_.has_value() && SyncCrashGuard::didCrashOnPreviousAttempt(deps_.settings);
}

std::string SyncSettingsViewModel::accountText() const {
  // Three states: empty while no answer has come, then true or false.
  if (!accountAvailable_) return "Checking\u2026";
  return *accountAvailable_ ? "Signed in" : "Not signed in to the sync server";
}

std::string SyncSettingsViewModel::statusLabel() const { return deps_.engine.status().label(); }

SyncSettingsViewModel::DotColor SyncSettingsViewModel::statusColor() const {
  switch (deps_.engine.status().kind()) {
    case SyncStatus::Kind::paused:
    case SyncStatus::Kind::waiting:
      return DotColor::orange;
    case SyncStatus::Kind::error:
      return DotColor::red;
    case SyncStatus::Kind::idle:
      return DotColor::green;
    case SyncStatus::Kind::syncing:
      return DotColor::blue;
    case SyncStatus::Kind::disabled:
    case SyncStatus::Kind::offline:
      return DotColor::gray;
  }
  return DotColor::gray;
}

std::string SyncSettingsViewModel::lastSyncedLine() const {
  if (const auto& last = deps_.engine.lastSyncedAt()) return "Last synced " + deps_.relativeText(*last);
  return syncEnabled() ? "Not synced yet" : "";
}

// ---- the account check ----

void SyncSettingsViewModel::handleAppear() {
  deps_.analytics.track("sync_settings_viewed", {});
  // Comes before the preflight and the container, so a set-up that killed the process is not
  // repeated on each visit. The flag stays set until retry() resets it.
  if (SyncCrashGuard::didCrashOnPreviousAttempt(deps_.settings)) {
    accountAvailable_ = false;
    initError_ = kCrashedText;
    deps_.log.append("Skipping sync server init \u2014 previous attempt crashed", Level::warning);
    changed();
    return;
  }
  if (runPrechecks()) checkAccount();
}

// Returns true when the check may go on. On failure it has already set the notice, logged and
// notified, so callers just stop.
bool SyncSettingsViewModel::runPrechecks() {
  auto failure = SyncAccountPreflight::run(deps_.containerFactory);
  if (!failure) return true;
  accountAvailable_ = false;
  // A missing configuration is an expected state and is logged as a warning; settings that cannot
  // be inspected are logged as an error.
  notConfigured_ = failure->kind() == SyncAccountPreflight::Failure::Case::notConfigured;
  initError_ = notConfigured_ ? kNotConfiguredText : kCannotInspectText;
  deps_.log.append("Sync server preflight failed \u2014 " + failure->message(),
                   notConfigured_ ? Level::warning : Level::error);
  changed();
  return false;
}

void SyncSettingsViewModel::checkAccount() {
  // Repeated here because retry() comes straight to this method without passing handleAppear().
  if (!runPrechecks()) return;
  // The guard brackets the creation alone: a crash there is what must keep the next visit away,
  // while a slow or failed answer from the server is an ordinary outcome.
  SyncCrashGuard::begin(deps_.settings);
  std::shared_ptr<SyncContainer> made;
  std::optional<GuardedError> error;
  bool finished = SyncExceptionHandler::safeExecute(
      [&] { made = deps_.containerFactory.makeContainer(SyncEngine::kContainerIdentifier); }, &error);
  // Reached after a throw as well, since safeExecute returns false instead of rethrowing. Only a
  // process that dies inside the creation leaves the flag set.
  SyncCrashGuard::end(deps_.settings);
  // A factory can also finish without throwing and yield null; both cases show the same text, and
  // the log tells them apart.
  if (!finished || !made) {
    deps_.log.append(finished ? std::string("Sync server connection is nil")
                              : "Sync server connection creation threw: " + (error ? error->fullText() : std::string()),
                     Level::error);
    initError_ = kContainerFailedText;
    accountAvailable_ = false;
    changed();
    return;
  }
  // Stored before the status is asked for, so that an answer arriving during the call already
  // matches.
  container_ = made;
  std::weak_ptr<int> alive = alive_;
  made->accountStatus([this, alive, made](SyncResult<SyncAccountStatus> answer) {
    // The expiry test must stay first: container_ is reached through this, which is gone once
    // alive has expired.
    if (alive.expired() || container_ != made) return;  // gone, or a newer check took over
    // The check is over; a repeated answer would now find a null container_ and be ignored.
    container_.reset();
    accountProblem_.reset();
    if (!answer.ok()) {
      deps_.log.append("Failed to check sync account status: " + answer.error().fullText(), Level::error);
      accountAvailable_ = false;
      accountProblem_ = answer.error().localizedDescription();
    } else if (answer.value() == SyncAccountStatus::available) {
      deps_.log.append("Sync account is available", Level::info);
      accountAvailable_ = true;
    } else {
      deps_.log.append("Sync account status: " + std::to_string(static_cast<int>(answer.value())), Level::warning);
      accountAvailable_ = false;
      // Only these two statuses add an explanation; for the rest the page has just the "Not signed
      // in" text.
      if (answer.value() == SyncAccountStatus::noAccount) accountProblem_ = kLoginRefusedText;
      if (answer.value() == SyncAccountStatus::temporarilyUnavailable) accountProblem_ = kServerBusyText;
    }
    changed();
  });
}

// Clears the crash flag first, then every result of the last check. Emptying container_ makes a
// pending answer fail its match, and changed() shows "Checking" before the new check starts.
void SyncSettingsViewModel::retry() {
  SyncCrashGuard::reset(deps_.settings);
  initError_.reset();
  notConfigured_ = false;
  accountAvailable_.reset();
  accountProblem_.reset();
  container_.reset();
  changed();
  checkAccount();
}

// ---- actions ----

void SyncSettingsViewModel::setSyncEnabled(bool on) {
  // Setting the value it already has does nothing, so the engine is not started twice and no event
  // is tracked.
  if (on == syncEnabled()) return;
  // Saved before the engine starts or stops, so the stored setting is already the new one when the
  // engine acts.
  deps_.settings.setBool(SyncEngine::kEnabledKey, on);
  if (on) {
    deps_.engine.start();
    deps_.analytics.track("sync_enabled", {});
  } else {
    deps_.engine.stop();
    deps_.analytics.track("sync_disabled", {});
  }
  changed();
}

void SyncSettingsViewModel::syncNow() { deps_.engine.performSync(); }

void SyncSettingsViewModel::resetSyncData() { deps_.engine.resetSyncData(); }

SyncServerSettings SyncSettingsViewModel::serverSettings() const { return SyncServerSettings::read(deps_.settings); }

bool SyncSettingsViewModel::hasStoredPassword() const {
  auto stored = SyncPasswordFile::read(deps_.configFolder);
  // A file that cannot be read counts as a stored password; only a successful read that finds none
  // gives false.
  return !stored || stored.value().has_value();
}

Result<void> SyncSettingsViewModel::saveServerSettings(const SyncServerSettings& server,
                                                       const std::optional<std::string>& password,
                                                       const std::optional<std::string>& syncPassphrase) {
  // Validated before anything is written, so a passphrase that is too short leaves the password
  // file and the settings as they were.
  if (syncPassphrase && !SyncKeyWrap::isLongEnough(*syncPassphrase)) return Error{SyncKeyWrap::kShortPassphraseText};
  if (password) {
    // A failed password write returns before the server settings are touched, so new settings are
    // not saved beside an old password.
    if (auto written = SyncPasswordFile::write(deps_.configFolder, *password); !written) return written.error();
  }
  server.write(deps_.settings);
  if (syncPassphrase && deps_.passphrase) {
    deps_.passphrase->set(*syncPassphrase);
    // Runs after both the settings and the passphrase are in place, so this sync is requested with
    // the new values.
    deps_.engine.performSync();
  }
  // Earlier results belong to the old settings, so the account is checked afresh. Success here
  // means the values were saved; the account answer comes later through changed().
  retry();
  return {};
}

}  // namespace lw
