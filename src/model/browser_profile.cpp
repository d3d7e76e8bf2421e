/*
 * Splits a workspace into a synced half and a half for this machine, joins the two again, and
 * reads and writes the older JSON form that still has flat keys for one browser. The split files
 * machine-bound state in the overlay under each item's id, and the join looks it up by the same
 * id. The single-browser values are not stored: they are computed from the first group at each
 * read. A new field therefore has to be carried through the split, the join and the hash, and
 * through both JSON methods if the legacy form is to hold it.
 */
#include "model/browser_profile.h"

#include "base/json.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

// ---- single-browser view ----

BrowserType BrowserProfile::browserType() const {
  return browsers.empty() ? BrowserType::none : browsers.front().browserType;
}
std::string BrowserProfile::profileDirectory() const {
  return browsers.empty() ? std::string() : browsers.front().profileDirectory;
}
// Returned by value: without a group the empty list is made here, so there is no stored list a
// reference could point to.
URLList BrowserProfile::urls() const { return browsers.empty() ? URLList() : browsers.front().urls(); }
WindowArrangement BrowserProfile::windowArrangement() const {
  return browsers.empty() ? WindowArrangement::none : browsers.front().windowArrangement;
}
std::string BrowserProfile::preferredMonitor() const {
  return browsers.empty() ? std::string(kAnyMonitor) : browsers.front().preferredMonitor;
}
std::optional<std::int64_t> BrowserProfile::preferredDesktop() const {
  return browsers.empty() ? std::nullopt : browsers.front().preferredDesktop;
}
std::optional<Point> BrowserProfile::savedWindowPosition() const {
  return browsers.empty() ? std::nullopt : browsers.front().savedWindowPosition;
}
std::optional<Size> BrowserProfile::savedWindowSize() const {
  return browsers.empty() ? std::nullopt : browsers.front().savedWindowSize;
}

// A group made here gets a fresh id. The reference points into the vector and stops being valid
// when browsers grows, so write through it at once, as the setters below do.
BrowserGroup& BrowserProfile::firstGroup() {
  if (browsers.empty()) browsers.emplace_back();
  return browsers.front();
}

// Even a default value adds a group: setBrowserType(BrowserType::none) on a workspace without
// browsers leaves one group of type none, so the workspace no longer equals its earlier self.
void BrowserProfile::setBrowserType(BrowserType type) { firstGroup().browserType = type; }
void BrowserProfile::setProfileDirectory(std::string directory) {
  firstGroup().profileDirectory = std::move(directory);
}
void BrowserProfile::setPreferredDesktop(std::optional<std::int64_t> desktop) {
  firstGroup().preferredDesktop = desktop;
}

// ---- split and merge ----

