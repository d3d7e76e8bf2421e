/*
 * Drives the settings window through its sidebar, its notifications and its keyboard handling, and
 * checks two of the row widgets its pages use. Page factories in the fixture count or record their
 * calls, so tests can tell when a page was built and with what. A requested tab travels through
 * the pending field: the test sets it, and the view takes it on opening or when a notification
 * tells it to look.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>

#include "base/clock.h"
#include "base/executor.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "support/qt_application.h"
#include "support/store_service_fakes.h"
#include "ui/settings/settings_blocks.h"
#include "ui/settings/settings_view.h"
#include "ui/shortcuts/shortcut_recorder_view.h"

namespace lw {
namespace {

struct SettingsWindow : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  std::unique_ptr<Settings> settings = Settings::inMemory();
  NotificationCenter notifications;
  testing::RecordingAnalytics analytics;
  std::optional<SettingsTab> pending;
  int closes = 0;
  int syncPagesBuilt = 0;
  std::optional<bool> privacyOptIn;

  // Supplies factories for the Sync and Privacy pages only. The other tabs have no page, which the
  // tests use to check that a title can stand alone.
  std::unique_ptr<SettingsView> makeView() {
    SettingsPages pages;
    pages.sync = [this] {
      ++syncPagesBuilt;
      auto* page = new QLabel("sync page");
      page->setObjectName("syncPage");
      return page;
    };
    pages.privacy = [this](bool optedIn) {
      privacyOptIn = optedIn;
      return new QLabel("privacy page");
    };
    // The exchange empties pending as it is read, so a request is acted on once and a later
    // notification finds nothing.
    return std::make_unique<SettingsView>(SettingsView::Dependencies{
        *settings, notifications, &analytics, [this] { return std::exchange(pending, std::nullopt); },
        [this] { ++closes; }, std::move(pages)});
  }

  static QString header(SettingsView& view) { return view.findChild<QLabel*>("tabHeader")->text(); }
  static QWidget* row(SettingsView& view, int index) { return view.sidebar()->itemWidget(view.sidebar()->item(index)); }
  // Asks isHidden and not isVisible, so the answer depends on the badge's own state and not on
  // whether its window is shown. A row without a badge counts as not shown.
  static bool badgeShown(SettingsView& view, int index) {
    auto* badge = row(view, index)->findChild<BadgeText*>();
    return badge && !badge->isHidden();
  }
};

TEST_F(SettingsWindow, SidebarListsSixTabsWithBadgesUntilVisited) {
  auto view = makeView();
  view->show();
  ASSERT_EQ(view->sidebar()->count(), 6);
  QStringList titles;
  for (int i = 0; i < 6; ++i) titles << row(*view, i)->findChild<QLabel*>("rowTitle")->text();
  EXPECT_EQ(titles, (QStringList{"General", "Shortcuts", "Sync", "Integrations", "Privacy", "About"}));
  EXPECT_EQ(header(*view), "General");
  EXPECT_EQ(view->sidebar()->currentRow(), 0);
  // Opening the window records a single analytics event.
  EXPECT_EQ(analytics.events.size(), 1u);

  EXPECT_FALSE(badgeShown(*view, 0));
  EXPECT_TRUE(badgeShown(*view, 2));
  EXPECT_TRUE(badgeShown(*view, 3));
  EXPECT_EQ(row(*view, 2)->findChild<BadgeText*>()->text(), "NEW");

  view->sidebar()->setCurrentRow(2);
  EXPECT_EQ(header(*view), "Sync");
  EXPECT_NE(view->findChild<QLabel*>("syncPage"), nullptr);
  EXPECT_FALSE(badgeShown(*view, 2));
  EXPECT_TRUE(badgeShown(*view, 3));
  // Each showing builds the page anew.
  view->sidebar()->setCurrentRow(0);
  view->sidebar()->setCurrentRow(2);
  EXPECT_EQ(syncPagesBuilt, 2);
  // The Sync page was built twice, but the visit is counted once.
  EXPECT_EQ(settings->integer("iCloudTabVisitCount"), 1);

  // A tab without a page shows its title alone.
  view->sidebar()->setCurrentRow(1);
  EXPECT_EQ(header(*view), "Shortcuts");
  EXPECT_EQ(view->page(), nullptr);

  // Set before the tab is selected, because the value is handed to the page factory when the page
  // is built.
  settings->setBool("analytics_opted_in", true);
  view->sidebar()->setCurrentRow(4);
  EXPECT_EQ(privacyOptIn, true);
}

TEST_F(SettingsWindow, TakesPendingTabsAndShowsDevelopmentOnlyWhenAsked) {
  pending = SettingsTab::development;
  auto view = makeView();
  view->show();
  EXPECT_EQ(header(*view), "Development");
  // Development has no row in the sidebar, so showing it leaves no row selected.
  EXPECT_EQ(view->sidebar()->selectedItems().size(), 0);

  // A notification with nothing pending must leave the current tab alone and not fall back to the
  // first one.
  notifications.post("larchwise.preferences.selectTab");  // nothing pending
  EXPECT_EQ(header(*view), "Development");
  pending = SettingsTab::integrations;
  notifications.post("larchwise.preferences.selectTab");
  EXPECT_EQ(header(*view), "Integrations");
  EXPECT_EQ(view->sidebar()->currentRow(), 3);
  EXPECT_FALSE(badgeShown(*view, 3));
  EXPECT_FALSE(pending);
}

TEST_F(SettingsWindow, EscapeFromTheSidebarClosesTheWindow) {
  auto view = makeView();
  view->show();
  // Sent to the list itself, which must not swallow the key before the window can close.
  QTest::keyClick(view->sidebar(), Qt::Key_Escape);
  EXPECT_EQ(closes, 1);
}

TEST_F(SettingsWindow, CheckboxRowsFollowTheirValueBothWays) {
  std::vector<bool> written;
  SettingsCheckbox row("Launch at login", std::nullopt, false, [&](bool on) { written.push_back(on); });
  EXPECT_EQ(row.findChild<QLabel*>("rowSubtitle"), nullptr);
  row.show();
  QTest::mouseClick(row.toggle(), Qt::LeftButton);
  EXPECT_EQ(written, std::vector<bool>{true});
  // Setting the value from code changes the box without calling back. If it did call back, a
  // stored value shown in the row would be written again as though the user had clicked.
  row.setOn(false);
  EXPECT_FALSE(row.isOn());
  EXPECT_EQ(written, std::vector<bool>{true});
}

TEST_F(SettingsWindow, ShortcutRowsLineUpTheirRecorders) {
  FakeClock clock;
  ManualExecutor main{clock};
  QWidget page;
  auto* column = new QVBoxLayout(&page);
  // Created without a parent; adding the rows to the layout makes page their owner. The clock and
  // executor are declared before page and so outlive the rows.
  auto* shortRow = new SettingsShortcut("Quit", "Quit the app", *settings, main, "quitApp", std::nullopt, {});
  auto* longRow =
      new SettingsShortcut("A much longer title for a row", "Subtitle", *settings, main, "hideApp", std::nullopt, {});
  column->addWidget(shortRow);
  column->addWidget(longRow);
  page.show();
  // Each recorder's own x is relative to its row's widgets, so both are mapped into the page
  // before they are compared.
  const int x1 = shortRow->recorder()->mapTo(&page, QPoint(0, 0)).x();
  const int x2 = longRow->recorder()->mapTo(&page, QPoint(0, 0)).x();
  EXPECT_EQ(x1, x2);
  // The recorder starts at a fixed distance from its row's left edge, whatever the length of the
  // title.
  EXPECT_EQ(x1 - shortRow->mapTo(&page, QPoint(0, 0)).x(), 216);
  EXPECT_EQ(shortRow->recorder()->size(), QSize(200, 30));
}

}  // namespace
}  // namespace lw
