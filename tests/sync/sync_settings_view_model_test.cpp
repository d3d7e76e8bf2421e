/*
 * Drives the sync settings view model against a real sync engine that talks to an in-memory
 * server. Work is queued on a manually run executor, so a test can look at the state while the
 * account check is pending, then call runUntilIdle and look at the result. The model, the engine
 * and the crash guard share one settings object, which is how an enabled switch or an unfinished
 * attempt reaches the model. Analytics events and log entries are recorded and compared by their
 * text.
 */
#include "sync/sync_settings_view_model.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/cloud/sync_password_file.h"
#include "support/store_service_fakes.h"
#include "support/sync_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/sync_engine.h"
#include "sync/sync_guards.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using Request = FakeSyncContainer::Request;

// Holds everything the model depends on, while the model itself is made inside each test. That
// lets a test prepare settings, account status or factory answers before the model first sees
// them.
class SyncSettingsViewModelTest : public ::testing::Test {
 protected:
  // The injected time formatter writes the age in whole seconds, so a date 30 seconds old reads
  // "<30 s>" and does not depend on locale or wording.
  std::unique_ptr<SyncSettingsViewModel> makeModel() {
    return std::make_unique<SyncSettingsViewModel>(SyncSettingsViewModel::Dependencies{
        *settings, engine, log, factory, analytics, dir.path(),
        [this](Date then) { return "<" + std::to_string(int(clock.now().secondsSince(then))) + " s>"; }});
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& e : analytics.events) out.push_back(e.name);
    return out;
  }
  // Compares whole messages, not parts of them.
  bool logged(const std::string& text) const {
    for (const auto& entry : log.entries())
      if (entry.message == text) return true;
    return false;
  }

  // Declaration order matters here: main is built from clock, container from server and main,
  // factory from container. The engine uses nearly all of them, so it comes last and is destroyed
  // first.
  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor main{clock};
  files::TemporaryDirectory dir;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  SyncLogBuffer log{clock};
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  testing::FakeSyncProfileStore store;
  FakeSyncServer server;
  std::shared_ptr<FakeSyncContainer> container = server.makeContainer("user", std::string(32, 'k'), main);
  FakeSyncContainerFactory factory{container};
  SyncEngine engine{SyncEngine::Dependencies{*settings,
                                             clock,
                                             main,
                                             store,
                                             factory,
                                             log,
                                             analytics,
                                             [](const std::string&) { return false; },
                                             crashes,
                                             dir.path() / "data",
                                             "1.0",
                                             {},
                                             {}}};
};

TEST_F(SyncSettingsViewModelTest, AnAvailableAccountEnablesTheSwitch) {
  auto model = makeModel();
  model->handleAppear();
  // The account request is only queued at this point. Until the executor runs, the model shows the
  // waiting text, keeps the switch disabled and still offers the server settings.
  EXPECT_EQ(model->accountText(), "Checking\u2026");
  EXPECT_FALSE(model->switchEnabled());
  EXPECT_TRUE(model->accountOffersServerSettings());
  main.runUntilIdle();
  EXPECT_EQ(model->accountAvailable(), true);
  EXPECT_EQ(model->accountText(), "Signed in");
  EXPECT_TRUE(model->switchEnabled());
  EXPECT_FALSE(model->accountOffersServerSettings());
  EXPECT_FALSE(model->initError());
  EXPECT_EQ(events(), std::vector<std::string>{"sync_settings_viewed"});
  EXPECT_TRUE(logged("Sync account is available"));
}

TEST_F(SyncSettingsViewModelTest, ARefusedOrFailedAccountSaysWhyAndTheSwitchOnlyTurnsOff) {
  // Sync is already on before the model is made. This is what keeps the switch usable below,
  // although the account is refused.
  settings->setBool(SyncEngine::kEnabledKey, true);
  container->setAccountStatus(SyncAccountStatus::noAccount);
  auto model = makeModel();
  model->handleAppear();
  main.runUntilIdle();
  EXPECT_EQ(model->accountAvailable(), false);
  EXPECT_EQ(model->accountText(), "Not signed in to the sync server");
  EXPECT_EQ(model->accountProblem(), SyncSettingsViewModel::kLoginRefusedText);
  EXPECT_TRUE(model->accountOffersServerSettings());
  EXPECT_TRUE(model->showsSyncNow());  // it follows the setting only
  EXPECT_TRUE(model->switchEnabled()) << "sync that is on can be switched off";
  // Once sync is off there is nothing left to switch off, and without an account it cannot be
  // switched on, so the switch becomes disabled.
  model->setSyncEnabled(false);
  EXPECT_FALSE(model->switchEnabled());
  EXPECT_FALSE(model->initError());
  // The log gives the status as a number; noAccount appears as 3.
  EXPECT_TRUE(logged("Sync account status: 3"));

  // Fails just the next request. The container's status is still noAccount, so seeing "offline"
  // afterwards shows that the error's own text has replaced the refusal text.
  container->failNextRequest(Request::accountStatus,
                             SyncDatabaseError(SyncDatabaseError::Code::networkUnavailable, "offline"));
  model->retry();
  main.runUntilIdle();
  EXPECT_EQ(model->accountAvailable(), false);
  EXPECT_EQ(model->accountProblem(), "offline");
  EXPECT_FALSE(model->initError());
}