std::pair<SyncableProfile, DeviceOverlay> BrowserProfile::splitForSync() const {
  SyncableProfile s;
  DeviceOverlay o;

  s.applications.reserve(applications.size());
  for (const auto& a : applications) {
    s.applications.push_back(SyncableApplicationInfo{a.id, a.name, a.path, a.isEnabled, a.customOptions,
                                                     a.windowArrangement, a.preferredMonitor, a.preferredDesktop,
                                                     a.desktopWasUserAssigned, a.monitorWasUserAssigned});
    // Replaces an entry already there. Two applications with one id, saved at (0, 0) and (50, 50),
    // give a single entry with (50, 50), and fromSyncable then gives that position to both.
    o.applicationOverlays.insert_or_assign(
        a.id, ApplicationOverlay{a.savedWindowPosition, a.savedWindowSize, a.savedWindowFrames});
  }

  s.browsers.reserve(browsers.size());
  for (const auto& g : browsers) {
    // Passed by position, and the two flags at the end are both bool, so swapping them would
    // exchange their meaning without an error. The flat list and the per-window lists travel
    // together because the join rebuilds the group from both.
    s.browsers.push_back(SyncableBrowserGroup{g.id, g.browserType, g.profileDirectory, g.urls(), g.windowURLs(),
                                              g.windowArrangement, g.preferredMonitor, g.preferredDesktop,
                                              g.desktopWasUserAssigned, g.monitorWasUserAssigned});
    o.browserGroupOverlays.insert_or_assign(g.id, BrowserGroupOverlay{g.savedWindowPosition, g.savedWindowSize});
  }

  s.monitorArrangements.reserve(monitorArrangements.size());
  for (const auto& m : monitorArrangements) {
    // The monitors, the placements and isActive stay out of the synced half, so a different
    // arrangement can be active on another machine.
    s.monitorArrangements.push_back(SyncableMonitorArrangement{m.id, m.name, m.createdDate});
    o.monitorArrangementOverlays.insert_or_assign(
        m.id, MonitorArrangementOverlay{m.monitors, m.windowPlacements, m.browserWindowPlacements, m.isActive});
  }

  s.id = id;
  s.name = name;
  s.folders = folders;
  s.environmentCredentials = environmentCredentials;
  s.terminalSettings = terminalSettings;
  s.quickLinks = quickLinks;
  s.hotkeyEnabled = hotkeyEnabled;
  s.hotkeyShortcut = hotkeyShortcut;
  s.iconSymbol = iconSymbol;
  s.quitAppsBeforeSwitching = quitAppsBeforeSwitching;
  s.quitIrrelevantApps = quitIrrelevantApps;
  s.leaveMinimizedApps = leaveMinimizedApps;
  s.whitelistApps = whitelistApps;
  s.profileColor = profileColor;
  s.browserShortcutEnabled = browserShortcutEnabled;
  s.browserShortcut = browserShortcut;
  s.spaceLayouts = spaceLayouts;
  // Copies of the first group's values. fromSyncable does not read them back, since it builds the
  // groups from s.browsers alone, so a change made to these copies is lost in the join.
  s.browserType = browserType();
  s.profileDirectory = profileDirectory();
  s.urls = urls();
  s.windowArrangement = windowArrangement();
  s.preferredMonitor = preferredMonitor();
  s.preferredDesktop = preferredDesktop();

  o.savedWindowPosition = savedWindowPosition();
  o.savedWindowSize = savedWindowSize();
  o.savedMonitorContexts = savedMonitorContexts;
  o.activeMonitorArrangementId = activeMonitorArrangementId;
  o.spaceMapsByDisplay = spaceMapsByDisplay;
  // The workspace holds no policy; the store keeps each workspace's own when it adopts the overlay.
  o.spaceConflictPolicy.reset();
  return {std::move(s), std::move(o)};
}

namespace {

// Gives a pointer into the map, or null when the id has no entry. It stays valid while the overlay
// is unchanged, which covers the loops below that copy out of it.
template <class V>
const V* entryFor(const std::map<Uuid, V>& map, const Uuid& id) {
  auto it = map.find(id);
  return it == map.end() ? nullptr : &it->second;
}

}  // namespace

