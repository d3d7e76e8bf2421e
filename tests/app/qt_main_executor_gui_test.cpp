// The application's main executor with work posted from other threads: a task is run and freed on
// the main thread, so what it holds (a completion holding the last owner of a request queue) is
// never freed on that queue's own thread, where freeing it would join the thread to itself.

#include "app/qt_main_executor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <atomic>
#include <thread>

#include "base/clock.h"
#include "base/files.h"
#include "base/settings.h"
#include "platform/cloud/postgres/postgres_sync_container.h"
#include "support/qt_application.h"
#include "support/store_service_fakes.h"
#include "support/sync_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/sync_engine.h"
#include "sync/sync_log_buffer.h"
#include "sync/sync_settings_view_model.h"

namespace lw {
namespace {

TEST(QtMainExecutor, TasksPostedFromAnotherThreadAreFreedOnTheMainThread) {
  ensureApplication();
  QtMainExecutor main;
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> ran{0};
  std::atomic<int> freedElsewhere{0};
  struct Held {
    std::thread::id mainThread;
    std::atomic<int>* freedElsewhere;
    ~Held() {
      if (std::this_thread::get_id() != mainThread) ++*freedElsewhere;
    }
  };
  constexpr int kTasks = 20000;
  std::thread poster([&] {
    for (int i = 0; i < kTasks; ++i) {
      std::shared_ptr<Held> held(new Held{mainThread, &freedElsewhere});
      main.post([held = std::move(held), &ran] { ++ran; });
    }
  });
  EXPECT_TRUE(waitWithEvents([&] { return ran == kTasks; }, std::chrono::seconds(60)));
  poster.join();
  QApplication::processEvents();
  EXPECT_EQ(freedElsewhere, 0);
}

// Saving the sync server settings drops the page's account check while its answer is on the way;
// the answer then holds the last owner of the check's connection queue.
TEST(QtMainExecutor, SavingTheSyncSettingsOverAnAccountCheckUnderWayIsSafe) {
  ensureApplication();
  QtMainExecutor main;
  Clock& clock = SystemClock::shared();
  files::TemporaryDirectory dir;
  auto settings = Settings::inMemory();
  SyncLogBuffer log(clock);
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  testing::FakeSyncProfileStore store;
  PostgresSyncContainerFactory factory(
      PostgresSyncDependencies{*settings, clock, main, dir.path() / "config", dir.path() / "data"});
  SyncEngine engine(SyncEngine::Dependencies{*settings,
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
                                             {}});
  SyncSettingsViewModel model(
      {*settings, engine, log, factory, analytics, dir.path() / "config", [](Date) { return std::string(); }});
  SyncServerSettings nowhere;
  nowhere.host = (dir.path() / "no-server-here").string();  // answers at once: nothing listens there
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(model.saveServerSettings(nowhere, std::nullopt).ok());
    QApplication::processEvents();
  }
  EXPECT_TRUE(waitWithEvents([&] { return model.accountAvailable().has_value(); }));
  EXPECT_EQ(model.accountAvailable(), false);
}

}  // namespace
}  // namespace lw
