/*
 * Finds running applications whose windows sit on a Desktop other than the one a workspace assigns
 * them, and moves those windows over. A scan turns the enabled applications into targets, resolves
 * each target to a live Desktop, compares that with evidence of where the windows are, and returns
 * conflicts sorted by name. A move runs on the evidence queue, returns to the main executor, polls
 * until the windows settle or a deadline passes, and leaves a pending check. Pending checks are
 * judged by a separate call, which must come before the next full scan because that scan clears
 * them. A refused or unheld move is recorded in the settings and marks the application in later
 * scans.
 */
#include "spaces/space_conflict_resolver.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <type_traits>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/text.h"
#include "model/browser_profile.h"
#include "model/unicode_text.h"
#include "platform/apps/process_table.h"
#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"
#include "spaces/monitor_labels.h"
#include "spaces/monitor_manager.h"
#include "spaces/screen_geometry.h"
#include "spaces/space_snapshotter.h"

namespace lw {

namespace {

// kitty and WezTerm go by their short application ids, the form this platform's identities take.
const std::set<std::string> kKnownStateful{
    "com.apple.Terminal",
    "com.googlecode.iterm2",
    "co.zeit.hyper",
    "io.alacritty",
    "kitty",
    "wezterm",
    "com.apple.dt.Xcode",
    "com.microsoft.VSCode",
    "com.microsoft.VSCode.Insiders",
    "com.todesktop.230313mzl4w4u92",
    "com.brave.Browser",
    "com.google.Chrome",
    "org.mozilla.firefox",
    "company.thebrowser.Browser",
};

void gate(const std::string& message) { log::event("🛠", "CONFLICT-GATE", message); }
void scan(const std::string& message) { log::event("🛠", "CONFLICT-SCAN", message); }
void postRelaunch(const std::string& message) { log::event("🔬", "POSTRELAUNCH", message); }

std::string boolText(bool b) { return b ? "true" : "false"; }

// Needs nothing but iteration, so it takes sets and vectors alike: 3 and 7 give "[3, 7]", and an
// empty collection gives "[]".
template <class Set>
std::string numberList(const Set& values) {
  std::string out = "[";
  bool first = true;
  for (auto v : values) {
    if (!first) out += ", ";
    out += std::to_string(v);
    first = false;
  }
  return out + "]";
}

template <class T>
std::string orText(const std::optional<T>& value, const std::string& absent) {
  return value ? std::to_string(*value) : absent;
}

// A whole decimal number with an optional sign and nothing else around it.
template <class T>
std::optional<T> parseDecimal(std::string_view text) {
  // The sign is taken off first and the digits are read as an unsigned 64-bit magnitude, so the
  // range of T is checked before anything is narrowed.
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Empty text, a lone sign and a doubled sign such as "+-5" all end here.
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  // Comparing the end pointer rejects trailing text such as "12a"; the error code covers text
  // without digits and values beyond 64 bits.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (negative) {
    // An unsigned T accepts "-0" as 0 and refuses any other negative number.
    if constexpr (std::is_unsigned_v<T>) {
      if (magnitude != 0) return std::nullopt;
      return T(0);
    } else {
      // The magnitude of the lowest value is one more than the highest value, 2147483648 for a
      // 32-bit int. That case returns the minimum directly, because the magnitude does not fit in
      // T and so could not be negated there.
      constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
      if (magnitude > limit) return std::nullopt;
      if (magnitude == limit) return std::numeric_limits<T>::min();
      return static_cast<T>(-static_cast<T>(magnitude));
    }
  }
  // Checked before the cast, which would otherwise wrap: 4294967296 read as a 32-bit unsigned
  // number gives nothing instead of 0.
  if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(magnitude);
}

constexpr std::string_view kMonitorPrefix = "Monitor ";

// Sorts by name the way the user reads a list: by the current locale, case ignored; stable.
void sortByName(std::vector<SpaceConflict>& conflicts) {
  // Equal names keep the order in which they arrive, which for a scan is the order of the
  // application identities in the target map.
  std::stable_sort(conflicts.begin(), conflicts.end(), [](const SpaceConflict& a, const SpaceConflict& b) {
    return unicode::localizedCaseInsensitiveLess(a.appName, b.appName);
  });
}

}  // namespace

void conflictLine(const std::string& message) { log::event("🛠", "CONFLICT", message); }

// The clean state has an empty text. The return after the switch covers a value that matches no
// enumerator.
std::string_view label(UnsavedIndicator indicator) {
  switch (indicator) {
    case UnsavedIndicator::clean:
      return "";
    case UnsavedIndicator::maybeUnsaved:
      return "May have running processes or unsaved state";
    case UnsavedIndicator::definitelyUnsaved:
      return "Has unsaved changes";
  }
  return "";
}

SpaceConflictResolver::SpaceConflictResolver(SpacesService& service, std::string ownAppIdentity,
                                             Environment environment)
    : service_(service), ownAppIdentity_(std::move(ownAppIdentity)), env_(std::move(environment)) {}

// Callbacks posted to the main executor hold their own copy of this shared flag and read it before
// they touch the resolver. Reading the flag and using the object are two steps, so the resolver
// must be destroyed on the thread that runs those callbacks.
SpaceConflictResolver::~SpaceConflictResolver() { *alive_ = false; }

const std::set<std::string>& SpaceConflictResolver::knownStateful() const { return kKnownStateful; }

const std::set<std::string>& SpaceConflictResolver::stubbornAppleApps() const {
  // A static local, so the returned reference stays valid after the call.
  static const std::set<std::string> none;
  return none;
}

// ---- split ----

namespace {
// The one test behind both halves of the split: any single doubt, whether unsaved state, an
// earlier failure, an unverifiable window on the target or windows on several Desktops, sends the
// conflict to confirmation.
bool safeToMove(const SpaceConflict& c) {
  return c.unsavedIndicator == UnsavedIndicator::clean && !c.previouslyFailedToMove && !c.quitMayCloseAnotherWindow &&
         !c.hasWindowsOnSeveralDesktops;
}
}  // namespace