BrowserProfile BrowserProfile::fromSyncable(const SyncableProfile& s, const DeviceOverlay& o) {
  // The synced lists decide which items exist and in what order. An overlay entry whose id is not
  // among them is passed over, so a later split of the result will not write it again.
  BrowserProfile p;
  p.applications.reserve(s.applications.size());
  for (const auto& a : s.applications) {
    ApplicationInfo app;
    app.id = a.id;
    app.name = a.name;
    app.path = a.path;
    app.isEnabled = a.isEnabled;
    app.customOptions = a.customOptions;
    app.windowArrangement = a.windowArrangement;
    app.preferredMonitor = a.preferredMonitor;
    app.preferredDesktop = a.preferredDesktop;
    app.desktopWasUserAssigned = a.desktopWasUserAssigned;
    app.monitorWasUserAssigned = a.monitorWasUserAssigned;
    if (auto* e = entryFor(o.applicationOverlays, a.id)) {
      app.savedWindowPosition = e->savedWindowPosition;
      app.savedWindowSize = e->savedWindowSize;
      app.savedWindowFrames = e->savedWindowFrames;
    }
    p.applications.push_back(std::move(app));
  }

  p.browsers.reserve(s.browsers.size());
  for (const auto& g : s.browsers) {
    // Built whole: the per-window lists come along as they are.
    BrowserGroup group(g.id, g.urls, g.windowURLs);
    group.browserType = g.browserType;
    group.profileDirectory = g.profileDirectory;
    group.windowArrangement = g.windowArrangement;
    group.preferredMonitor = g.preferredMonitor;
    group.preferredDesktop = g.preferredDesktop;
    group.desktopWasUserAssigned = g.desktopWasUserAssigned;
    group.monitorWasUserAssigned = g.monitorWasUserAssigned;
    // A group without an entry keeps its saved position and size empty, as a new group has them.
    if (auto* e = entryFor(o.browserGroupOverlays, g.id)) {
      group.savedWindowPosition = e->savedWindowPosition;
      group.savedWindowSize = e->savedWindowSize;
    }
    p.browsers.push_back(std::move(group));
  }

  p.monitorArrangements.reserve(s.monitorArrangements.size());
  for (const auto& m : s.monitorArrangements) {
    MonitorArrangementProfile arrangement;
    arrangement.id = m.id;
    arrangement.name = m.name;
    arrangement.createdDate = m.createdDate;
    if (auto* e = entryFor(o.monitorArrangementOverlays, m.id)) {
      arrangement.monitors = e->monitors;
      arrangement.windowPlacements = e->windowPlacements;
      arrangement.browserWindowPlacements = e->browserWindowPlacements;
      arrangement.isActive = e->isActive;
    }
    p.monitorArrangements.push_back(std::move(arrangement));
  }

  p.id = s.id;
  p.name = s.name;
  p.folders = s.folders;
  p.environmentCredentials = s.environmentCredentials;
  p.terminalSettings = s.terminalSettings;
  p.quickLinks = s.quickLinks;
  p.hotkeyEnabled = s.hotkeyEnabled;
  p.hotkeyShortcut = s.hotkeyShortcut;
  p.iconSymbol = s.iconSymbol;
  p.quitAppsBeforeSwitching = s.quitAppsBeforeSwitching;
  p.quitIrrelevantApps = s.quitIrrelevantApps;
  p.leaveMinimizedApps = s.leaveMinimizedApps;
  p.whitelistApps = s.whitelistApps;
  p.profileColor = s.profileColor;
  p.browserShortcutEnabled = s.browserShortcutEnabled;
  p.browserShortcut = s.browserShortcut;
  p.spaceLayouts = s.spaceLayouts;
  p.activeMonitorArrangementId = o.activeMonitorArrangementId;
  p.savedMonitorContexts = o.savedMonitorContexts;
  p.spaceMapsByDisplay = o.spaceMapsByDisplay;
  return p;
}

// ---- legacy JSON form ----

BrowserProfile BrowserProfile::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  BrowserProfile p;
  p.id = r.required<Uuid>("id");
  p.name = r.required<std::string>("name");

  // The workspace-level placement: the single browser's, in files from before browser groups.
  auto arrangement = r.required<WindowArrangement>("windowArrangement");
  // Arrangement and monitor are required even when the groups carry their own placement. toJson
  // meets this by writing them from the first group, or as defaults without one.
  auto monitor = r.required<std::string>("preferredMonitor");
  auto desktop = r.optional<std::int64_t>("preferredDesktop");
  auto position = r.optional<Point>("savedWindowPosition");
  auto size = r.optional<Size>("savedWindowSize");
  auto placeInto = [&](BrowserGroup& g) {
    g.windowArrangement = arrangement;
    g.preferredMonitor = monitor;
    g.preferredDesktop = desktop;
    g.savedWindowPosition = position;
    g.savedWindowSize = size;
  };

  // When the groups are present, even as an empty list, the flat browserType, profileDirectory and
  // urls are not read.
  if (auto browsers = r.optional<std::vector<BrowserGroup>>("browsers")) {
    p.browsers = std::move(*browsers);
    if (!p.browsers.empty()) {
      auto& first = p.browsers.front();
      // All five fields must be at their defaults before the flat placement is folded in, so a
      // placement of the group's own is not overwritten. A first group with just preferredDesktop
      // 2 set keeps it, even if the flat keys name a monitor. For a file written by toJson the
      // fold changes nothing, since its flat keys come from this same group.
      if (first.windowArrangement == WindowArrangement::none && first.preferredMonitor == kAnyMonitor &&
          !first.preferredDesktop && !first.savedWindowPosition && !first.savedWindowSize)
        placeInto(first);
    }
  } else {
    auto type = r.required<BrowserType>("browserType");
    auto directory = r.required<std::string>("profileDirectory");
    auto urls = r.required<URLList>("urls");
    // A flat browser of type none becomes no group at all, so its URLs and the flat placement are
    // dropped.
    if (type != BrowserType::none) {
      // Reusing the workspace id gives the group the same id each time the same old file is read.
      // With a random one, overlay entries saved under the group's id would not be found after
      // another read.
      BrowserGroup g(p.id, std::move(urls));
      g.browserType = type;
      g.profileDirectory = std::move(directory);
      placeInto(g);
      p.browsers.push_back(std::move(g));
    }
  }

  p.applications = r.required<std::vector<ApplicationInfo>>("applications");
  p.folders = r.required<std::vector<FolderItem>>("folders");
  p.environmentCredentials = r.required<std::vector<AppOption>>("environmentCredentials");
  p.terminalSettings = r.required<TerminalSettings>("terminalSettings");
  p.quickLinks = r.required<std::vector<QuickLink>>("quickLinks");
  p.hotkeyEnabled = r.required<bool>("hotkeyEnabled");
  p.hotkeyShortcut = r.optional<std::string>("hotkeyShortcut");
  p.iconSymbol = r.required<std::string>("iconSymbol");
  p.quitAppsBeforeSwitching = r.required<bool>("quitAppsBeforeSwitching");
  p.quitIrrelevantApps = r.required<bool>("quitIrrelevantApps");
  // A file without this key is accepted and means false, unlike the required flags around it.
  p.leaveMinimizedApps = r.optionalOr("leaveMinimizedApps", false);
  p.whitelistApps = r.required<std::vector<std::string>>("whitelistApps");
  p.profileColor = r.required<ProfileColor>("profileColor");
  p.browserShortcutEnabled = r.optionalOr("browserShortcutEnabled", false);
  p.browserShortcut = r.optional<std::string>("browserShortcut");
  p.monitorArrangements = r.required<std::vector<MonitorArrangementProfile>>("monitorArrangements");
  p.activeMonitorArrangementId = r.optional<Uuid>("activeMonitorArrangementId");
  p.savedMonitorContexts = r.required<std::vector<MonitorContext>>("savedMonitorContexts");
  return p;
}

