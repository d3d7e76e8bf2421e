#pragma once
// Finds the applications of a workspace that run on another Desktop than the one the workspace
// asks for (Space conflicts), judges how risky quitting each would be, and splits them into those
// that may move without asking and those that need the user's word. Nothing here quits, moves or
// asks; a conflict is reported only when the scan is sure enough, so nothing is quit on a guess.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "base/geometry.h"
#include "base/uuid.h"
#include "model/space_layout.h"
#include "platform/apps/running_applications.h"
#include "platform/process_id.h"
#include "spaces/process_windows.h"
#include "spaces/space_target_resolver.h"
#include "spaces/spaces_service.h"

namespace lw {

struct BrowserProfile;
class Clock;
class Executor;
class MonitorManager;
class Settings;
namespace platform {
class DisplaySource;
class ProcessTable;
class WindowSystem;
}  // namespace platform

// How likely quitting an application is to lose work.
enum class UnsavedIndicator { clean, maybeUnsaved, definitelyUnsaved };

// The dialog's text for the indicator; empty for `clean`.
std::string_view label(UnsavedIndicator indicator);

// The outcome of moving one conflict to its Desktop. Moves never quit an application, so
// `userCancelledQuit` does not occur; `declined` means it had no window to move.
struct RelaunchResult {
  enum class Kind { relaunchFailed, relaunched, relaunchedElsewhere, declined, userCancelledQuit, skippedSelf };
  Kind kind = Kind::relaunched;
  std::string reason;  // relaunchFailed only

  static RelaunchResult relaunchFailed(std::string why) { return {Kind::relaunchFailed, std::move(why)}; }
  static RelaunchResult of(Kind k) { return {k, {}}; }
  bool operator==(const RelaunchResult&) const = default;
};

// One application found on the wrong Desktop. Conflicts are told apart by `id` alone.
struct SpaceConflict {
  Uuid id;
  std::string appIdentity;
  std::string appName;
  std::optional<std::string> appIcon;    // the application's icon name
  std::optional<std::string> appURL;     // its desktop file (or executable), reopened by the relaunch
  std::optional<int> currentSpaceIndex;  // absent when its Desktop is not a numbered user Desktop
  SpaceID currentSpaceID = kNoSpace;
  int targetSpaceIndex = 0;
  SpaceID targetSpaceID = kNoSpace;
  std::string displayUUID;  // the target display
  int targetMonitorIndex = 0;
  std::optional<std::string> currentDisplayUUID;
  std::optional<int> currentMonitorIndex;  // present exactly when currentDisplayUUID is
  UnsavedIndicator unsavedIndicator = UnsavedIndicator::maybeUnsaved;
  bool isUserPinned = false;
  bool previouslyFailedToMove = false;
  // Its only window on the target Desktop could not be verified: quitting may close a window the user keeps.
  bool quitMayCloseAnotherWindow = false;
  // Its windows are on more than one Desktop: which of them belongs to the workspace is the user's call.
  bool hasWindowsOnSeveralDesktops = false;
  // The titles of the application's windows the workspace captured (empty titles left out).
  std::vector<std::string> capturedTitles;
  platform::RunningApplication runningApp;

  bool changesMonitor() const { return currentDisplayUUID && *currentDisplayUUID != displayUUID; }
  bool changesDesktop() const {
    return currentSpaceID != targetSpaceID && (!currentSpaceIndex || *currentSpaceIndex != targetSpaceIndex);
  }
  bool operator==(const SpaceConflict& other) const { return id == other.id; }
};

class SpaceConflictResolver {
 public:
  static constexpr std::string_view kEvidenceQueueLabel = "app.larchwise.conflict-evidence";
  static constexpr std::string_view kFailedAppIdentitiesKey = "SpaceMoveFailedBundleIDs";
  static constexpr std::string_view kFallbackOwnAppIdentity = "com.quenbydastrel.larchwise";

  // The Desktop one workspace application asks for.
  struct Target {
    int spaceIndex = 0;  // 1...64
    std::string displayUUID;
    int monitorIndex = 1;
    bool spaceIsUserAssigned = false;
    bool monitorIsUserAssigned = false;
    bool operator==(const Target&) const = default;
  };