std::vector<SpaceConflict> SpaceConflictResolver::conflictsSafeToMove(const std::vector<SpaceConflict>& conflicts) {
  std::vector<SpaceConflict> out;
  std::copy_if(conflicts.begin(), conflicts.end(), std::back_inserter(out), safeToMove);
  return out;
}

// The exact complement of conflictsSafeToMove, so a conflict lands in one of the two lists and not
// in both. The input order is kept.
std::vector<SpaceConflict> SpaceConflictResolver::conflictsNeedingConfirmation(
    const std::vector<SpaceConflict>& conflicts) {
  std::vector<SpaceConflict> out;
  std::copy_if(conflicts.begin(), conflicts.end(), std::back_inserter(out),
               [](const SpaceConflict& c) { return !safeToMove(c); });
  return out;
}

// ---- window evidence ----

void SpaceConflictResolver::gatherWindowEvidence(std::vector<Rect> screenFrames, double primaryHeight,
                                                 std::function<void(Evidence)> done) {
  // The process ids are read here on the calling thread, before the work is queued. Applications
  // without an identity are left out, as they could not be matched to a target.
  std::set<pid_t> pids;
  for (const auto& app : env_.runningApplications.runningApplications())
    if (app.appIdentity) pids.insert(app.pid);
  // The work item owns copies of what it reads and touches nothing of the resolver.
  SpacesService* svc = &service_;
  // These are plain pointers: the service, the window system and the main executor must outlive
  // the queued work, even where the resolver does not.
  platform::WindowSystem* windows = &env_.windows;
  Executor* main = &env_.main;
  env_.evidenceQueue.post([pids = std::move(pids), svc, windows, main, screenFrames = std::move(screenFrames),
                           primaryHeight, done = std::move(done)]() mutable {
    auto evidence = computeEvidence(pids, *svc, *windows, screenFrames, primaryHeight);
    // The result is handed over on the main executor without a look at the resolver's lifetime
    // flag, so the callback also runs after the resolver is gone and must guard whatever it
    // captured itself.
    main->post([done = std::move(done), evidence = std::move(evidence)]() mutable { done(std::move(evidence)); });
  });
}

// Sorts the Desktops of each process into those held by credible windows and those held by other
// windows. With windows on Desktops 5 (not credible), 7 and 9 (credible), in that order, the
// record holds credible 7 and 9, other 5, and representative 7. One Desktop may appear in both
// sets.
SpaceConflictResolver::Evidence SpaceConflictResolver::computeEvidence(const std::set<pid_t>& pids,
                                                                       SpacesService& service,
                                                                       platform::WindowSystem& windows,
                                                                       const std::vector<Rect>& screenFrames,
                                                                       double primaryHeight) {
  Evidence result;
  for (pid_t pid : pids) {
    WindowEvidence record;
    record.entries = processWindows(windows, pid);
    // Credibility is judged over the whole window list of the process at once, before the loop
    // asks about single windows.
    auto credible = credibleWindowNumberSet(record.entries, screenFrames, service, primaryHeight);
    for (const auto& entry : record.entries) {
      auto spaces = service.spacesForWindow(entry.windowNumber);
      // A window whose Desktop is unknown adds nothing to either set, though it stays in the
      // entries that currentDisplay reads.
      if (!spaces || spaces->empty()) continue;
      SpaceID space = spaces->front();  // a window on every Desktop counts for the first one listed
      if (credible.contains(entry.windowNumber)) {
        record.credibleIDs.insert(space);
        // Set once, by the first credible window in list order. It stays empty when no credible
        // window has a known Desktop, and the scan then skips the application.
        if (!record.representativeSpaceID) record.representativeSpaceID = space;
      } else {
        record.otherIDs.insert(space);
      }
    }
    // A process without windows still gets a record, an empty one, so readers must test the
    // representative as well as the presence of the record.
    result[pid] = std::move(record);
  }
  return result;
}

std::string SpaceConflictResolver::describeWindowError(std::int32_t code) {
  switch (code) {
    case 0:
      return "success";
    case -25200:
      return "failure";
    case -25201:
      return "illegalArgument";
    case -25202:
      return "invalidUIElement";
    case -25203:
      return "invalidUIElementObserver";
    case -25204:
      return "cannotComplete (app busy/unresponsive)";
    case -25205:
      return "attributeUnsupported";
    case -25206:
      return "actionUnsupported";
    case -25207:
      return "notificationUnsupported";
    case -25208:
      return "notImplemented (app does not speak AX)";
    case -25209:
      return "notificationAlreadyRegistered";
    case -25210:
      return "notificationNotRegistered";
    case -25211:
      return "apiDisabled (accessibility permission missing)";
    case -25212:
      return "noValue";
    case -25213:
      return "parameterizedAttributeUnsupported";
    case -25214:
      return "notEnoughPrecision";
    // An unlisted code keeps its number in the text, so -1 reads "unknown(-1)".
    default:
      return "unknown(" + std::to_string(code) + ")";
  }
}

// ---- probes ----

std::string SpaceConflictResolver::primaryMonitorLabel() const {
  // The display index counts from zero and the label from one, so index 0 becomes "Monitor 1".
  // That label is also the answer when no display is marked primary.
  for (const auto& d : env_.monitors.connectedDisplays())
    if (d.isPrimary) return std::string(kMonitorPrefix) + std::to_string(d.index + 1);
  return std::string(kMonitorPrefix) + "1";
}

std::optional<std::string> SpaceConflictResolver::displayUUIDForDisplayID(std::uint32_t displayID) const {
  // Zero is taken as no display and never looked up. A display with an empty identity is passed
  // over as well, so a returned identity is never empty.
  if (displayID == 0) return std::nullopt;
  for (const auto& d : env_.displays.displays())
    if (d.displayID == displayID && !d.identity.empty()) return d.identity;
  return std::nullopt;
}

