/*
 * Reads and writes the shared half of a workspace as JSON and feeds it to a hasher. A profile is
 * read in one pass that also repairs two shapes of stored data: a record without a browser list
 * gets one group built from its single-browser fields, and a first group with no placement of its
 * own takes the record's. Writing makes no such repairs and puts out the fields as they stand. The
 * sorted text for sync is built from the same JSON, while hashInto works on the fields directly. A
 * new field therefore has to be added to fromJson, toJson and hashInto.
 */
#include "model/syncable_profile.h"

#include "base/json.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

SyncableBrowserGroup SyncableBrowserGroup::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  SyncableBrowserGroup g;
  g.id = r.required<Uuid>("id");
  g.browserType = r.required<BrowserType>("browserType");
  g.profileDirectory = r.required<std::string>("profileDirectory");
  g.urls = r.required<URLList>("urls");
  g.windowURLs = r.optional<WindowURLLists>("windowURLs");
  // These fallbacks match the member defaults in the header. No arrangement, any monitor and no
  // Desktop is also the combination that SyncableProfile::fromJson takes to mean "not placed yet",
  // so a different fallback here would keep a first group that lacks these keys from taking the
  // record's placement.
  g.windowArrangement = r.optionalOr("windowArrangement", WindowArrangement::none);
  g.preferredMonitor = r.optionalOr("preferredMonitor", std::string(kAnyMonitor));
  g.preferredDesktop = r.optional<std::int64_t>("preferredDesktop");
  g.desktopWasUserAssigned = r.optionalOr("desktopWasUserAssigned", false);
  g.monitorWasUserAssigned = r.optionalOr("monitorWasUserAssigned", false);
  return g;
}

Json SyncableBrowserGroup::toJson() const {
  return Writer()
      .set("id", id)
      .set("browserType", browserType)
      .set("profileDirectory", profileDirectory)
      .set("urls", urls)
      .setOptional("windowURLs", windowURLs)
      .set("windowArrangement", windowArrangement)
      .set("preferredMonitor", preferredMonitor)
      .setOptional("preferredDesktop", preferredDesktop)
      .set("desktopWasUserAssigned", desktopWasUserAssigned)
      .set("monitorWasUserAssigned", monitorWasUserAssigned)
      .take();
}

// Feeds the ten fields that operator== compares, the optional ones included, so equal groups give
// the hasher equal input.
void SyncableBrowserGroup::hashInto(Hasher& h) const {
  h.addAll(id, browserType, profileDirectory, urls, windowURLs, windowArrangement, preferredMonitor, preferredDesktop,
           desktopWasUserAssigned, monitorWasUserAssigned);
}

SyncableApplicationInfo SyncableApplicationInfo::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  SyncableApplicationInfo a;
  a.id = r.required<Uuid>("id");
  a.name = r.required<std::string>("name");
  a.path = r.required<std::string>("path");
  a.isEnabled = r.required<bool>("isEnabled");
  a.customOptions = r.required<std::vector<AppOption>>("customOptions");
  // Unlike in a browser group, the arrangement and the monitor have no fallback for an
  // application; only the Desktop and the two user-assigned flags may be missing.
  a.windowArrangement = r.required<WindowArrangement>("windowArrangement");
  a.preferredMonitor = r.required<std::string>("preferredMonitor");
  a.preferredDesktop = r.optional<std::int64_t>("preferredDesktop");
  a.desktopWasUserAssigned = r.optionalOr("desktopWasUserAssigned", false);
  a.monitorWasUserAssigned = r.optionalOr("monitorWasUserAssigned", false);
  return a;
}

Json SyncableApplicationInfo::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("path", path)
      .set("isEnabled", isEnabled)
      .set("customOptions", customOptions)
      .set("windowArrangement", windowArrangement)
      .set("preferredMonitor", preferredMonitor)
      .setOptional("preferredDesktop", preferredDesktop)
      .set("desktopWasUserAssigned", desktopWasUserAssigned)
      .set("monitorWasUserAssigned", monitorWasUserAssigned)
      .take();
}

// Must list the fields that operator== compares. One left out would let two applications that
// differ only in that field hash alike.
void SyncableApplicationInfo::hashInto(Hasher& h) const {
  h.addAll(id, name, path, isEnabled, customOptions, windowArrangement, preferredMonitor, preferredDesktop,
           desktopWasUserAssigned, monitorWasUserAssigned);
}

SyncableMonitorArrangement SyncableMonitorArrangement::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  SyncableMonitorArrangement m;
  m.id = r.required<Uuid>("id");
  m.name = r.required<std::string>("name");
  m.createdDate = r.required<Date>("createdDate");
  return m;
}

Json SyncableMonitorArrangement::toJson() const {
  return Writer().set("id", id).set("name", name).set("createdDate", createdDate).take();
}

void SyncableMonitorArrangement::hashInto(Hasher& h) const { h.addAll(id, name, createdDate); }

