#include "ui/settings/integrations_settings_model.h"

#include "base/settings.h"
#include "integrations/raycast_index_exporter.h"
#include "model/browser_profile.h"
#include "platform/filemanager/file_manager.h"
#include "store/store_services.h"
#include "telemetry/analytics_event.h"

namespace lw {

bool IntegrationsSettingsModel::raycastEnabled() const {
  return deps_.settings.boolValue(RaycastIndexExporter::enabledKey);
}

void IntegrationsSettingsModel::setRaycastEnabled(bool enabled) {
  if (enabled == raycastEnabled()) return;
  deps_.settings.setBool(RaycastIndexExporter::enabledKey, enabled);
  const auto& profiles = deps_.profiles();
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::raycastIntegrationToggled)),
                        {{"enabled", enabled}, {"profile_count", static_cast<std::int64_t>(profiles.size())}});
  if (enabled)
    deps_.exporter.exportIndex(profiles, true);
  else
    deps_.exporter.deleteIndex();
}

void IntegrationsSettingsModel::appeared() {
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::raycastSettingsViewed)), {});
}

void IntegrationsSettingsModel::openStoreLink() {
  if (!hasStoreLink()) return;
  deps_.analytics.track(std::string(rawValue(AnalyticsEvent::raycastStoreLinkClicked)), {});
  if (deps_.openURL) deps_.openURL(deps_.storeURL);
}

std::filesystem::path IntegrationsSettingsModel::indexFile() const { return deps_.exporter.indexFile(); }

void IntegrationsSettingsModel::showIndexFile() { deps_.fileManager.revealFile(indexFile()); }

}  // namespace lw