std::optional<std::string> SpaceConflictResolver::displayUUIDForMonitorLabel(std::string_view label) const {
  return MonitorLabels::displayUUIDForMonitorLabel(env_.monitors, label);
}

// The number is the position in the connected list plus one, not the display's own index field.
// Displays whose id is not a plain 32-bit decimal are passed over but still take up a position: a
// match in third place gives 3 even if the first was skipped.
std::optional<int> SpaceConflictResolver::monitorNumberForDisplayUUID(std::string_view uuid) const {
  auto displays = env_.monitors.connectedDisplays();
  for (std::size_t i = 0; i < displays.size(); ++i) {
    auto id = parseDecimal<std::uint32_t>(displays[i].id);
    if (!id) continue;
    if (displayUUIDForDisplayID(*id) == uuid) return static_cast<int>(i + 1);
  }
  return std::nullopt;
}

namespace {
// The pointer leads into the workspace itself, so it holds only while the workspace lives and its
// maps stay unchanged. Null covers both a workspace without maps and a display without an entry.
const DeviceSpaceMap* spaceMapOf(const BrowserProfile& workspace, const DisplayIdentifier& display) {
  if (!workspace.spaceMapsByDisplay) return nullptr;
  auto it = workspace.spaceMapsByDisplay->find(display);
  return it == workspace.spaceMapsByDisplay->end() ? nullptr : &it->second;
}
}  // namespace

// A binding stored in the workspace wins over an inferred one, even when its source is downgraded.
// The inferred bindings are consulted only when the stored map has no entry for this ordinal.
std::optional<SpaceBinding> SpaceConflictResolver::effectiveBinding(
    const DisplayIdentifier& display, int ordinal, const BrowserProfile& workspace,
    const std::vector<SpaceLayout>& layouts, const SpaceTargetResolver::InferredBindings& inferred) {
  if (const auto* map = spaceMapOf(workspace, display)) {
    if (auto b = map->bindings.find(ordinal); b != map->bindings.end()) {
      // A copy, so that lowering the source below leaves the workspace as it was.
      SpaceBinding binding = b->second;
      // A capture keeps its authority only while the layouts are the ones it was bound with.
      const auto& stored = map->layoutFingerprint;
      // A map without a fingerprint is treated like one whose layouts have changed. The lowered
      // source matters in scanForConflicts, which stops at any target whose source is not a
      // capture.
      if (!stored || *stored != SpaceTargetResolver::layoutFingerprint(layouts, display))
        binding.source = SpaceBindingSource::inferred;
      return binding;
    }
  }
  if (auto d = inferred.find(display); d != inferred.end())
    if (auto b = d->second.find(ordinal); b != d->second.end()) return b->second;
  return std::nullopt;
}

// Reads the stored map alone, with no fallback to inferred bindings. The id goes to resolveTarget
// next to the binding, as a further hint.
std::optional<SpaceID> SpaceConflictResolver::storedSpaceID(const DisplayIdentifier& display, int ordinal,
                                                            const BrowserProfile& workspace) {
  const auto* map = spaceMapOf(workspace, display);
  if (!map) return std::nullopt;
  auto id = map->spaceIDsByIndex.find(ordinal);
  if (id == map->spaceIDsByIndex.end()) return std::nullopt;
  return id->second;
}

// Takes the first window in list order that is large enough and whose centre lies on a screen with
// an identity, and returns that screen with its monitor number. Nothing is returned when no window
// qualifies, and the scan then lets the monitor comparison pass.
std::optional<std::pair<std::string, int>> SpaceConflictResolver::currentDisplay(
    const platform::RunningApplication& app, const Evidence& evidence) const {
  auto record = evidence.find(app.pid);
  if (record == evidence.end()) return std::nullopt;
  auto displays = env_.displays.displays();
  for (const auto& entry : record->second.entries) {
    // Windows under 100 in either direction do not decide the monitor: one of 90 by 600 is
    // skipped, one of 100 by 100 counts.
    if (entry.bounds.width() < 100 || entry.bounds.height() < 100) continue;
    auto under = std::find_if(displays.begin(), displays.end(), [&](const platform::Display& d) {
      return d.globalFrame.contains(entry.bounds.center());
    });
    if (under == displays.end() || under->identity.empty()) continue;
    // Stays 1 when the screen under the window has no counterpart among the connected displays.
    int monitor = 1;
    auto connected = env_.monitors.connectedDisplays();
    for (std::size_t i = 0; i < connected.size(); ++i) {
      if (parseDecimal<std::uint32_t>(connected[i].id) == under->displayID) {
        monitor = static_cast<int>(i + 1);
        break;
      }
    }
    return std::pair{under->identity, monitor};
  }
  return std::nullopt;
}

// The strongest evidence is tested first. An application known to hold state, such as a terminal,
// gives maybeUnsaved even when its windows report no edits, because running work does not show up
// as an edited window.
UnsavedIndicator SpaceConflictResolver::unsavedIndicator(const platform::RunningApplication& app) const {
  // Where a move quits nothing, unsaved state is not at stake, so neither windows nor processes
  // are asked.
  if (env_.movesNeedNoQuit) return UnsavedIndicator::clean;
  std::optional<bool> edited = env_.hasEditedWindow ? env_.hasEditedWindow(app.pid) : std::nullopt;
  // The comparison holds only for a present value that is true; an unknown answer falls through to
  // the tests below.
  if (edited == true) return UnsavedIndicator::definitelyUnsaved;
  if (app.appIdentity && kKnownStateful.contains(*app.appIdentity)) return UnsavedIndicator::maybeUnsaved;
  if (app.pid > 0 && env_.processes.hasChildProcess(app.pid)) return UnsavedIndicator::maybeUnsaved;
  // Clean only when the windows could be asked and none holds unsaved changes.
  if (!edited) return UnsavedIndicator::maybeUnsaved;
  return UnsavedIndicator::clean;
}

