/*
 * Holds the selected tab and sends every change through select(), which records it, counts the
 * visit and then calls onSelectionChanged. The visit counts live in the settings, so a badge stays
 * gone for later models too.
 */
#include "ui/settings/settings_view_model.h"

#include "base/settings.h"
#include "store/store_services.h"
#include "telemetry/analytics_event.h"

namespace lw {

namespace {

const char* visitCountKey(SettingsTab tab) {
  switch (tab) {
    case SettingsTab::sync:
      return SettingsViewModel::kSyncVisitCountKey;
    case SettingsTab::integrations:
      return SettingsViewModel::kIntegrationsVisitCountKey;
    default:
      return nullptr;
  }
}

}  // namespace

SettingsViewModel::SettingsViewModel(Dependencies deps) : deps_(std::move(deps)) {}

std::vector<SettingsTab> SettingsViewModel::sidebarTabs() {
  std::vector<SettingsTab> tabs;
  for (SettingsTab tab : kAllSettingsTabs)
    if (tab != SettingsTab::development) tabs.push_back(tab);
  return tabs;
}

bool SettingsViewModel::showsBadge(SettingsTab tab) const {
  const char* key = visitCountKey(tab);
  return key && deps_.settings.integer(key) < kBadgeMaxVisits;
}

void SettingsViewModel::select(SettingsTab tab) {
  if (tab == selectedTab_) return;
  selectedTab_ = tab;
  // The count rises before the callback, so a listener redrawing the badges sees the new state: a
  // first visit to Sync turns 0 into 1, and 1 < 1 hides the badge. At the limit nothing more is
  // written.
  if (const char* key = visitCountKey(tab)) {
    const auto visits = deps_.settings.integer(key);
    if (visits < kBadgeMaxVisits) deps_.settings.setInteger(key, visits + 1);
  }
  if (onSelectionChanged) onSelectionChanged();
}

void SettingsViewModel::appeared() {
  if (deps_.analytics) deps_.analytics->track(std::string(rawValue(AnalyticsEvent::settingsOpened)), {});
  takePendingTab();
}

void SettingsViewModel::takePendingTab() {
  if (!deps_.takeInitialTab) return;
  if (auto tab = deps_.takeInitialTab()) select(*tab);
}

}  // namespace lw