TEST_F(SyncSettingsViewModelTest, APreviousCrashShowsTheNoticeWithRetry) {
  // A begin without a matching end leaves its mark in the settings, exactly what a process that
  // died during set-up would leave behind.
  SyncCrashGuard::begin(*settings);  // the last attempt never ended
  auto model = makeModel();
  model->handleAppear();
  ASSERT_TRUE(model->initError());
  EXPECT_EQ(*model->initError(), SyncSettingsViewModel::kCrashedText);
  EXPECT_TRUE(model->noticeOffersRetry());
  EXPECT_FALSE(model->noticeOffersServerSettings());
  // While the mark stands, the model must not even create a container, or the same crash could
  // repeat at every visit.
  EXPECT_EQ(factory.creations, 0);
  EXPECT_TRUE(logged("Skipping sync server init \u2014 previous attempt crashed"));

  // Retry clears both the notice and the mark at once, then queues a new account check. That is
  // why these expectations come before the executor runs.
  model->retry();
  EXPECT_FALSE(model->initError());
  EXPECT_EQ(model->accountText(), "Checking\u2026");
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
  main.runUntilIdle();
  EXPECT_EQ(model->accountAvailable(), true);
}

TEST_F(SyncSettingsViewModelTest, NoServerOrAFailedConnectionShowsTheNoticeWithoutRetry) {
  // With no server configured, trying again cannot help, so the notice points to the server
  // settings and leaves out the retry button.
  factory.preflightAnswer = SyncContainerFactory::Preflight::notConfigured;
  auto model = makeModel();
  model->handleAppear();
  ASSERT_TRUE(model->initError());
  EXPECT_EQ(*model->initError(), SyncSettingsViewModel::kNotConfiguredText);
  EXPECT_FALSE(model->noticeOffersRetry());
  EXPECT_TRUE(model->noticeOffersServerSettings());

  factory.preflightAnswer = SyncContainerFactory::Preflight::configured;
  // Now the preflight passes but creating the container throws. The model turns the exception into
  // a notice that offers neither action.
  factory.creation = FakeSyncContainerFactory::Creation::throwsStandardException;
  model->retry();
  ASSERT_TRUE(model->initError());
  EXPECT_EQ(*model->initError(), SyncSettingsViewModel::kContainerFailedText);
  EXPECT_FALSE(model->noticeOffersRetry());
  EXPECT_FALSE(model->noticeOffersServerSettings());
  // An exception that was caught is not a crash: the guard must be ended on this path too, or the
  // next visit would show the crash notice.
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
}

TEST_F(SyncSettingsViewModelTest, TheCrashGuardCoversTheConnectionSetUpNotTheAccountAnswer) {
  // Keeps the account answer back, so the test can look at the guard while the request is still
  // open.
  container->holdNext(Request::accountStatus);
  auto model = makeModel();
  model->handleAppear();
  main.runUntilIdle();
  // Proves that the request really is waiting; otherwise the next check would say nothing about an
  // unanswered server.
  ASSERT_EQ(container->heldCount(), 1u);
  // A server that never answers must not read as a crash at the next visit.
  EXPECT_FALSE(SyncCrashGuard::didCrashOnPreviousAttempt(*settings));
  container->releaseHeld();
  main.runUntilIdle();
  EXPECT_EQ(model->accountAvailable(), true);
}

TEST_F(SyncSettingsViewModelTest, TheSwitchStartsAndStopsTheEngineAndTheStatusFollows) {
  // handleAppear is not called in this test. The status lines come from the setting and the
  // engine, without an account check by the model.
  auto model = makeModel();
  EXPECT_EQ(model->statusLabel(), "Off");
  EXPECT_EQ(model->statusColor(), SyncSettingsViewModel::DotColor::gray);
  EXPECT_EQ(model->lastSyncedLine(), "");
  EXPECT_FALSE(model->showsSyncNow());

  model->setSyncEnabled(true);
  EXPECT_TRUE(settings->boolValue(SyncEngine::kEnabledKey));
  // The line appears as soon as sync is on, before the first run has finished, because the
  // executor has not run yet.
  EXPECT_EQ(model->lastSyncedLine(), "Not synced yet");
  main.runUntilIdle();
  EXPECT_EQ(model->statusColor(), SyncSettingsViewModel::DotColor::green);
  // The first sync finished at the unmoved clock time, so advancing by 30 seconds gives an age of
  // exactly 30.
  clock.advance(Seconds(30));
  EXPECT_EQ(model->lastSyncedLine(), "Last synced <30 s>");

  model->setSyncEnabled(false);
  EXPECT_FALSE(engine.isStarted());
  EXPECT_EQ(model->statusColor(), SyncSettingsViewModel::DotColor::gray);
  // No "sync_settings_viewed" here, since the model was not told that the view appeared.
  EXPECT_EQ(events(), (std::vector<std::string>{"sync_enabled", "sync_disabled"}));
}

TEST_F(SyncSettingsViewModelTest, ServerSettingsKeepThePasswordOutOfTheDefaults) {
  auto model = makeModel();
  SyncServerSettings server{"db.example", 5433, "sync", "alice"};
  // The password is handed over apart from the server settings, which have no field for it, and
  // ends up in its own file in the data folder.
  ASSERT_TRUE(model->saveServerSettings(server, std::string("pa55")));
  EXPECT_EQ(model->serverSettings().host, "db.example");
  EXPECT_EQ(model->serverSettings().port, 5433);
  EXPECT_EQ(SyncPasswordFile::read(dir.path()).value(), "pa55");
  // Searches the whole settings dump as text, so the password would be found under whatever key it
  // was stored.
  EXPECT_EQ(settings->snapshot().dump().find("pa55"), std::string::npos);
  // Saving checks the account again.
  EXPECT_EQ(model->accountText(), "Checking\u2026");
  main.runUntilIdle();
  EXPECT_EQ(model->accountAvailable(), true);
}

}  // namespace
}  // namespace lw