// ---- the scan ----

std::vector<SpaceConflict> SpaceConflictResolver::scanForConflicts(const BrowserProfile& workspace,
                                                                   const std::vector<SpaceLayout>& layouts,
                                                                   const std::optional<Evidence>& givenEvidence) {
  if (layouts.empty()) return {};

  // Works on a copy ordered by Desktop index, so the first-wins steps below favour the lowest
  // index whatever order the caller passed.
  auto sorted = layouts;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const SpaceLayout& a, const SpaceLayout& b) { return a.spaceIndex < b.spaceIndex; });
  std::map<std::string, std::string> layoutDisplays;
  for (const auto& layout : sorted)
    for (const auto& placement : layout.windowPlacements)
      layoutDisplays.emplace(placement.appIdentity, layout.displayIdentity);

  // The gate: one target per application identity; a later application replaces an earlier one.
  std::map<std::string, Target> targets;
  int enabled = 0;
  for (const auto& app : workspace.applications) {
    if (!app.isEnabled) continue;
    ++enabled;
    // Without a lookup function every application counts as unresolvable, and the scan ends up
    // with no targets.
    auto bundle = env_.appIdentityForPath ? env_.appIdentityForPath(app.path) : std::nullopt;
    if (!bundle || bundle->empty()) {
      gate("skip '" + app.name + "' — bundle ID unresolvable from path " + app.path);
      continue;
    }
    const auto& desktop = app.preferredDesktop;
    // The bounds also make the later narrowing of this number to int lossless.
    if (!desktop || *desktop < 1 || *desktop > 64) {
      gate("skip '" + app.name + "' (" + *bundle + ") — preferredDesktop=" + orText(desktop, "nil") +
           " out of 1...64 range");
      continue;
    }
    // An application that may go on any monitor is aimed at the primary one.
    std::string monitorLabel = app.preferredMonitor == kAnyMonitor ? primaryMonitorLabel() : app.preferredMonitor;
    auto displayUUID = displayUUIDForMonitorLabel(monitorLabel);
    if (!displayUUID) {
      // When the label leads to no display, the display of the layout that holds this application
      // stands in. Only if that is unknown too is the application skipped.
      if (auto fromLayout = layoutDisplays.find(*bundle); fromLayout != layoutDisplays.end())
        displayUUID = fromLayout->second;
    }
    if (!displayUUID) {
      gate("skip '" + app.name + "' (" + *bundle + ") — could not resolve display UUID for monitor='" + monitorLabel +
           "' (and no layoutDerivedDisplay fallback)");
      continue;
    }
    // The number in the label comes first, then the position of the resolved display, and 1 if
    // neither is known. It is used for log text and the conflict record; the monitor comparison
    // below goes by display identity.
    long long monitor = 1;
    if (auto n = preferredMonitorNumber(monitorLabel, MonitorNumberSpaces::trimmed))
      monitor = *n;
    else if (auto m = monitorNumberForDisplayUUID(*displayUUID))
      monitor = *m;
    Target target{static_cast<int>(*desktop), *displayUUID, static_cast<int>(monitor), app.desktopWasUserAssigned,
                  app.monitorWasUserAssigned};
    targets.insert_or_assign(*bundle, target);
    gate("✓ '" + app.name + "' (" + *bundle + ") target=M" + std::to_string(monitor) + "/S" + std::to_string(*desktop) +
         " flags(desktop=" + boolText(app.desktopWasUserAssigned) +
         ", monitor=" + boolText(app.monitorWasUserAssigned) + ")");
  }
  gate(std::to_string(targets.size()) + " target(s) build for conflict scan (out of " + std::to_string(enabled) +
       " enabled apps)");

  // When several processes share an identity the first one listed stands for it; the others are
  // not examined.
  std::map<std::string, platform::RunningApplication> running;
  for (auto& app : env_.runningApplications.runningApplications())
    if (app.appIdentity) running.emplace(*app.appIdentity, app);

  // Declared outside the branch because the pointer may lead to it for the rest of the scan.
  // Evidence passed by the caller is used as it is; without it the windows are read here, on the
  // calling thread.
  Evidence gathered;
  const Evidence* evidence = givenEvidence ? &*givenEvidence : nullptr;
  if (!evidence) {
    std::set<pid_t> pids;
    for (const auto& [bundle, app] : running) pids.insert(app.pid);
    auto displays = env_.displays.displays();
    std::vector<Rect> frames;
    for (const auto& d : displays) frames.push_back(d.frame);
    gathered = computeEvidence(pids, service_, env_.windows, frames, primaryScreenHeight(displays));
    evidence = &gathered;
  }

  // Checks left by earlier moves end here, so checkPendingRelaunches has to run before a new scan
  // if their outcome is to be reported. A scan without layouts returns earlier and leaves them in
  // place.
  pendingRelaunchChecks_.clear();

  auto managed = service_.copyManagedDisplaySpaces();
  // Without the live Desktop list no slot can be resolved, so the scan reports no conflicts
  // instead of guessing.
  if (!managed) return {};
  auto live = SpaceTargetResolver::parseLiveSpaces(*managed);

  const auto failed = previouslyFailedAppIdentities(env_.settings);

  // The two maps differ in scope: ordinals count only what userDesktopsWithSpaceID returns, while
  // identities are kept for every live space.
  std::map<DisplayIdentifier, std::vector<SpaceID>> desktopIDs;
  std::map<SpaceID, std::string> uuidBySpaceID;
  for (const auto& [display, spaces] : live) {
    for (const auto& s : SpaceTargetResolver::userDesktopsWithSpaceID(spaces)) desktopIDs[display].push_back(s.id64);
    for (const auto& s : spaces) uuidBySpaceID.emplace(s.id64, s.uuid);
  }
  // The ordinal counts from one within the display that holds the Desktop. With ids 11 and 12 on
  // one display and 21 on another, 12 gives 2 and 21 gives 1, so equal ordinals do not mean the
  // same Desktop.
  auto desktopOrdinal = [&](SpaceID id) -> std::optional<int> {
    for (const auto& [display, ids] : desktopIDs)
      if (auto it = std::find(ids.begin(), ids.end(), id); it != ids.end())
        return static_cast<int>(it - ids.begin()) + 1;
    return std::nullopt;
  };

  // Where each running application is now, for the vote that infers bindings.
  std::map<std::string, std::string> currentDesktopUUIDs;
  for (const auto& [bundle, app] : running) {
    auto record = evidence->find(app.pid);
    if (record == evidence->end() || !record->second.representativeSpaceID) continue;
    // The frontmost credible window's Desktop when it is known, else any known one.
    std::optional<std::string> uuid;
    if (auto it = uuidBySpaceID.find(*record->second.representativeSpaceID); it != uuidBySpaceID.end())
      uuid = it->second;
    // Reached with no identity only when the representative Desktop is not in the live list; the
    // lowest credible id that is listed then stands in.
    for (SpaceID id : record->second.credibleIDs) {
      if (uuid) break;
      if (auto it = uuidBySpaceID.find(id); it != uuidBySpaceID.end()) uuid = it->second;
    }
    if (uuid) currentDesktopUUIDs[bundle] = *uuid;
  }

  // Bindings are inferred from where the applications are now and serve only the slots for which
  // the workspace stores none.
  auto inferred = SpaceTargetResolver::resolveSlots(sorted, currentDesktopUUIDs, live, env_.clock.now());
  const std::vector<SpaceTargetResolver::LiveSpace> none;
  // Every monitor's identity stands for the Desktop list it shows: where all monitors share one
  // list, a monitor other than the one the list is filed under finds its bindings there.
  auto listDisplay = [&](const DisplayIdentifier& display) -> DisplayIdentifier {
    // A display with bindings of its own, stored or inferred, is its own key and needs no
    // translation.
    if (spaceMapOf(workspace, display) || inferred.count(display)) return display;
    auto key = SpaceTargetResolver::liveDisplayOf(live, display);
    if (!key) return display;
    // With several live lists, or when the list's own display has bindings, the list is looked up
    // under that display.
    if (live.size() != 1 || spaceMapOf(workspace, *key) || inferred.count(*key)) return *key;
    // The one shared list: the workspace's bindings for it may be filed under a monitor that is
    // not the primary now (another primary, or docked).
    if (workspace.spaceMapsByDisplay && workspace.spaceMapsByDisplay->size() == 1)
      return workspace.spaceMapsByDisplay->begin()->first;
    // The stored maps come before the inferred ones, and either is used only when it has a single
    // entry, since with two or more the choice would be arbitrary.
    if (inferred.size() == 1) return inferred.begin()->first;
    return *key;
  };
  // Binding, stored id and live Desktops are all looked up under the same key, so they describe
  // one list. An unknown list is passed on as an empty one.
  auto resolve = [&](const DisplayIdentifier& display, int ordinal) {
    const DisplayIdentifier key = listDisplay(display);
    auto binding = effectiveBinding(key, ordinal, workspace, sorted, inferred);
    auto stored = storedSpaceID(key, ordinal, workspace);
    auto* spaces = SpaceTargetResolver::liveSpacesOf(live, key);
    return SpaceTargetResolver::resolveTarget(ordinal, binding, spaces ? *spaces : none, stored);
  };

  // Keyed by the translated display: when two monitors show one shared list, ordinal 2 of both
  // becomes one slot and is not mistaken for two slots claiming the same Desktop.
  std::map<SpaceTargetResolver::Slot, std::string> slotUUIDs;
  for (const auto& layout : sorted) {
    int n = static_cast<int>(layout.spaceIndex);
    if (auto resolved = resolve(layout.displayIdentity, n))
      slotUUIDs.insert_or_assign(SpaceTargetResolver::Slot{listDisplay(layout.displayIdentity), n}, resolved->uuid);
  }
  // Two different slots on one Desktop mean that at least one resolution is doubtful, and which
  // one cannot be told, so every application aimed at these slots is skipped below.
  auto shared = SpaceTargetResolver::slotsSharingTarget(slotUUIDs);
  if (!shared.empty()) {
    std::vector<std::string> labels;
    for (const auto& slot : shared) labels.push_back(lastEight(slot.display) + "#S" + std::to_string(slot.ordinal));
    std::sort(labels.begin(), labels.end());
    scan("slots " + quotedList(labels) + " resolve onto the same Desktop — acting on none of them");
  }

  std::vector<SpaceConflict> conflicts;
  for (const auto& [bundle, target] : targets) {
    // The resolver's own application is never reported; relaunchOnTargetSpace refuses it a second
    // time.
    if (bundle == ownAppIdentity_) {
      scan("skip self-bundle " + bundle);
      continue;
    }
    auto runningApp = running.find(bundle);
    if (runningApp == running.end()) {
      scan("'" + bundle + "' not running → no conflict possible");
      continue;
    }
    const auto& app = runningApp->second;
    const std::string name = app.localizedName.empty() ? bundle : app.localizedName;
    const std::string says = "'" + name + "'";
    const int n = target.spaceIndex;

    // The display must be translated just as it was when the slots were built, or a claimed slot
    // would not be found.
    if (shared.contains(SpaceTargetResolver::Slot{listDisplay(target.displayUUID), n})) {
      scan(says + " skipped — its Desktop is claimed by more than one group");
      continue;
    }
    auto resolved = resolve(target.displayUUID, n);
    if (!resolved) {
      scan(says + " target spaceIndex=" + std::to_string(n) + " on display " + lastEight(target.displayUUID) +
           " → CAN'T resolve. Skip.");
      continue;
    }
    // Only a binding made by a capture that still matches the layouts may lead to a move. A stored
    // binding lowered by effectiveBinding stops here, and so does an inferred one.
    if (resolved->source != SpaceBindingSource::capture) {
      scan(says + " target came from " + std::string(json::enumText(resolved->source)) +
           ", not from a capture → report only, never a quit");
      continue;
    }
    auto record = evidence->find(app.pid);
    if (record == evidence->end() || !record->second.representativeSpaceID) {
      scan(says + " could not resolve current space (no visible window / SLSCopySpacesForWindows nil). Skip.");
      continue;
    }
    const auto& credible = record->second.credibleIDs;
    const auto& other = record->second.otherIDs;
    const SpaceID currentID = *record->second.representativeSpaceID;
    const auto currentOrdinal = desktopOrdinal(currentID);
    const SpaceID t = resolved->id64;

    // The credible set is tested first, so a Desktop in both sets counts as onTarget. With
    // credible 7 and other 9, target 9 is ambiguous and target 12 is absent.
    TargetPresence presence = credible.contains(t) ? TargetPresence::onTarget
                              : other.contains(t)  ? TargetPresence::ambiguous
                                                   : TargetPresence::absent;
    // Indexed by the enumerator's value, so the names must stay in the order in which
    // TargetPresence declares its values.
    static constexpr const char* kPresenceNames[] = {"onTarget", "ambiguous", "absent"};
    scan(says + " evidence: credible=" + numberList(credible) + " other=" + numberList(other) + " target=id" +
         std::to_string(t) + " → " + kPresenceNames[static_cast<int>(presence)]);
    const std::string onTarget = "S" + std::to_string(n) + "/id" + std::to_string(t);
    if (presence == TargetPresence::onTarget) {
      scan(says + " already has a window on " + onTarget + " → no conflict");
      continue;
    }
    bool quitMayCloseAnotherWindow = presence == TargetPresence::ambiguous;
    if (quitMayCloseAnotherWindow)
      scan(says + " has only an unverifiable window on " + onTarget +
           " — treating as a conflict, and asking before moving");

    auto current = currentDisplay(app, *evidence);
    scan(says + " current=(M" + (current ? std::to_string(current->second) : "?") + ", S" +
         orText(currentOrdinal, "?") + "/id" + std::to_string(currentID) + ") target=(M" +
         std::to_string(target.monitorIndex) + ", " + onTarget + ")");

    // Empty when the target is not among the counted Desktops; the comparison below then rests on
    // the ids alone.
    const auto targetOrdinal = desktopOrdinal(t);
    // Equal ordinals count as a match even with different ids, which happens when both Desktops
    // are second on their own displays. The monitor test then decides, and it can fail only if the
    // user assigned the monitor and the current one is known.
    bool spaceMatch = currentID == t || (targetOrdinal && currentOrdinal && *targetOrdinal == *currentOrdinal);
    bool monitorMatch = target.monitorIsUserAssigned && current ? current->first == target.displayUUID : true;
    scan(says + " match: space=" + boolText(spaceMatch) + " (curIdx=" + orText(currentOrdinal, "nil") +
         " targetLiveIdx=" + orText(targetOrdinal, "nil") + ") monitor=" + boolText(monitorMatch));
    if (spaceMatch && monitorMatch) continue;

    SpaceConflict c;
    // Made anew in every scan, so an id does not identify the same conflict across two scans.
    c.id = Uuid::random();
    c.appIdentity = bundle;
    c.appName = name;
    c.appIcon = app.iconName;
    c.appURL = app.bundlePath;
    c.currentSpaceIndex = currentOrdinal;
    c.currentSpaceID = currentID;
    c.targetSpaceIndex = n;
    c.targetSpaceID = t;
    c.displayUUID = target.displayUUID;
    c.targetMonitorIndex = target.monitorIndex;
    if (current) {
      c.currentDisplayUUID = current->first;
      c.currentMonitorIndex = current->second;
    }
    c.unsavedIndicator = unsavedIndicator(app);
    c.isUserPinned = target.spaceIsUserAssigned || target.monitorIsUserAssigned;
    c.previouslyFailedToMove = failed.contains(bundle);
    c.quitMayCloseAnotherWindow = quitMayCloseAnotherWindow;
    // The union counts a Desktop once even if both kinds of window are on it: credible 7 with
    // other 7 and 9 makes two Desktops, which sends the conflict to confirmation.
    std::set<SpaceID> holding = credible;
    holding.insert(other.begin(), other.end());
    c.hasWindowsOnSeveralDesktops = holding.size() > 1;
    if (c.hasWindowsOnSeveralDesktops)
      scan(says + " has windows on " + std::to_string(holding.size()) + " Desktops → asking which to move");
    // Collects the non-empty title patterns for this application from all layouts, each once.
    // windowsToMove later compares them with window titles for plain equality, not as patterns.
    for (const auto& layout : sorted)
      for (const auto& placement : layout.windowPlacements)
        if (placement.appIdentity == bundle && !placement.windowTitlePattern.empty() &&
            std::find(c.capturedTitles.begin(), c.capturedTitles.end(), placement.windowTitlePattern) ==
                c.capturedTitles.end())
          c.capturedTitles.push_back(placement.windowTitlePattern);
    // The copy carries the process id by which the move and its settling checks find the windows.
    c.runningApp = app;
    conflicts.push_back(std::move(c));
  }

  sortByName(conflicts);
  return conflicts;
}