Json BrowserProfile::toJson() const {
  // The flat keys are taken from the first group as the object is written, so they cannot disagree
  // with the group list beside them.
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("browsers", browsers)
      .set("browserType", browserType())
      .set("profileDirectory", profileDirectory())
      .set("urls", urls())
      .set("applications", applications)
      .set("folders", folders)
      .set("environmentCredentials", environmentCredentials)
      .set("terminalSettings", terminalSettings)
      .set("quickLinks", quickLinks)
      .set("hotkeyEnabled", hotkeyEnabled)
      .setOptional("hotkeyShortcut", hotkeyShortcut)
      .set("iconSymbol", iconSymbol)
      .set("quitAppsBeforeSwitching", quitAppsBeforeSwitching)
      .set("quitIrrelevantApps", quitIrrelevantApps)
      .set("leaveMinimizedApps", leaveMinimizedApps)
      .set("whitelistApps", whitelistApps)
      .set("profileColor", profileColor)
      .set("windowArrangement", windowArrangement())
      .set("preferredMonitor", preferredMonitor())
      .setOptional("preferredDesktop", preferredDesktop())
      .setOptional("savedWindowPosition", savedWindowPosition())
      .setOptional("savedWindowSize", savedWindowSize())
      .set("browserShortcutEnabled", browserShortcutEnabled)
      .setOptional("browserShortcut", browserShortcut)
      .set("monitorArrangements", monitorArrangements)
      .setOptional("activeMonitorArrangementId", activeMonitorArrangementId)
      .set("savedMonitorContexts", savedMonitorContexts)
      .take();
}

void BrowserProfile::hashInto(Hasher& h) const {
  // Covers the same fields as the defaulted operator==. A field left out here would let two
  // workspaces that differ only in it share a hash. The single-browser values need no place of
  // their own, being read from browsers.
  h.addAll(id, name, browsers, applications, folders, environmentCredentials, terminalSettings, quickLinks,
           hotkeyEnabled, hotkeyShortcut, iconSymbol, quitAppsBeforeSwitching, quitIrrelevantApps, leaveMinimizedApps,
           whitelistApps, profileColor, browserShortcutEnabled, browserShortcut, monitorArrangements,
           activeMonitorArrangementId, savedMonitorContexts, spaceLayouts, spaceMapsByDisplay);
}

}  // namespace lw
