/*
 * Looks up the release notes for the running version, presents them, and records that they were
 * seen. checkAndPresent compares the entry with the stored version first, while the menu command
 * and the developer group skip that comparison and present directly. present fills the current
 * entry that markSeen and the slide, button and dismiss events read their version from, so it has
 * to run before them; without it those events carry an empty version and markSeen stores nothing.
 */
#include "ui/main/whats_new_manager.h"

#include "base/settings.h"
#include "base/string_table.h"

namespace lw {

// Defined here because the header only forward-declares Settings, and the unique_ptr needs the
// complete type to destroy it. NoWhatsNew lists this base first, so the settings exist before the
// manager binds its reference to them.
detail::OwnSettings::OwnSettings() : settings(Settings::inMemory()) {}
detail::OwnSettings::~OwnSettings() = default;

WhatsNewManager::WhatsNewManager(Dependencies deps) : deps_(std::move(deps)) {}

std::optional<WhatsNewVersion> WhatsNewManager::currentVersionEntry() const {
  for (const WhatsNewVersion& entry : deps_.registry)
    if (entry.version == deps_.currentAppVersion) return entry;
  return std::nullopt;
}

void WhatsNewManager::setPresented(bool presented) {
  isPresented_ = presented;
  changed_.notify();
}

void WhatsNewManager::checkAndPresent() {
  auto entry = currentVersionEntry();
  if (!entry) return;
  // Only equality counts, not order: with "1.3" stored and "1.2" running, an entry for "1.2" is
  // presented. With nothing stored the comparison fails too, so a first run presents.
  if (deps_.defaults.string(kLastSeenKey) == entry->version) return;
  present(*entry, Trigger::automatic);
}

void WhatsNewManager::present(const WhatsNewVersion& entry, Trigger trigger) {
  // All three fields are set before the notification, so an observer that reads them gets the new
  // entry together with its trigger.
  currentEntry_ = entry;
  currentTrigger_ = trigger;
  isPresented_ = true;
  changed_.notify();
  send(AnalyticsEvent::whatsNewShown, {{"version", entry.version}, {"trigger", std::string(rawValue(trigger))}});
}

void WhatsNewManager::markSeen() {
  if (currentEntry_) deps_.defaults.setString(kLastSeenKey, currentEntry_->version);
}

void WhatsNewManager::recordDismiss(bool completed, int dismissedAtSlide) {
  send(AnalyticsEvent::whatsNewDismissed,
       {{"version", version()}, {"completed", completed}, {"dismissed_at_slide", std::int64_t{dismissedAtSlide}}});
  // Stored before observers hear of the closing, so a check started from a callback already finds
  // this version seen.
  markSeen();
  setPresented(false);
}

void WhatsNewManager::recordSlideViewed(int index, const std::string& slideId) {
  send(AnalyticsEvent::whatsNewSlideViewed,
       {{"version", version()}, {"slide_index", std::int64_t{index}}, {"slide_id", slideId}});
}

void WhatsNewManager::recordCtaClicked(const std::string& ctaType) {
  send(AnalyticsEvent::whatsNewCtaClicked, {{"version", version()}, {"cta_type", ctaType}});
}

void WhatsNewManager::send(AnalyticsEvent event, AnalyticsProperties properties) {
  if (deps_.analytics) deps_.analytics(event, properties);
}

std::string WhatsNewMenuCommand::title(const StringTable& strings) {
  return strings.text("menu.help.whatsnew", "What's New", "Help menu item");
}

void WhatsNewMenuCommand::showWhatsNew(WhatsNewManager& manager) {
  if (auto entry = manager.currentVersionEntry()) manager.present(*entry, WhatsNewManager::Trigger::manual);
}

std::vector<WhatsNewDeveloperSection::Row> WhatsNewDeveloperSection::rows() const {
  const auto& version = manager_.currentAppVersion();
  const auto entry = manager_.currentVersionEntry();
  return {{"Current app version:", version.empty() ? "\u2014" : version},
          {"Registered What's New entry:", entry ? entry->version : "\u2014 (none registered)"},
          {"Last-seen version:", lastSeen_.empty() ? "(never)" : lastSeen_}};
}

void WhatsNewDeveloperSection::refreshLastSeen() {
  // A copy taken at this moment: a later markSeen does not show in rows() until this runs again.
  lastSeen_ = defaults_.string(WhatsNewManager::kLastSeenKey).value_or("");
}

void WhatsNewDeveloperSection::showNow() { WhatsNewMenuCommand::showWhatsNew(manager_); }

void WhatsNewDeveloperSection::resetSeenFlag() {
  defaults_.remove(WhatsNewManager::kLastSeenKey);
  refreshLastSeen();
}

}  // namespace lw