// ---- moving a conflict to its Desktop ----

std::vector<WindowNumber> SpaceConflictResolver::windowsToMove(const SpaceConflict& conflict) const {
  // Candidates are standard windows on exactly one Desktop that is not the target. Their Desktops
  // are read afresh here, so a window that has moved since the scan is judged by where it is now.
  std::vector<WindowNumber> candidates;
  for (WindowNumber w : env_.windows.windowsOfProcess(conflict.runningApp.pid)) {
    if (env_.windows.kind(w) != platform::WindowKind::standard) continue;
    auto spaces = service_.spacesForWindow(w);
    // A window on every Desktop is there already; one on none cannot be placed on one.
    if (!spaces || spaces->size() != 1 || spaces->front() == conflict.targetSpaceID) continue;
    candidates.push_back(w);
  }
  std::vector<WindowNumber> captured;
  for (WindowNumber w : candidates) {
    auto title = env_.windows.title(w);
    if (title && std::find(conflict.capturedTitles.begin(), conflict.capturedTitles.end(), *title) !=
                     conflict.capturedTitles.end())
      captured.push_back(w);
  }
  // Titles from the capture decide when any match. For candidates 4, 8 and 9, matches on 4 and 8
  // move those two, and no match moves only 9, the last listed. Returning here for no candidates
  // also keeps back() from being called on an empty vector.
  if (!captured.empty() || candidates.empty()) return captured;
  return {candidates.back()};
}

