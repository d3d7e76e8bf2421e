/*
 * Answers questions about labels and Desktop numbers in two steps. A label is first resolved to a
 * display identifier through the monitor manager's list, with "Any Monitor" replaced by the
 * primary display's label. The Desktop queries then fetch the service's list and pick that
 * display's entry with `displayEntry`, or, for detection, search captured layouts. Labels and
 * Desktop numbers count from 1 while the lists count from 0. Whatever cannot be resolved ends as
 * an absent value or false.
 */
#include "spaces/monitor_labels.h"

#include <algorithm>
#include <set>

#include "model/application_info.h"
#include "platform/apps/app_identity_at_path.h"
#include "spaces/live_list_reading.h"
#include "spaces/monitor_manager.h"
#include "spaces/space_count_snapshot.h"

namespace lw {

namespace {

// The second key is tried when the first is missing or is not a non-negative integer.
std::optional<SpaceID> spaceIdentifier(const json::Json& space) {
  if (auto id = live_list::asUInt64(live_list::member(space, spaces_keys::kManagedSpaceID))) return id;
  return live_list::asUInt64(live_list::member(space, spaces_keys::kId64));
}

}  // namespace

// All three are kept as references and must outlive this object.
MonitorLabels::MonitorLabels(MonitorManager& monitors, SpacesService& service, const KeyScreenSource& keyScreen)
    : monitors_(monitors), service_(service), keyScreen_(keyScreen) {}

// Gives the number without checking it against the connected displays; callers do the range check.
std::optional<long long> MonitorLabels::monitorNumber(std::string_view label) {
  if (!label.starts_with(kMonitorPrefix)) return std::nullopt;
  auto rest = label.substr(kMonitorPrefix.size());
  // Only a number follows: the shared label reader also accepts a " (Main)" suffix.
  if (rest.empty() || rest.find_first_not_of("+-0123456789") != std::string_view::npos) return std::nullopt;
  return preferredMonitorNumber(rest);
}

std::string MonitorLabels::resolveMonitorLabel(std::string_view label) const {
  if (label != kAnyMonitor) return std::string(label);
  // A primary display with index 1 gives "Monitor 2", because `monitorLabel` adds one.
  for (const auto& d : monitors_.connectedDisplays())
    if (d.isPrimary) return monitorLabel(d.index);
  return std::string(kAnyMonitor);
}

std::optional<DisplayIdentifier> MonitorLabels::displayUUIDForMonitorLabel(std::string_view label) const {
  return displayUUIDForMonitorLabel(monitors_, label);
}

// From the monitor manager's list: every editor row asks, and reading the displays from the server
// costs several round trips each time.
std::optional<DisplayIdentifier> MonitorLabels::displayUUIDForMonitorLabel(const MonitorManager& monitors,
                                                                           std::string_view label) {
  auto n = monitorNumber(label);
  auto connected = monitors.connectedDisplays();
  // The range is checked before the cast and the subtraction. With two displays, "Monitor 2" reads
  // element 1 and "Monitor 3" has no value. The number is used as a list position, so labels built
  // from `d.index` lead back to the same display only while index and position agree.
  if (!n || *n < 1 || *n > static_cast<long long>(connected.size())) return std::nullopt;
  const DisplayInfo& display = connected[static_cast<std::size_t>(*n - 1)];
  if (display.identity.empty()) return std::nullopt;
  return display.identity;
}

// Checks only the number, not the identity, so an available monitor can still have no identifier.
bool MonitorLabels::isMonitorAvailable(std::string_view label) const {
  if (label == kAnyMonitor) return true;
  auto n = monitorNumber(label);
  return n && *n >= 1 && *n <= static_cast<long long>(monitors_.connectedDisplays().size());
}

std::string MonitorLabels::currentMonitorLabel() const {
  // Matches by exact frame equality, then falls back to the primary display, and last to "Monitor
  // 1".
  auto frame = keyScreen_.keyScreenFrame();
  if (!frame) return monitorLabel(0);
  auto connected = monitors_.connectedDisplays();
  for (const auto& d : connected)
    if (d.frame == *frame) return monitorLabel(d.index);
  for (const auto& d : connected)
    if (d.isPrimary) return monitorLabel(d.index);
  return monitorLabel(0);
}

std::optional<std::string> MonitorLabels::appIdentityForAppPath(const std::string& path) {
  return apps::appIdentityAtPath(path);
}

std::optional<DisplayIdentifier> MonitorLabels::resolvedDisplayUUID(std::string_view label) const {
  return displayUUIDForMonitorLabel(resolveMonitorLabel(label));
}

// An exact identifier wins; otherwise the entry is shared only if the usable entries carry a
// single distinct identifier. Asked for "B", a list with just "A" gives A's entry, while one with
// "A" and "C" gives null. A returned entry has a string identifier and a valid Spaces array, which
// is why callers dereference both unchecked. It points into `list`, so the list must be kept alive
// meanwhile.
const json::Json* MonitorLabels::displayEntry(const ManagedDisplaySpaces& list, const DisplayIdentifier& display) {
  const json::Json* only = nullptr;
  std::set<std::string> displays;
  for (const auto& entry : list) {
    auto identifier = live_list::asString(live_list::member(entry, spaces_keys::kDisplayIdentifier));
    if (!identifier || !live_list::spacesArray(entry, spaces_keys::kSpaces)) continue;
    if (*identifier == display) return &entry;
    if (displays.insert(*identifier).second) only = &entry;
  }
  return displays.size() == 1 ? only : nullptr;
}

bool MonitorLabels::spaceExists(std::optional<int> number, std::string_view label) const {
  if (!number) return true;
  // The count stays 0 when the display or the list is unavailable, so a given number then fails.
  // With a count of 3, numbers 1 to 3 exist.
  int count = 0;
  if (auto display = resolvedDisplayUUID(label))
    if (auto list = service_.copyManagedDisplaySpaces())
      count = SpaceCountSnapshot::countFor(SpaceCountSnapshot::countsFromManagedSpaces(*list), display).value_or(0);
  return *number >= 1 && count >= *number;
}

std::optional<int> MonitorLabels::currentSpaceNumberForMonitorLabel(std::string_view label) const {
  auto display = resolvedDisplayUUID(label);
  if (!display) return std::nullopt;
  auto list = service_.copyManagedDisplaySpaces();
  if (!list) return std::nullopt;
  const json::Json* entry = displayEntry(*list, *display);
  if (!entry) return std::nullopt;
  // The entry's own identifier: a monitor sharing the list has no current Desktop of its own.
  SpaceID current =
      service_.currentSpace(*live_list::asString(live_list::member(*entry, spaces_keys::kDisplayIdentifier)));
  int position = 0;
  for (const auto& space : *live_list::spacesArray(*entry, spaces_keys::kSpaces)) {
    // Counts before looking at the identifier, so a Desktop with an unreadable one still takes up
    // a number. With identifiers 7, 9, 12 and 9 current, the result is 2.
    ++position;
    auto id = spaceIdentifier(space);
    if (id && *id == current) return position;
  }
  return std::nullopt;
}

std::optional<int> MonitorLabels::autoDetectedSpace(const std::string& appIdentity, std::string_view label,
                                                    const std::optional<std::vector<SpaceLayout>>& layouts) const {
  if (!layouts || layouts->empty()) return std::nullopt;
  auto display = resolvedDisplayUUID(label);
  std::vector<SpaceLayout> sorted = *layouts;
  // Sorting a copy by number lets the first match below be the smallest, whatever order the
  // capture used.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.spaceIndex < b.spaceIndex; });
  // Layouts captured from the one shared list serve every monitor, as the list itself does.
  std::set<std::string> captured;
  for (const auto& layout : sorted) captured.insert(layout.displayIdentity);
  // Layouts captured only under "A" also serve display "B"; once "A" and "C" were both captured,
  // "B" matches neither and gets no result.
  const bool shared = display && captured.size() == 1 && !captured.contains(*display);
  for (const auto& layout : sorted) {
    // Without a resolved display the filter is off and every layout is searched.
    if (display && !shared && layout.displayIdentity != *display) continue;
    for (const auto& placement : layout.windowPlacements)
      if (placement.appIdentity == appIdentity) return static_cast<int>(layout.spaceIndex);
  }
  return std::nullopt;
}

bool MonitorLabels::isFullscreenSpace(int number, std::string_view label) const {
  auto display = resolvedDisplayUUID(label);
  if (!display || number < 1) return false;
  auto list = service_.copyManagedDisplaySpaces();
  if (!list) return false;
  const json::Json* entry = displayEntry(*list, *display);
  if (!entry) return false;
  const json::Json& spaces = *live_list::spacesArray(*entry, spaces_keys::kSpaces);
  // Desktop 1 is element 0, so a list of three accepts numbers up to 3 and anything beyond is not
  // full-screen.
  if (static_cast<std::size_t>(number - 1) >= spaces.size()) return false;
  auto id = spaceIdentifier(spaces[static_cast<std::size_t>(number - 1)]);
  return id && service_.spaceType(*id) == kFullscreenSpaceType;
}

}  // namespace lw