  enum class TargetPresence { onTarget, ambiguous, absent };

  // What is known of one process's windows and the Desktops they are on.
  struct WindowEvidence {
    std::vector<ProcessWindow> entries;
    std::set<SpaceID> credibleIDs;                 // Desktops holding a credible window
    std::set<SpaceID> otherIDs;                    // Desktops holding one of its other windows
    std::optional<SpaceID> representativeSpaceID;  // the Desktop of the first credible window that has one
    bool operator==(const WindowEvidence&) const = default;
  };
  using Evidence = std::map<pid_t, WindowEvidence>;

  struct PendingRelaunchCheck {
    std::string appIdentity;
    std::string appName;
    SpaceID targetSpaceID = kNoSpace;
    int targetSpaceIndex = 0;
    bool operator==(const PendingRelaunchCheck&) const = default;
  };

  // Where the resolver reads the system from.
  struct Environment {
    platform::RunningApplications& runningApplications;
    platform::WindowSystem& windows;
    platform::DisplaySource& displays;
    MonitorManager& monitors;
    platform::ProcessTable& processes;
    Settings& settings;
    Clock& clock;
    Executor& main;
    // The one "app.larchwise.conflict-evidence" queue of the application; window moves wait there too.
    Executor& evidenceQueue;
    // The identity a workspace application's path stands for.
    std::function<std::optional<std::string>(const std::string& path)> appIdentityForPath;
    // Whether a window of the process reports unsaved changes; absent when that cannot be told,
    // which is always the case for other programs' windows on X11.
    std::function<std::optional<bool>(pid_t)> hasEditedWindow = [](pid_t) { return std::optional<bool>(); };
    // Set by the app shell where moving an application to a Desktop moves its windows and never
    // quits it: no work can be lost by a move then.
    bool movesNeedNoQuit = false;
  };

  // An application that the pending check found on another Desktop than its own.
  struct MisplacedApp {
    std::string appName;
    std::string appIdentity;
    int targetSpaceIndex = 0;
    bool operator==(const MisplacedApp&) const = default;
  };

  static constexpr Seconds kSettlePollInterval{0.25};
  static constexpr double kRelaunchSettleTimeout = 6.0;

  SpaceConflictResolver(SpacesService& service, std::string ownAppIdentity, Environment environment);
  ~SpaceConflictResolver();
  SpaceConflictResolver(const SpaceConflictResolver&) = delete;
  SpaceConflictResolver& operator=(const SpaceConflictResolver&) = delete;

  SpacesService& service() const { return service_; }
  const std::string& ownAppIdentity() const { return ownAppIdentity_; }
  // Terminals, editors and browsers: quitting them is assumed to lose work or end processes.
  const std::set<std::string>& knownStateful() const;
  // Applications whose saved window state a reopen must clear; none, since moves reopen nothing.
  const std::set<std::string>& stubbornAppleApps() const;
  // Emptied by every scan.
  const std::vector<PendingRelaunchCheck>& pendingRelaunchChecks() const { return pendingRelaunchChecks_; }
  void addPendingRelaunchCheck(PendingRelaunchCheck check) { pendingRelaunchChecks_.push_back(std::move(check)); }
  double relaunchSettleTimeout() const { return kRelaunchSettleTimeout; }

  // The split: safe when the indicator is clean, it never failed to move, and no other window may close.
  static std::vector<SpaceConflict> conflictsSafeToMove(const std::vector<SpaceConflict>& conflicts);
  static std::vector<SpaceConflict> conflictsNeedingConfirmation(const std::vector<SpaceConflict>& conflicts);

  // ---- window evidence ----

  // Call on the main thread: reads the running applications there, gathers on the evidence queue,
  // and calls `done` back on the main thread with one record per application with an identity.
  void gatherWindowEvidence(std::vector<Rect> screenFrames, double primaryHeight, std::function<void(Evidence)> done);
  // The gathering itself, on the caller's thread.
  static Evidence computeEvidence(const std::set<pid_t>& pids, SpacesService& service, platform::WindowSystem& windows,
                                  const std::vector<Rect>& screenFrames, double primaryHeight);
  // The text of an accessibility error code, for placement's log lines.
  static std::string describeWindowError(std::int32_t code);