// Moves the windows of the running process and quits nothing. For the resolver's own application
// and when there is nothing to move, the completion runs before this returns; otherwise it runs
// later on the main executor, so callers must cope with both.
void SpaceConflictResolver::relaunchOnTargetSpace(const SpaceConflict& conflict,
                                                  std::function<void(RelaunchResult)> completion) {
  if (conflict.appIdentity == ownAppIdentity_) {
    completion(RelaunchResult::of(RelaunchResult::Kind::skippedSelf));
    return;
  }
  auto toMove = windowsToMove(conflict);
  if (toMove.empty()) {
    conflictLine("'" + conflict.appIdentity + "' has no window to move to Space " +
                 std::to_string(conflict.targetSpaceIndex));
    completion(RelaunchResult::of(RelaunchResult::Kind::declined));
    return;
  }
  std::vector<std::string> numbers;
  for (WindowNumber w : toMove) numbers.push_back(std::to_string(w));
  conflictLine("'" + conflict.appIdentity + "' moving window(s) " + joined(numbers, ", ") + " to Space " +
               std::to_string(conflict.targetSpaceIndex));
  moveWindows(conflict, toMove, std::move(completion));
}

void SpaceConflictResolver::moveWindows(const SpaceConflict& conflict, const std::vector<WindowNumber>& windows,
                                        std::function<void(RelaunchResult)> completion) {
  // Each move waits for the window manager's answer, so the moves run on the evidence queue; the
  // outcome is judged back on the main thread.
  SpacesService* svc = &service_;
  Executor* main = &env_.main;
  env_.evidenceQueue.post([this, alive = alive_, svc, main, conflict, windows, completion = std::move(completion)] {
    std::optional<WindowNumber> refused;
    // The move stands first in the condition, so the remaining windows are still tried after a
    // refusal, and the first refusal is the one kept. If 4 moves while 8 and 9 are refused, the
    // result names 8.
    for (WindowNumber w : windows)
      if (!svc->moveWindowToSpace(w, conflict.targetSpaceID) && !refused) refused = w;
    main->post([this, alive, conflict, refused, completion] {
      // The queued part uses only the service pointer; the resolver is touched here, after the
      // flag is read. If it is gone, the completion is dropped without a call.
      if (*alive) windowsMoved(conflict, refused, completion);
    });
  });
}

