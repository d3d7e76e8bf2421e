/*
 * Builds one well-filled BrowserProfile from fixed values, so that two calls give equal profiles
 * and a test can look up an entry by its id number. Groups, applications, links, monitors and
 * Space data are made as locals and then put into the profile. Some parts name others by id, and
 * those numbers must agree: the placements in desk use 20 and 10, and the active arrangement id is
 * 60. The stored-file tests compare the result with files on disk, so a changed value here also
 * changes what those files must hold.
 */
#pragma once
// A workspace with something in every field, for round-trip tests.

#include "model/browser_profile.h"

namespace lw::testing {

// Pads n with zeros to twelve digits, so 10 gives an id ending in 000000000010. The 37 characters
// are the 36 of the text plus its terminator. The parse result is dereferenced unchecked, so n
// must not be negative: a minus sign would land among the digits.
inline Uuid fixedId(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return *Uuid::parse(text);
}

inline BrowserProfile richWorkspace() {
  BrowserProfile p;
  p.id = fixedId(1);
  p.name = "Deep Work";

  BrowserGroup firefox(fixedId(10), {}, std::nullopt);
  firefox.browserType = BrowserType::firefox;
  firefox.profileDirectory = "default-release";
  // Two windows, one with two addresses and one with a single address, so the grouping by window
  // has to survive as well as the list. The last address holds a space, which must come back
  // unchanged.
  firefox.setWindowURLs({{"https://mail.example.org", "https://cal.example.org"}, {"https://docs.example.org/a b"}});
  firefox.windowArrangement = WindowArrangement::leftHalf;
  firefox.preferredMonitor = "Monitor 2";
  firefox.preferredDesktop = 2;
  firefox.savedWindowPosition = Point{10, 20};
  firefox.savedWindowSize = Size{1280, 800};
  firefox.desktopWasUserAssigned = true;
  BrowserGroup chrome(fixedId(11), {"https://github.com"});
  chrome.browserType = BrowserType::chrome;
  chrome.profileDirectory = "Profile 1";
  // A size with no position: the two are separate optionals, and the split tests look for 800 by
  // 600 under id 11.
  chrome.savedWindowSize = Size{800, 600};
  p.browsers = {firefox, chrome};

  ApplicationInfo terminal;
  terminal.id = fixedId(20);
  terminal.name = "Terminal";
  terminal.path = "/usr/share/applications/org.gnome.Terminal.desktop";
  terminal.customOptions = {AppOption{fixedId(21), "Startup Command", AppOptionType::terminalCommand, "htop", true},
                            AppOption{fixedId(22), "Project", AppOptionType::folder, "/home/ann/Code/app", false}};
  terminal.windowArrangement = WindowArrangement::rightHalf;
  terminal.preferredDesktop = 1;
  terminal.savedWindowPosition = Point{0, 0};
  terminal.savedWindowSize = Size{640, 480};
  // The second frame starts at x 640, where the first one ends. Their order counts when profiles
  // are compared.
  terminal.savedWindowFrames = std::vector<Rect>{Rect{0, 0, 640, 480}, Rect{640, 0, 640, 480}};
  terminal.monitorWasUserAssigned = true;
  // Gets no saved geometry, and the split tests count on that: its overlay entry must equal a
  // default ApplicationOverlay.
  ApplicationInfo editor;
  editor.id = fixedId(23);
  editor.name = "Text Editor";
  editor.path = "/usr/share/applications/org.gnome.TextEditor.desktop";
  editor.isEnabled = false;
  p.applications = {terminal, editor};

  p.folders = {FolderItem{fixedId(30), "Code", "/home/ann/Code", true, true, Rect{1, 2, 3, 4}},
               FolderItem{fixedId(31), "", "/tmp", false, false, std::nullopt}};
  p.environmentCredentials = {AppOption{fixedId(40), "API_TOKEN", AppOptionType::secretField, "s3cr3t", true}};
  p.terminalSettings = TerminalSettings{ShellType::fish, "/home/ann/.env", "dev", {"make", "make test"}};

  QuickLink standup;
  standup.id = fixedId(50);
  standup.name = "Standup";
  standup.url = "zoom://join?confno=1";
  standup.type = QuickLinkType::appDeeplink;
  standup.category = QuickLinkCategory::meetings;
  standup.keyboardShortcut = "⌃⌥S";
  standup.autoOpenOnProfileSwitch = true;
  standup.appIdentity = "us.zoom.xos";
  standup.presetActionId = "zoom.join";
  standup.presetParams = std::map<std::string, std::string>{{"confno", "1"}};
  QuickLink docs;
  docs.id = fixedId(51);
  docs.name = "Docs";
  docs.url = "https://docs.example.org";
  p.quickLinks = {standup, docs};

  p.hotkeyEnabled = true;
  p.hotkeyShortcut = "cmd+opt+1";
  p.iconSymbol = "🧠";
  p.quitAppsBeforeSwitching = true;
  p.leaveMinimizedApps = true;
  p.whitelistApps = {"Music"};
  p.profileColor = ProfileColor::indigo;
  p.browserShortcutEnabled = true;
  p.browserShortcut = "cmd+opt+b";

  MonitorContext laptop{"ID-LAPTOP", "Built-in", "1920x1200", {0, 0}, true};
  // Starts at 1920, where the laptop's width ends, and -240 + 1440 = 1200 matches the laptop's
  // height. The negative coordinate has to survive the round trip too.
  MonitorContext external{"ID-EXT", "Dell", "2560x1440", {1920, -240}, false};
  MonitorArrangementProfile desk{
      fixedId(60),
      "Desk",
      {laptop, external},
      {WindowPlacement{fixedId(20), "ID-EXT", WindowArrangement::leftHalf, Rect{0, 0, 1280, 1440}}},
      {{"browser-0", WindowPlacement{fixedId(10), "ID-LAPTOP", WindowArrangement::fullscreen, std::nullopt}}},
      Date::fromReferenceSeconds(790000000.5),
      true};
  MonitorArrangementProfile travel{fixedId(61), "Travel", {laptop}, {}, {}, Date::fromReferenceSeconds(790000100),
                                   false};
  p.monitorArrangements = {desk, travel};
  // Must name the arrangement whose last flag is true, here desk; travel carries false.
  p.activeMonitorArrangementId = fixedId(60);
  p.savedMonitorContexts = {laptop, external};

  p.spaceLayouts = std::vector<SpaceLayout>{
      SpaceLayout{"DISPLAY-A", 1, SpaceType::user, {{"com.apple.Terminal", "htop"}}},
      SpaceLayout{"DISPLAY-A", 2, SpaceType::user, {{"org.mozilla.firefox", "Inbox"}, {"com.google.Chrome", ""}}}};
  DeviceSpaceMap map;
  map.displayUUID = "DISPLAY-A";
  // 2^60 + 7 needs more than the 53 bits of a double, which would round it to 2^60. The binding
  // below repeats the same id for index 2.
  map.spaceIDsByIndex = {{1, 3}, {2, (std::uint64_t{1} << 60) + 7}};
  map.lastValidatedAt = Date::fromReferenceSeconds(790000200.25);
  map.lastSeenSpaceCount = 4;
  map.bindings[2] = SpaceBinding{"SPACE-UUID-2", (std::uint64_t{1} << 60) + 7, SpaceBindingSource::capture,
                                 Date::fromReferenceSeconds(790000200.25)};
  // Lists the bundle ids of spaceLayouts by index, in alphabetical order within an index, so
  // Chrome precedes Firefox here although the layout above has them the other way round.
  map.layoutFingerprint = "1:com.apple.Terminal|2:com.google.Chrome,org.mozilla.firefox";
  p.spaceMapsByDisplay = std::map<std::string, DeviceSpaceMap>{{"DISPLAY-A", map}};
  return p;
}

}  // namespace lw::testing
