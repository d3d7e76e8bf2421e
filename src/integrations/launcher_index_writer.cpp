/*
 * Exports the workspaces and their enabled quick links as a JSON index and keeps the desktop
 * entries in step. A store change passes through profilesChanged, which waits for a quiet second,
 * to exportIndex, which builds the index, hashes it and writes it if the hash is new. The hash is
 * kept both in lastHash_ and in the settings, so an unchanged list is recognised after a restart
 * too. The pending list and its generation have no lock and belong to the main thread.
 */
#include "integrations/launcher_index_writer.h"

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/sha256.h"
#include "integrations/app_presets.h"
#include "model/browser_profile.h"
#include "store/profile_manager.h"
#include "store/store_services.h"

namespace lw {

// Keys are set in ascending order, so the ordered writer gives the sorted file.
json::Json LauncherQuickLinkEntry::toJson() const {
  json::Json j = json::Json::object();
  // An unset optional leaves its key out instead of writing null.
  if (appPath) j["appPath"] = *appPath;
  if (badgeLabel) j["badgeLabel"] = *badgeLabel;
  j["id"] = id;
  j["isPreset"] = isPreset;
  j["title"] = title;
  j["url"] = url;
  return j;
}

json::Json LauncherWorkspaceEntry::toJson() const {
  json::Json j = json::Json::object();
  j["appCount"] = appCount;
  j["browserType"] = browserType;
  j["color"] = color;
  j["icon"] = icon;
  j["id"] = id;
  j["name"] = name;
  // Created before the loop so that a workspace without links still gets an empty array.
  j["quickLinks"] = json::Json::array();
  for (const auto& link : quickLinks) j["quickLinks"].push_back(link.toJson());
  return j;
}

json::Json LauncherIndex::toJson() const {
  json::Json j = json::Json::object();
  j["appVersion"] = appVersion;
  j["exportedAt"] = exportedAt;
  j["profiles"] = json::Json::array();
  for (const auto& p : profiles) j["profiles"].push_back(p.toJson());
  j["schemaVersion"] = schemaVersion;
  return j;
}

std::string LauncherIndex::encoded() const {
  json::Json j = toJson();
  json::requireStorable(j);
  return j.dump(2) + "\n";
}

LauncherIndexWriter::LauncherIndexWriter(Dependencies deps) : deps_(std::move(deps)) {
  // The hash of the last written index, perhaps from an earlier run. Exports are compared with
  // this, not with the file on disk.
  lastHash_ = deps_.settings.string(lastHashKey);
  if (deps_.appVersion.empty()) deps_.appVersion = "unknown";
}

LauncherIndexWriter::~LauncherIndexWriter() { *alive_ = false; }

std::string LauncherIndexWriter::hexColor(ProfileColor color) {
  switch (color) {
    case ProfileColor::blue:
      return "#007AFF";
    case ProfileColor::green:
      return "#34C759";
    case ProfileColor::orange:
      return "#FF9500";
    case ProfileColor::red:
      return "#FF3B30";
    case ProfileColor::purple:
      return "#AF52DE";
    case ProfileColor::pink:
      return "#FF2D55";
    case ProfileColor::yellow:
      return "#FFCC00";
    case ProfileColor::teal:
      return "#30B0C7";
    case ProfileColor::indigo:
      return "#5856D6";
    case ProfileColor::mint:
      return "#00C7BE";
    case ProfileColor::cyan:
      return "#32ADE6";
    case ProfileColor::brown:
      return "#A2845E";
  }
  // Reached for a value outside the named colours, which is then shown as blue.
  return "#007AFF";
}

LauncherWorkspaceEntry LauncherIndexWriter::makeProfileEntry(const BrowserProfile& profile) const {
  LauncherWorkspaceEntry entry;
  entry.id = profile.id.str();
  entry.name = profile.name;
  entry.color = hexColor(profile.profileColor);
  entry.icon = profile.iconSymbol;
  // The first browser in the list stands for the workspace; an empty list gives the text for none.
  entry.browserType =
      json::enumText(profile.browsers.empty() ? BrowserType::none : profile.browsers.front().browserType);
  // Disabled applications are not counted: three with one disabled give 2.
  for (const auto& app : profile.applications)
    if (app.isEnabled) ++entry.appCount;
  for (const auto& link : profile.quickLinks) {
    if (!link.isEnabled) continue;
    LauncherQuickLinkEntry out;
    out.id = link.id.str();
    out.title = link.name;
    out.url = link.url;
    // Depends on the action id alone, so a link can be a preset and still have no badge, when its
    // application or action is not in the preset table.
    out.isPreset = link.presetActionId.has_value();
    if (link.appIdentity) {
      if (deps_.applicationPath) out.appPath = deps_.applicationPath(*link.appIdentity);
      if (link.presetActionId)
        if (auto preset = AppPreset::presetForAppIdentity(*link.appIdentity))
          if (const auto* action = preset->action(*link.presetActionId)) out.badgeLabel = action->badgeLabel;
    }
    entry.quickLinks.push_back(std::move(out));
  }
  return entry;
}

LauncherIndex LauncherIndexWriter::buildIndex(const std::vector<BrowserProfile>& profiles) const {
  LauncherIndex index;
  index.appVersion = deps_.appVersion;
  for (const auto& p : profiles) index.profiles.push_back(makeProfileEntry(p));
  index.exportedAt = deps_.clock.now().iso8601();
  return index;
}

// Unset values are left out of the event: a failure carries a reason and no count, a success the
// count and no reason.
void LauncherIndexWriter::report(bool success, bool force, std::optional<std::size_t> count, const char* reason) {
  AnalyticsProperties properties{{"success", success}, {"trigger", std::string(force ? "force" : "auto")}};
  if (count) properties["profile_count"] = static_cast<std::int64_t>(*count);
  if (reason) properties["reason"] = std::string(reason);
  deps_.analytics.track(exportedEvent, properties);
}

bool LauncherIndexWriter::exportIndex(const std::vector<BrowserProfile>& profiles, bool force) {
  // These two checks hold for forced exports as well, and leave the file, the entries and the
  // stored hash untouched without reporting an event.
  if (!deps_.settings.boolValue(enabledKey)) return false;
  if (deps_.workspacesLoaded && !deps_.workspacesLoaded()) return false;
  LauncherIndex index = buildIndex(profiles);
  std::string bytes;
  std::string hash;
  // Encoding comes before any change on disk, so a text that cannot be stored leaves the earlier
  // file, entries and hash in place.
  try {
    bytes = index.encoded();
    // The time of the export is left out of the hash: an unchanged list must not rewrite the file.
    LauncherIndex timeless = index;
    timeless.exportedAt.clear();
    // Exports of the same list at 10:00 and 10:05 hash alike, while the application version is
    // still part of the hash, so a new version rewrites the file.
    hash = sha256Hex(timeless.encoded());
  } catch (const std::exception&) {
    log::line("❌ RaycastIndexExporter: failed to encode index payload");
    report(false, force, std::nullopt, "encode_failed");
    return false;
  }
  // Entries already as they should be are left alone, so this costs little on every export.
  deps_.desktopEntries.update(profiles);
  // Placed after the update of the desktop entries, so those are brought up to date even when the
  // index itself has not changed.
  if (!force && lastHash_ == hash) return false;
  // Workspace names and link addresses are the user's own: the file is private.
  auto written = files::writeAtomically(indexFile(), bytes, {.mode = files::kPrivateMode, .createParents = false});
  if (!written) {
    log::line("❌ RaycastIndexExporter: write failed: " + written.error().message);
    report(false, force, std::nullopt, "write_failed");
    return false;
  }
  // Stored only after a successful write; otherwise a failed write would count as done and the
  // next export of the same list would be skipped.
  lastHash_ = hash;
  deps_.settings.setString(lastHashKey, hash);
  log::line("✅ RaycastIndexExporter: wrote index (" + std::to_string(profiles.size()) + " profiles)");
  report(true, force, profiles.size(), nullptr);
  return true;
}

void LauncherIndexWriter::deleteIndex() {
  files::removeFile(indexFile());
  deps_.desktopEntries.removeAll();
  // The hash must go with the file: if it stayed, switching the integration on again with the same
  // list would find nothing changed and write no file.
  lastHash_.reset();
  deps_.settings.remove(lastHashKey);
  log::line("🗑️ RaycastIndexExporter: deleted index file");
}

// Each call replaces the waiting list and raises the generation, which disables the timers already
// set. Changes at 0, 0.4 and 0.8 s lead to one export at about 1.8 s.
void LauncherIndexWriter::profilesChanged(std::vector<BrowserProfile> profiles) {
  pendingList_ = std::make_shared<std::vector<BrowserProfile>>(std::move(profiles));
  const std::uint64_t generation = ++pendingGeneration_;
  deps_.main.postAfter(Seconds(1.0), [this, alive = alive_, generation] {
    // alive_ is tested first, since the other two are members of a writer that may be gone.
    if (!*alive || generation != pendingGeneration_ || !pendingList_) return;
    auto list = std::move(pendingList_);
    exportIndex(*list, false);
  });
}

void LauncherIndexWriter::startObserving(ProfileManager& store) {
  // The callback keeps a reference to the store, so the store must outlive the subscription.
  // Changes to its other properties are ignored.
  subscription_ = store.observeDidChange([this, &store](ProfileManager::Property property) {
    if (property == ProfileManager::Property::profiles) profilesChanged(store.profiles());
  });
  profilesChanged(store.profiles());
}

}  // namespace lw