// A single refused window fails the whole move, though others may already have been moved, and
// nothing moves them back.
void SpaceConflictResolver::windowsMoved(const SpaceConflict& conflict, std::optional<WindowNumber> refused,
                                         std::function<void(RelaunchResult)> completion) {
  if (refused) {
    conflictLine("'" + conflict.appIdentity + "' window " + std::to_string(*refused) + " did not move to Space " +
                 std::to_string(conflict.targetSpaceIndex));
    recordMoveFailure(conflict.appIdentity);
    completion(RelaunchResult::relaunchFailed("the window manager did not move " + std::to_string(*refused)));
    return;
  }
  // The process may have ended while the moves were queued; it is then reported without a recorded
  // failure, since the window manager refused nothing.
  if (!env_.runningApplications.application(conflict.runningApp.pid)) {
    postRelaunch("'" + conflict.appIdentity + "' could not be located in NSRunningApplications post-relaunch");
    completion(RelaunchResult::of(RelaunchResult::Kind::relaunchedElsewhere));
    return;
  }
  // Measured on the monotonic clock, so a change of the wall clock neither stretches nor cuts the
  // wait.
  Instant deadline = env_.clock.monotonicNow() + toSteady(Seconds(kRelaunchSettleTimeout));
  // This first reading supplies the window count with which the first poll is compared, so even a
  // window already on the target needs a second reading to count as settled.
  auto first = isOnTargetSpace(conflict.runningApp.pid, conflict.targetSpaceID);
  if (env_.clock.monotonicNow() >= deadline) {
    finishMove(conflict, first.first, std::move(completion));
    return;
  }
  watchSettle(conflict, deadline, first.second, std::move(completion));
}

// Settled: on the target with as many windows as at the reading before.
void SpaceConflictResolver::watchSettle(const SpaceConflict& conflict, Instant deadline, int previousCount,
                                        std::function<void(RelaunchResult)> completion) {
  // Each poll schedules the next as a new task, so waiting neither blocks the main executor nor
  // deepens the call stack. The completion is moved along the chain and runs once at its end.
  env_.main.postAfter(kSettlePollInterval, [this, alive = alive_, conflict, deadline, previousCount,
                                            completion = std::move(completion)]() mutable {
    // Ends the chain without calling the completion when the resolver has been destroyed.
    if (!*alive) return;
    auto [onTarget, count] = isOnTargetSpace(conflict.runningApp.pid, conflict.targetSpaceID);
    // Readings of 1, 2 and 2 windows, all on the target, settle at the third. The deadline ends
    // the wait whatever the reading, and the verdict is then the latest one.
    if (env_.clock.monotonicNow() >= deadline || (onTarget && count == previousCount)) {
      finishMove(conflict, onTarget, std::move(completion));
      return;
    }
    watchSettle(conflict, deadline, count, std::move(completion));
  });
}