  // ---- the scan ----

  // The conflicts of the workspace's applications against its Desktop layouts, sorted by name.
  // Runs on the main thread; gathers the evidence itself when none is given.
  std::vector<SpaceConflict> scanForConflicts(const BrowserProfile& workspace, const std::vector<SpaceLayout>& layouts,
                                              const std::optional<Evidence>& evidence);

  // ---- moving a conflict to its Desktop ----

  // Main thread. Moves the application's windows the workspace captured (by title; the newest one
  // when none was captured or none matches) straight to the target Desktop, without making it the
  // current one, then watches for them to settle; `completion` gets the outcome on the main thread.
  // The process's other windows stay where they are, and nothing is quit.
  void relaunchOnTargetSpace(const SpaceConflict& conflict, std::function<void(RelaunchResult)> completion);
  // The windows such a move takes: of the process's windows that sit on one other Desktop (oldest
  // first), those whose title the workspace captured, else the newest.
  std::vector<WindowNumber> windowsToMove(const SpaceConflict& conflict) const;
  // The pending moves whose application now runs elsewhere than its Desktop; empties the queue.
  std::vector<MisplacedApp> checkPendingRelaunches();
  void recordMoveFailure(const std::string& appIdentity);
  static std::set<std::string> previouslyFailedAppIdentities(const Settings& settings);
  // Whether any layer-0 window of the process is on the Desktop, and how many such windows it has.
  std::pair<bool, int> isOnTargetSpace(pid_t pid, SpaceID space) const;
  void logPostRelaunchDiagnostics(const platform::RunningApplication& app, SpaceID space) const;
  // Saved window state needs no clearing here: windows are moved, not reopened.
  void clearSavedStateIfStubborn(const std::string&) const {}

  // ---- probes ----

  std::string primaryMonitorLabel() const;
  std::optional<std::string> displayUUIDForMonitorLabel(std::string_view label) const;
  std::optional<int> monitorNumberForDisplayUUID(std::string_view uuid) const;
  // The stored binding of a Desktop slot, demoted to `inferred` once the layouts changed since the
  // capture; else the binding inferred for this scan.
  static std::optional<SpaceBinding> effectiveBinding(const DisplayIdentifier& display, int ordinal,
                                                      const BrowserProfile& workspace,
                                                      const std::vector<SpaceLayout>& layouts,
                                                      const SpaceTargetResolver::InferredBindings& inferred);
  static std::optional<SpaceID> storedSpaceID(const DisplayIdentifier& display, int ordinal,
                                              const BrowserProfile& workspace);
  // The display under the centre of the application's first window of at least 100 × 100, and its monitor number.
  std::optional<std::pair<std::string, int>> currentDisplay(const platform::RunningApplication& app,
                                                            const Evidence& evidence) const;
  UnsavedIndicator unsavedIndicator(const platform::RunningApplication& app) const;

 private:
  std::optional<std::string> displayUUIDForDisplayID(std::uint32_t displayID) const;
  void moveWindows(const SpaceConflict& conflict, const std::vector<WindowNumber>& windows,
                   std::function<void(RelaunchResult)> completion);
  void windowsMoved(const SpaceConflict& conflict, std::optional<WindowNumber> refused,
                    std::function<void(RelaunchResult)> completion);
  void watchSettle(const SpaceConflict& conflict, Instant deadline, int previousCount,
                   std::function<void(RelaunchResult)> completion);
  void finishMove(const SpaceConflict& conflict, bool verdict, std::function<void(RelaunchResult)> completion);

  SpacesService& service_;
  std::string ownAppIdentity_;
  std::vector<PendingRelaunchCheck> pendingRelaunchChecks_;
  Environment env_;
  // Tasks of the settle watch find the resolver gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "🛠 [CONFLICT] …": the lines of the conflict scan and of the step that acts on it.
void conflictLine(const std::string& message);

}  // namespace lw
