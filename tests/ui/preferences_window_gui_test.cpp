/*
 * Drives the real Preferences window and the compact settings panel over in-memory settings. A
 * requested tab is put in the pending slot, from which the settings view takes it, either when it
 * is built or when a notice reaches it. Closing is spread over Qt events, the manual executor and
 * deferred deletion, so the window tests settle all three before they look. The panel tests
 * compare what is shown with what is stored, since showing a page must not write.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "support/appearance_fake.h"
#include "support/qt_application.h"
#include "ui/main/compact_settings_view.h"
#include "ui/main/qt_preferences_windows.h"
#include "ui/settings/settings_view.h"

namespace lw {
namespace {

// Hidden windows are passed over, so a closed one that is not yet deleted does not count. Returns
// null when none is open.
QWidget* preferencesWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->windowTitle() == "Preferences" && widget->isVisible()) return widget;
  return nullptr;
}

struct PreferencesWindowGui : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  FakeClock clock;
  ManualExecutor main{clock};
  NotificationCenter notifications;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  std::optional<SettingsTab> pending;  // the app state's pending tab
  // The view reads the pending tab through std::exchange, which empties the slot as it is read. A
  // tab is thus used once, and a later window cannot start on an old one.
  QtPreferences preferences{{notifications, main, [this](SettingsTab tab) { pending = tab; }, [] {},
                             [this](std::function<void()> close) {
                               return new SettingsView({*settings,
                                                        notifications,
                                                        nullptr,
                                                        [this] { return std::exchange(pending, std::nullopt); },
                                                        std::move(close),
                                                        {}});
                             }}};

  // The order matters: an event may queue work on the executor, and that work may schedule a
  // widget for deletion. processEvents does not deliver deferred deletes by itself, so they are
  // sent explicitly at the end.
  void settle() {
    QApplication::processEvents();
    main.runUntilIdle();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static QString shownTab(QWidget* window) { return window->findChild<QLabel*>("tabHeader")->text(); }
};

TEST_F(PreferencesWindowGui, OpensOnceAt900By600AndTakesThePendingTab) {
  auto& controller = preferences.controller();
  controller.showPreferences(SettingsTab::sync);
  settle();
  QWidget* window = preferencesWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(900, 600));
  EXPECT_EQ(shownTab(window), "Sync");
  EXPECT_FALSE(pending);

  controller.showPreferences(SettingsTab::about);
  settle();
  // The same pointer means that the open window changed its tab and was not rebuilt.
  EXPECT_EQ(preferencesWindow(), window);
  EXPECT_EQ(shownTab(window), "About");
  EXPECT_FALSE(pending);
  controller.showPreferences();
  EXPECT_EQ(shownTab(window), "About");

  // Escape closes it; the next opening is a new window at General and its first size.
  window->resize(500, 400);
  // The key goes to the settings view, and the close it asks for is completed only by settle.
  QTest::keyClick(window->findChild<SettingsView*>(), Qt::Key_Escape);
  settle();
  EXPECT_EQ(preferencesWindow(), nullptr);
  EXPECT_FALSE(controller.hasWindow());
  controller.showPreferences();
  settle();
  ASSERT_NE(preferencesWindow(), nullptr);
  EXPECT_EQ(preferencesWindow()->size(), QSize(900, 600));
  EXPECT_EQ(shownTab(preferencesWindow()), "General");
  // Closed through Qt and not through the controller, which must still learn of it.
  preferencesWindow()->close();
  settle();
  EXPECT_FALSE(controller.hasWindow());
}

// The appearance manager is built from the settings, the executor and the backend, so it stays
// below them.
struct CompactPanel : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAppearanceBackend backend;
  AppearanceManager appearance{*settings, main, backend};

  // Null when the page has no such row, and also when no button in the row's group is checked.
  static QAbstractButton* checkedSegment(QWidget* page, const char* name) {
    auto* row = page->findChild<QWidget*>(name);
    return row ? row->findChild<QButtonGroup*>()->checkedButton() : nullptr;
  }
};

TEST_F(CompactPanel, ShowsDefaultsWithoutWritingAndUnknownChoicesSelectNothing) {
  CompactSettingsView panel(*settings, appearance, {});
  panel.show();
  EXPECT_EQ(panel.size(), QSize(600, 500));
  EXPECT_EQ(checkedSegment(panel.page(), "colorScheme")->text(), "System");
  EXPECT_EQ(checkedSegment(panel.page(), "appSwitcherStyle")->text(), "Modern");
  EXPECT_TRUE(panel.page()->findChild<QCheckBox*>("launchAtLogin")->isChecked());
  EXPECT_EQ(panel.page()->findChild<QCheckBox*>("showMenuBarIcon"), nullptr);
  for (auto tab : CompactSettingsModel::kTabs) panel.setSelectedTab(tab);
  // An empty object means that no key was written, even after a visit to each tab in kTabs.
  EXPECT_EQ(settings->snapshot(), json::Json::object());

  // Neither value is among the choices offered. The pages must show no selection, which is index
  // -1 for a combo box, and must leave the stored strings alone.
  settings->setString("performanceMode", "Turbo");
  settings->setString("syncFrequency", "Weekly");
  panel.setSelectedTab(CompactSettingsModel::Tab::advanced);
  EXPECT_EQ(checkedSegment(panel.page(), "performanceMode"), nullptr);
  panel.setSelectedTab(CompactSettingsModel::Tab::accounts);
  EXPECT_EQ(panel.page()->findChild<QComboBox*>("syncFrequency")->currentIndex(), -1);
  EXPECT_EQ(settings->string("performanceMode"), "Turbo");
  EXPECT_EQ(settings->string("syncFrequency"), "Weekly");
}

TEST_F(CompactPanel, AccountSwitchesAreViewStateAndResetKeepsTheRecordedHotkeys) {
  CompactSettingsView panel(*settings, appearance, {});
  panel.show();
  panel.setSelectedTab(CompactSettingsModel::Tab::accounts);
  auto* slack = panel.page()->findChild<QCheckBox*>("account:Slack");
  QTest::mouseClick(slack, Qt::LeftButton);
  EXPECT_TRUE(slack->isChecked());
  panel.setSelectedTab(CompactSettingsModel::Tab::general);
  panel.setSelectedTab(CompactSettingsModel::Tab::accounts);
  // Looked up anew because a tab change may replace the page and its widgets. The tick was never
  // stored, so it is gone.
  EXPECT_FALSE(panel.page()->findChild<QCheckBox*>("account:Slack")->isChecked());
  EXPECT_EQ(settings->snapshot(), json::Json::object());

  // The hotkey lives under two keys: the recorded data and the text the panel shows. The stored
  // sign U+2325 is displayed as "Alt+".
  settings->setData("quickSwitch", "recorded");
  settings->setString("compactSettings.quickSwitch", "\u2325Q");
  panel.setSelectedTab(CompactSettingsModel::Tab::shortcuts);
  auto* text = panel.page()->findChild<QLabel*>("compactSettings.quickSwitch");
  EXPECT_EQ(text->text(), "Alt+Q");
  QTest::mouseClick(panel.page()->findChild<QPushButton*>("resetShortcutsButton"), Qt::LeftButton);
  // The label found before the reset shows the default text, so it was updated in place; the
  // recorded data is not touched.
  EXPECT_EQ(text->text(), "Super+;");
  EXPECT_EQ(settings->data("quickSwitch"), "recorded");
}

}  // namespace
}  // namespace lw