// Reports relaunched for either verdict: a negative one only adds diagnostics, and the failure is
// recorded, if at all, by checkPendingRelaunches.
void SpaceConflictResolver::finishMove(const SpaceConflict& conflict, bool verdict,
                                       std::function<void(RelaunchResult)> completion) {
  if (!verdict) {
    if (auto app = env_.runningApplications.application(conflict.runningApp.pid))
      logPostRelaunchDiagnostics(*app, conflict.targetSpaceID);
    conflictLine("'" + conflict.appIdentity + "' has not reached Space " + std::to_string(conflict.targetSpaceIndex) +
                 " yet — deciding after the restore");
  }
  // Stored before the completion runs, so a completion that calls checkPendingRelaunches already
  // finds this move.
  pendingRelaunchChecks_.push_back(
      {conflict.appIdentity, conflict.appName, conflict.targetSpaceID, conflict.targetSpaceIndex});
  completion(RelaunchResult::of(RelaunchResult::Kind::relaunched));
}

// One window on the Desktop is enough for the verdict, while the count takes in windows whose
// Desktop is unknown, since it serves only to notice windows still appearing or vanishing.
std::pair<bool, int> SpaceConflictResolver::isOnTargetSpace(pid_t pid, SpaceID space) const {
  bool onTarget = false;
  int count = 0;
  for (const auto& w : processWindows(env_.windows, pid)) {
    ++count;
    auto spaces = service_.spacesForWindow(w.windowNumber);
    if (spaces && std::find(spaces->begin(), spaces->end(), space) != spaces->end()) onTarget = true;
  }
  return {onTarget, count};
}

// Only writes to the log. It prints both window lists of the process, so a difference between them
// shows, and then the Desktops of each window in the second list.
void SpaceConflictResolver::logPostRelaunchDiagnostics(const platform::RunningApplication& app, SpaceID space) const {
  const std::string bundle = app.appIdentity.value_or("?");
  auto windows = processWindows(env_.windows, app.pid);
  std::vector<WindowNumber> numbers;
  for (const auto& w : windows) numbers.push_back(w.windowNumber);
  // The window manager's own list of the process's windows stands for the accessibility read; it has no status.
  postRelaunch("'" + bundle + "' pid=" + std::to_string(app.pid) +
               " managed windows: " + std::to_string(env_.windows.windowsOfProcess(app.pid).size()));
  postRelaunch("'" + bundle + "' SLS layer-0 windows: " + std::to_string(numbers.size()) + " (" + numberList(numbers) +
               ")");
  for (WindowNumber w : numbers) {
    auto spaces = service_.spacesForWindow(w);
    if (!spaces || spaces->empty()) {
      postRelaunch("  wid=" + std::to_string(w) + " SLSCopySpacesForWindows returned nil/empty");
      continue;
    }
    bool there = std::find(spaces->begin(), spaces->end(), space) != spaces->end();
    postRelaunch("  wid=" + std::to_string(w) + " on space(s)=" + numberList(*spaces) + " — " +
                 (there ? std::string("✅ target") : "❌ NOT on target id=" + std::to_string(space)));
  }
}

std::vector<SpaceConflictResolver::MisplacedApp> SpaceConflictResolver::checkPendingRelaunches() {
  std::vector<MisplacedApp> misplaced;
  // Emptying the list first means each move is judged once; a second call without new moves
  // returns nothing.
  auto checks = std::exchange(pendingRelaunchChecks_, {});
  if (checks.empty()) return misplaced;
  auto running = env_.runningApplications.runningApplications();
  for (const auto& check : checks) {
    // Matched by identity and not by process id, so an application that was restarted meanwhile is
    // still found.
    auto app = std::find_if(running.begin(), running.end(),
                            [&](const platform::RunningApplication& a) { return a.appIdentity == check.appIdentity; });
    if (app == running.end()) continue;  // quit meanwhile: nothing to say about it
    if (isOnTargetSpace(app->pid, check.targetSpaceID).first) {
      conflictLine("  ✅ " + check.appName + " is on Space " + std::to_string(check.targetSpaceIndex));
      continue;
    }
    conflictLine("  ⚠ " + check.appName + " came back, but not on Space " + std::to_string(check.targetSpaceIndex) +
                 " — the move did not hold");
    // The record makes the next scan set previouslyFailedToMove, which moves the application to
    // the list that needs confirmation.
    recordMoveFailure(check.appIdentity);
    misplaced.push_back({check.appName, check.appIdentity, check.targetSpaceIndex});
  }
  return misplaced;
}

// An absent setting counts as no failures. Going through a set drops duplicates from the stored
// list.
std::set<std::string> SpaceConflictResolver::previouslyFailedAppIdentities(const Settings& settings) {
  auto list = settings.stringArray(kFailedAppIdentitiesKey);
  if (!list) return {};
  return {list->begin(), list->end()};
}

void SpaceConflictResolver::recordMoveFailure(const std::string& appIdentity) {
  auto failed = previouslyFailedAppIdentities(env_.settings);
  // An identity already recorded causes neither a write nor a log entry.
  if (!failed.insert(appIdentity).second) return;
  // The whole list is written back, read afresh from the settings just before, so entries recorded
  // earlier are kept. It comes out sorted and without duplicates.
  env_.settings.setStringArray(kFailedAppIdentitiesKey, {failed.begin(), failed.end()});
  conflictLine("'" + appIdentity + "' recorded as not movable — it will not be pre-selected again");
}

}  // namespace lw