SyncableProfile SyncableProfile::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  SyncableProfile p;
  p.id = r.required<Uuid>("id");
  p.name = r.required<std::string>("name");
  // These six values are read before the browser list because both repairs below copy from them.
  // Moved after that block, they would still hold their defaults and the repairs would copy those
  // instead.
  p.browserType = r.required<BrowserType>("browserType");
  p.profileDirectory = r.required<std::string>("profileDirectory");
  p.urls = r.required<URLList>("urls");
  p.windowArrangement = r.required<WindowArrangement>("windowArrangement");
  p.preferredMonitor = r.required<std::string>("preferredMonitor");
  p.preferredDesktop = r.optional<std::int64_t>("preferredDesktop");

  // The choice rests on whether the list is there, not on whether it has entries. A stored empty
  // list means a workspace without browser groups and stays empty, even when browserType names a
  // browser; only a record without the list goes on to the branch that builds a group.
  if (auto browsers = r.optional<std::vector<SyncableBrowserGroup>>("browsers")) {
    p.browsers = std::move(*browsers);
    if (!p.browsers.empty()) {
      // A first group still at the default placement takes the record's placement.
      auto& first = p.browsers.front();
      // All three parts must be at their defaults. With a record placed on Desktop 2, a first
      // group with no arrangement, any monitor and no Desktop moves to Desktop 2, but one that
      // already names Desktop 3 keeps its whole placement, its unset arrangement and monitor
      // included. Later groups are left as read.
      if (first.windowArrangement == WindowArrangement::none && first.preferredMonitor == kAnyMonitor &&
          !first.preferredDesktop) {
        // The three values are copied together so that the group never mixes its own placement
        // with the record's. If the record is at the defaults too, the copy changes nothing, so
        // reading a repaired record again gives the same result.
        first.windowArrangement = p.windowArrangement;
        first.preferredMonitor = p.preferredMonitor;
        first.preferredDesktop = p.preferredDesktop;
      }
    }
  } else if (p.browserType != BrowserType::none) {
    // A record from before browser groups: its single browser becomes the one group.
    SyncableBrowserGroup g;
    // The group borrows the profile's id instead of getting a new one, so reading the same record
    // again, or on another machine, gives an equal group with the same id. The per-window address
    // lists stay unset and both user-assigned flags stay false.
    g.id = p.id;
    g.browserType = p.browserType;
    g.profileDirectory = p.profileDirectory;
    g.urls = p.urls;
    g.windowArrangement = p.windowArrangement;
    g.preferredMonitor = p.preferredMonitor;
    g.preferredDesktop = p.preferredDesktop;
    p.browsers.push_back(std::move(g));
  }

  p.applications = r.required<std::vector<SyncableApplicationInfo>>("applications");
  p.folders = r.required<std::vector<FolderItem>>("folders");
  p.environmentCredentials = r.required<std::vector<AppOption>>("environmentCredentials");
  p.terminalSettings = r.required<TerminalSettings>("terminalSettings");
  p.quickLinks = r.required<std::vector<QuickLink>>("quickLinks");
  p.hotkeyEnabled = r.required<bool>("hotkeyEnabled");
  p.hotkeyShortcut = r.optional<std::string>("hotkeyShortcut");
  p.iconSymbol = r.required<std::string>("iconSymbol");
  p.quitAppsBeforeSwitching = r.required<bool>("quitAppsBeforeSwitching");
  p.quitIrrelevantApps = r.required<bool>("quitIrrelevantApps");
  // The one switch of this record with a fallback: a record written before the key existed reads
  // as false, which is also the member's default.
  p.leaveMinimizedApps = r.optionalOr("leaveMinimizedApps", false);
  p.whitelistApps = r.required<std::vector<std::string>>("whitelistApps");
  p.profileColor = r.required<ProfileColor>("profileColor");
  p.browserShortcutEnabled = r.required<bool>("browserShortcutEnabled");
  p.browserShortcut = r.optional<std::string>("browserShortcut");
  p.monitorArrangements = r.required<std::vector<SyncableMonitorArrangement>>("monitorArrangements");
  // Stays optional after reading, so a record without layouts remains distinct from one with an
  // empty list, in comparison as well.
  p.spaceLayouts = r.optional<std::vector<SpaceLayout>>("spaceLayouts");
  return p;
}

// Writes the browser groups and the single-browser fields side by side. The latter are not
// refreshed from the first group here, so code that edits the groups and wants the two to agree
// must set both. The list is written even when it is empty, which keeps a workspace without groups
// from being read back as an old record and given one.
Json SyncableProfile::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("browsers", browsers)
      .set("browserType", browserType)
      .set("profileDirectory", profileDirectory)
      .set("urls", urls)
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
      .set("whitelistApps", whitelistApps)
      .set("profileColor", profileColor)
      .set("windowArrangement", windowArrangement)
      .set("preferredMonitor", preferredMonitor)
      .setOptional("preferredDesktop", preferredDesktop)
      .set("browserShortcutEnabled", browserShortcutEnabled)
      .setOptional("browserShortcut", browserShortcut)
      .set("monitorArrangements", monitorArrangements)
      .setOptional("spaceLayouts", spaceLayouts)
      // Last, after the keys of older versions.
      .set("leaveMinimizedApps", leaveMinimizedApps)
      .take();
}

// Sorting makes the text independent of the order of the calls in toJson, so moving a key there
// leaves the sync payload as it was. Adding, removing or renaming a key does change it.
std::string SyncableProfile::sortedKeysJson() const { return json::dumpSortedKeys(toJson()); }

// Takes the fields themselves, not the JSON text, and so is separate from the payload of
// sortedKeysJson. It lists the fields that operator== compares; a new member must be added here by
// hand.
void SyncableProfile::hashInto(Hasher& h) const {
  h.addAll(id, name, browsers, browserType, profileDirectory, urls, applications, folders, environmentCredentials,
           terminalSettings, quickLinks, hotkeyEnabled, hotkeyShortcut, iconSymbol, quitAppsBeforeSwitching,
           quitIrrelevantApps, leaveMinimizedApps, whitelistApps, profileColor, windowArrangement, preferredMonitor,
           preferredDesktop, browserShortcutEnabled, browserShortcut, monitorArrangements, spaceLayouts);
}

}  // namespace lw
