/*
 * Checks which tab the settings model shows, when the badges of new tabs go, and what it reports
 * on opening, all without widgets. Visit counts live in the settings, so a badge depends on stored
 * values and not just on the model's memory. A requested tab comes from a callback that empties
 * the pending field as it reads, and the model asks it on appearing and again whenever told to.
 */
#include "ui/settings/settings_view_model.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

struct SettingsWindowModel : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAnalytics analytics;
  std::optional<SettingsTab> pending;
  // The callback reads pending through this, so pending is declared first.
  SettingsViewModel model{{*settings, &analytics, [this] { return std::exchange(pending, std::nullopt); }}};

  std::int64_t syncVisits() const { return settings->integer(SettingsViewModel::kSyncVisitCountKey); }
  std::int64_t integrationVisits() const { return settings->integer(SettingsViewModel::kIntegrationsVisitCountKey); }
};

TEST_F(SettingsWindowModel, SidebarListsSixTabsWithoutDevelopment) {
  EXPECT_EQ(SettingsViewModel::sidebarTabs(),
            (std::vector{SettingsTab::general, SettingsTab::shortcuts, SettingsTab::sync, SettingsTab::integrations,
                         SettingsTab::privacy, SettingsTab::about}));
}

TEST_F(SettingsWindowModel, BadgesGoAfterTheFirstVisitAndAreCountedOnce) {
  EXPECT_TRUE(model.showsBadge(SettingsTab::sync));
  EXPECT_TRUE(model.showsBadge(SettingsTab::integrations));
  EXPECT_FALSE(model.showsBadge(SettingsTab::general));
  EXPECT_FALSE(model.showsBadge(SettingsTab::shortcuts));

  model.select(SettingsTab::sync);
  model.select(SettingsTab::about);
  // Leaves and comes back, then selects the tab already shown: neither may raise the count above
  // one.
  model.select(SettingsTab::sync);
  model.select(SettingsTab::sync);
  EXPECT_EQ(syncVisits(), 1);
  EXPECT_FALSE(model.showsBadge(SettingsTab::sync));
  EXPECT_TRUE(model.showsBadge(SettingsTab::integrations));
  // Showing a badge writes nothing; the key appears only with a visit.
  EXPECT_FALSE(settings->contains(SettingsViewModel::kIntegrationsVisitCountKey));

  // Counters already past the limit stay as they are.
  settings->setInteger(SettingsViewModel::kIntegrationsVisitCountKey, 3);
  // The badge follows the stored count at once, with no selection in between.
  EXPECT_FALSE(model.showsBadge(SettingsTab::integrations));
  model.select(SettingsTab::integrations);
  EXPECT_EQ(integrationVisits(), 3);
}

TEST_F(SettingsWindowModel, ThePendingTabIsTakenOnce) {
  struct Case {
    const char* name;
    std::optional<SettingsTab> pendingOnAppear;
    std::optional<SettingsTab> pendingLater;
    SettingsTab shown;
    std::int64_t syncVisits;
  };
  const Case cases[] = {
      {"opened at Sync", SettingsTab::sync, std::nullopt, SettingsTab::sync, 1},
      {"request while open", std::nullopt, SettingsTab::about, SettingsTab::about, 0},
      {"nothing pending", std::nullopt, std::nullopt, SettingsTab::general, 0},
      {"development on request", SettingsTab::development, std::nullopt, SettingsTab::development, 0},
  };
  // Each case gets its own settings, so visit counts start at zero. The analytics recorder is
  // shared and has to be cleared.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stored = Settings::inMemory();
    analytics.events.clear();
    SettingsViewModel fresh{{*stored, &analytics, [this] { return std::exchange(pending, std::nullopt); }}};
    pending = c.pendingOnAppear;
    fresh.appeared();
    pending = c.pendingLater;
    // When nothing is pending this keeps the tab chosen on appearing, as in the first and last
    // cases.
    fresh.takePendingTab();
    EXPECT_EQ(fresh.selectedTab(), c.shown);
    EXPECT_FALSE(pending);
    // Opening straight at Sync counts as a visit, just like choosing it in the sidebar.
    EXPECT_EQ(stored->integer(SettingsViewModel::kSyncVisitCountKey), c.syncVisits);
    // Only the appearance is reported; taking a tab later adds no second event.
    ASSERT_EQ(analytics.events.size(), 1u);
    EXPECT_EQ(analytics.events[0].name, "settings_opened");
    EXPECT_TRUE(analytics.events[0].properties.empty());
  }
}

}  // namespace
}  // namespace lw
