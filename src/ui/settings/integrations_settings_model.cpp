/*
 * Links the integrations page to the launcher index, the store link and analytics. The stored
 * setting decides whether the index is on, and changing it also writes or deletes the index file
 * through the exporter.
 */
#include "ui/settings/integrations_settings_model.h"

#include "base/settings.h"
#include "integrations/launcher_index_writer.h"
#include "model/browser_profile.h"
#include "platform/filemanager/file_manager.h"
#include "store/store_services.h"
#include "telemetry/analytics_event.h"

namespace lw {

bool IntegrationsSettingsModel::launcherIndexEnabled() const {
  return deps_.settings.boolValue(LauncherIndexWriter::enabledKey);
}

void IntegrationsSettingsModel::setLauncherIndexEnabled(bool enabled) {
  // Setting the value it already has does nothing, so a repeated call sends no second event and
  // does not export again.
  if (enabled == launcherIndexEnabled()) return;
  deps_.settings.setBool(LauncherIndexWriter::enabledKey, enabled);
  // The list is fetched once and serves both the count in the event and the export.
  const auto& profiles = deps_.profiles();
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::launcherIntegrationToggled)),
                        {{"enabled", enabled}, {"profile_count", static_cast<std::int64_t>(profiles.size())}});
  if (enabled)
    deps_.exporter.exportIndex(profiles, true);
  else
    deps_.exporter.deleteIndex();
}

void IntegrationsSettingsModel::appeared() {
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::launcherSettingsViewed)), {});
}

void IntegrationsSettingsModel::openStoreLink() {
  // Without a store link the method ends here, so no click is tracked for it.
  if (!hasStoreLink()) return;
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::launcherStoreLinkClicked)), {});
  if (deps_.openURL) deps_.openURL(deps_.storeURL);
}

std::filesystem::path IntegrationsSettingsModel::indexFile() const { return deps_.exporter.indexFile(); }

void IntegrationsSettingsModel::showIndexFile() { deps_.fileManager.revealFile(indexFile()); }

}  // namespace lw
