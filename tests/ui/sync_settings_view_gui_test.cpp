#include "ui/settings/sync_settings_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "platform/cloud/fake_sync_server.h"
#include "platform/cloud/sync_passphrase.h"
#include "platform/cloud/sync_password_file.h"
#include "platform/cloud/sync_server_settings.h"
#include "support/qt_application.h"
#include "support/store_service_fakes.h"
#include "support/sync_fakes.h"
#include "support/telemetry_fakes.h"
#include "sync/cloudkit_sync_engine.h"
#include "sync/sync_log_buffer.h"

namespace lw {
namespace {

using Request = FakeSyncContainer::Request;

QMessageBox* openBox(QWidget* parent, const char* name) {
  QApplication::processEvents();
  return parent->findChild<QMessageBox*>(name);
}

QAbstractButton* buttonNamed(QMessageBox* box, const QString& text) {
  for (auto* button : box->buttons())
    if (button->text() == text) return button;
  return nullptr;
}

class SyncSettingsPage : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }

  SyncSettingsPage() {
    settings->setBool(CloudKitSyncEngine::kEnabledKey, true);
    view = std::make_unique<SyncSettingsView>(SyncSettingsView::Dependencies{
        *settings, engine, log, factory, analytics, clock, dir.path() / "config", &passphrase});
    view->show();
    main.runUntilIdle();
    QApplication::processEvents();
  }

  std::string defaultsText() const {
    std::ifstream in(dir.path() / "config" / "defaults.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor main{clock};
  files::TemporaryDirectory dir;
  std::unique_ptr<Settings> settings =
      std::make_unique<Settings>(std::make_unique<JsonFileSettingsBackend>(dir.path() / "config" / "defaults.json"));
  SyncLogBuffer log{clock};
  testing::RecordingAnalytics analytics;
  testing::RecordingCrashReporter crashes;
  testing::FakeSyncProfileStore store;
  FakeSyncServer server;
  std::shared_ptr<FakeSyncContainer> container = server.makeContainer("user", std::string(32, 'k'), main);
  FakeSyncContainerFactory factory{container};
  CloudKitSyncEngine engine{CloudKitSyncEngine::Dependencies{*settings,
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
  SyncPassphrase passphrase;
  std::unique_ptr<SyncSettingsView> view;
};

TEST_F(SyncSettingsPage, ThePasswordGoesToItsOwnFileAndThePassphraseNowhereButTheDefaultsKeepTheCaFile) {
  container->setAccountStatus(SyncAccountStatus::noAccount);
  view->model().retry();
  main.runUntilIdle();
  QApplication::processEvents();
  auto* open = view->findChild<QPushButton*>("accountServerSettings");
  ASSERT_NE(open, nullptr);
  ASSERT_TRUE(open->isVisibleTo(view.get()));
  open->click();
  QApplication::processEvents();
  auto* dialog = view->findChild<QDialog*>("syncServerSettings");
  ASSERT_NE(dialog, nullptr);
  dialog->findChild<QLineEdit*>("host")->setText("sync.example.org");
  dialog->findChild<QLineEdit*>("user")->setText("alice");
  dialog->findChild<QLineEdit*>("password")->setText("correct horse");
  dialog->findChild<QLineEdit*>("caCertificate")->setText("/etc/ssl/private-ca.pem");
  dialog->findChild<QLineEdit*>("syncPassphrase")->setText("battery staple");
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();
  QApplication::processEvents();

  EXPECT_NE(defaultsText().find("sync.example.org"), std::string::npos);
  EXPECT_EQ(defaultsText().find("correct horse"), std::string::npos);
  EXPECT_EQ(SyncPasswordFile::read(dir.path() / "config").value(), "correct horse");
  EXPECT_EQ(SyncServerSettings::read(*settings).caCertificate, "/etc/ssl/private-ca.pem");
  // The passphrase is held in memory for the sync key, and written nowhere.
  EXPECT_EQ(passphrase.get(), "battery staple");
  EXPECT_EQ(defaultsText().find("battery staple"), std::string::npos);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_EQ(files::readWholeFile(entry.path()).value().find("battery staple"), std::string::npos) << entry.path();
  }
}

TEST_F(SyncSettingsPage, ResetRunsOnlyAfterBothConfirmations) {
  auto* reset = view->findChild<QPushButton*>("resetSyncData");
  ASSERT_NE(reset, nullptr);
  const auto zoneRequests = [&] { return container->requestCount(Request::modifyRecordZones); };
  const auto before = zoneRequests();

  reset->click();
  auto* first = openBox(view.get(), "resetConfirmation");
  ASSERT_NE(first, nullptr);
  first->button(QMessageBox::Cancel)->click();
  main.runUntilIdle();
  EXPECT_EQ(openBox(view.get(), "finalResetConfirmation"), nullptr);
  EXPECT_EQ(zoneRequests(), before);

  reset->click();
  first = openBox(view.get(), "resetConfirmation");
  ASSERT_NE(first, nullptr);
  buttonNamed(first, "Continue")->click();
  auto* second = openBox(view.get(), "finalResetConfirmation");
  ASSERT_NE(second, nullptr);
  second->button(QMessageBox::Cancel)->click();
  main.runUntilIdle();
  EXPECT_EQ(zoneRequests(), before);

  reset->click();
  buttonNamed(openBox(view.get(), "resetConfirmation"), "Continue")->click();
  buttonNamed(openBox(view.get(), "finalResetConfirmation"), "Reset Sync Data")->click();
  main.runUntilIdle();
  EXPECT_EQ(zoneRequests(), before + 1);
}

TEST(SyncLogSheetTest, CopyWaitsForEntriesAndCopiesTheExport) {
  ensureApplication();
  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  SyncLogBuffer log{clock};
  SyncLogSheet sheet(log);
  auto* copy = sheet.findChild<QPushButton*>("copyLog");
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isEnabled());

  log.append("Sync engine starting", SyncLogEntry::Level::info);
  EXPECT_TRUE(copy->isEnabled());
  copy->click();
  EXPECT_NE(QGuiApplication::clipboard()->text().indexOf("[info] Sync engine starting"), -1);
}

}  // namespace
}  // namespace lw
