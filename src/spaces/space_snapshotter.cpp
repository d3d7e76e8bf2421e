/*
 * Builds the picture of applications per Desktop from one reading of the Desktop list.
 * captureSpaceLayouts numbers each display's user Desktops, then narrows the windows in stages:
 * application layer, credible within their process, and on a numbered Desktop. What remains is
 * grouped by Desktop, reduced to one placement per application and returned as sorted layouts. The
 * free functions judge one process's windows at a time, and lastLiveSnapshot_ keeps the Desktops
 * behind the numbering for the caller to read afterwards.
 */
#include "spaces/space_snapshotter.h"

#include <algorithm>
#include <map>
#include <string>

#include "base/log.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"
#include "spaces/live_list_reading.h"
#include "spaces/screen_geometry.h"
#include "spaces/window_filters.h"

namespace lw {

namespace {

void snapshotLine(const std::string& message) { log::line("[SpaceSnapshotter] " + message); }

const char* yesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

// The first number from credibleWindowNumbers is the reference and is always kept; each other
// window must be visible or at least as large. With a reference of 800 × 600 (480000), a hidden
// window of 1000 × 700 (700000) stays, a hidden one of 300 × 200 (60000) goes, and the same small
// window stays if it is visible.
std::set<std::uint32_t> credibleWindowNumberSet(const std::vector<ProcessWindow>& entries,
                                                const std::vector<Rect>& screenFrames, SpacesService& service,
                                                double primaryHeight) {
  auto numbers = credibleWindowNumbers(entries, screenFrames, primaryHeight);
  if (numbers.empty()) return {};
  std::map<std::uint32_t, const ProcessWindow*> byNumber;
  // The pointers lead into `entries`, which must not change while the map is in use. If a number
  // occurs twice, the first entry counts.
  for (const auto& e : entries) byNumber.emplace(e.windowNumber, &e);
  auto reference = byNumber.find(numbers.front());
  // With no entry for the reference the area is 0, so the size test no longer holds back hidden
  // windows.
  double referenceArea = reference == byNumber.end() ? 0 : reference->second->bounds.area();
  std::set<std::uint32_t> out{numbers.front()};
  for (std::size_t i = 1; i < numbers.size(); ++i) {
    auto it = byNumber.find(numbers[i]);
    if (it == byNumber.end()) continue;
    const ProcessWindow& w = *it->second;
    // The service is asked only about windows that the list does not already show as onscreen.
    bool visible = w.isOnscreen || service.windowIsOrderedIn(w.windowNumber) == true;
    if (visible || w.bounds.area() >= referenceArea) out.insert(w.windowNumber);
  }
  return out;
}

std::set<std::uint32_t> credibleWindowNumberSetForSnapshot(const std::vector<ProcessWindow>& entries,
                                                           const std::vector<Rect>& screenFrames,
                                                           SpaceSnapshotter& snapshotter, double primaryHeight) {
  return credibleWindowNumberSet(entries, screenFrames, snapshotter.service(), primaryHeight);
}

SpaceSnapshotter::SpaceSnapshotter(SpacesService& service, platform::WindowSystem& windows,
                                   platform::RunningApplications& apps, platform::DisplaySource& displays)
    : service_(service), windows_(windows), apps_(apps), displays_(displays) {}

std::vector<SpaceLayout> SpaceSnapshotter::captureSpaceLayouts() {
  // Cleared before the list is read, so after a failed read the caller finds an empty snapshot and
  // not the Desktops of an earlier capture.
  lastLiveSnapshot_.clear();
  auto list = service_.copyManagedDisplaySpaces();
  if (!list) {
    snapshotLine("copyManagedDisplaySpaces returned nil");
    return {};
  }
  for (auto& [display, spaces] : SpaceTargetResolver::parseLiveSpaces(*list))
    lastLiveSnapshot_[display] = SpaceTargetResolver::userDesktopsWithSpaceID(spaces);

  // Desktop id -> (display, Desktop number).
  std::map<SpaceID, std::pair<std::string, int>> desktopMap;
  // Walks the raw list and not the sorted snapshot, so if one Desktop identifier appears under
  // several displays, the display listed last gets it.
  for (const auto& entry : *list) {
    auto display = live_list::asString(live_list::member(entry, spaces_keys::kDisplayIdentifier));
    if (!display) continue;
    auto it = lastLiveSnapshot_.find(*display);
    if (it == lastLiveSnapshot_.end()) continue;
    // The position in the filtered list becomes the Desktop number. User Desktops with identifiers
    // 11, none and 14 give 11 → 1 and 14 → 2.
    for (std::size_t k = 0; k < it->second.size(); ++k)
      desktopMap[it->second[k].id64] = {*display, static_cast<int>(k) + 1};
  }

  auto all = windows_.windowList(false);
  std::vector<const platform::WindowListEntry*> appLayer;
  // The pointers lead into `all` and keep its order, on which the one-placement rule below relies
  // to pick a title.
  for (const auto& w : all)
    if (w.layer == 0 && w.ownerPid > 0 && w.ownerName && !w.ownerName->empty()) appLayer.push_back(&w);

  auto displays = displays_.displays();
  double primaryHeight = primaryScreenHeight(displays);
  std::vector<Rect> screenFrames;
  for (const auto& d : displays) screenFrames.push_back(d.frame);

  std::map<pid_t, std::set<std::uint32_t>> crediblePerProcess;
  // Credibility is relative to the process's own reference window, so it is worked out once per
  // process from that process's windows and reused for each of them.
  for (const auto* w : appLayer)
    if (!crediblePerProcess.count(w->ownerPid))
      crediblePerProcess[w->ownerPid] =
          credibleWindowNumberSetForSnapshot(processWindows(windows_, w->ownerPid), screenFrames, *this, primaryHeight);

  std::vector<const platform::WindowListEntry*> credible;
  for (const auto* w : appLayer)
    if (crediblePerProcess[w->ownerPid].count(w->windowNumber)) credible.push_back(w);
  snapshotLine("CGWindowList returned " + std::to_string(all.size()) + " total, " + std::to_string(appLayer.size()) +
               " app-layer, " + std::to_string(credible.size()) + " credible windows (all spaces)");

  struct Entry {
    std::string display;
    int ordinal = 0;
    std::vector<WindowPlacementRef> placements;
    std::set<std::string> seen;
  };
  std::map<std::string, Entry> table;
  // Every numbered Desktop gets an entry up front, so the window loop only has to add placements.
  // Entries that stay empty are left out of the layouts.
  for (const auto& [id, where] : desktopMap)
    table[where.first + ":" + std::to_string(where.second)] = Entry{where.first, where.second, {}, {}};

  for (const auto* w : credible) {
    std::string owner = w->ownerName.value_or("?");
    auto spaces = service_.spacesForWindow(w->windowNumber);
    if (!spaces || spaces->empty()) {
      snapshotLine("window " + std::to_string(w->windowNumber) + " (" + owner + ", onscreen=" + yesNo(w->isOnscreen) +
                   "): SLSCopySpacesForWindows returned nil/empty \u2014 skipped");
      continue;
    }
    // Only the first Desktop reported for a window is used: a window on Desktops 7 and 9 is
    // counted on 7 alone.
    auto mapped = desktopMap.find(spaces->front());
    // The map holds only user Desktops with an identifier, so a window on a Desktop of another
    // type ends up here.
    if (mapped == desktopMap.end()) {
      snapshotLine("window " + std::to_string(w->windowNumber) + " (" + owner + "): spaceID " +
                   std::to_string(spaces->front()) + " not in display map \u2014 skipped");
      continue;
    }
    // The owner's name stands in when the process is not found or has no application identity.
    std::string bundle = owner;
    if (auto app = apps_.application(w->ownerPid); app && app->appIdentity) bundle = *app->appIdentity;
    auto& entry = table[mapped->second.first + ":" + std::to_string(mapped->second.second)];
    // One placement per application per Desktop; the front-most window gives the title.
    if (!entry.seen.insert(bundle).second) continue;
    entry.placements.push_back({bundle, w->title.value_or("")});
    snapshotLine("window " + std::to_string(w->windowNumber) + " (" + bundle + ", onscreen=" + yesNo(w->isOnscreen) +
                 ") \u2192 space " + std::to_string(mapped->second.second));
  }

  std::vector<SpaceLayout> layouts;
  // The placements are moved out, so the table must not be read after this loop.
  for (auto& [_, entry] : table)
    if (!entry.placements.empty())
      layouts.push_back({entry.display, entry.ordinal, SpaceType::user, std::move(entry.placements)});
  // The table is ordered by its text keys, which put "x:10" before "x:2". This sort compares the
  // ordinals as numbers.
  std::sort(layouts.begin(), layouts.end(), [](const SpaceLayout& a, const SpaceLayout& b) {
    return a.displayIdentity != b.displayIdentity ? a.displayIdentity < b.displayIdentity : a.spaceIndex < b.spaceIndex;
  });

  // The display count is the size of the raw list, so displays that gave no layout are included.
  snapshotLine("captured " + std::to_string(layouts.size()) + " space layout(s) across " +
               std::to_string(list->size()) + " display(s)");
  for (const auto& l : layouts) {
    std::string bundles;
    for (std::size_t i = 0; i < l.windowPlacements.size(); ++i)
      bundles += (i ? ", " : "") + l.windowPlacements[i].appIdentity;
    snapshotLine("  space " + std::to_string(l.spaceIndex) + " on " + l.displayIdentity + ": [" + bundles + "]");
  }
  return layouts;
}

}  // namespace lw
