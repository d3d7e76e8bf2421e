#pragma once
// The services the workspace store calls out to. The app shell wires the real ones (hotkey manager,
// sync engine, launcher, analytics, Desktop snapshot); tests use the recording fakes in
// tests/support/store_service_fakes.h.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/date.h"
#include "base/uuid.h"
#include "store/save_result.h"

namespace lw {

struct BrowserProfile;
struct SyncableProfile;
class ProfileLoadStatus;
struct SpaceLayout;
struct DeviceSpaceMap;

// The per-workspace and browser-shortcut hotkeys.
class HotkeyService {
 public:
  virtual ~HotkeyService() = default;
  // Unregisters every workspace hotkey and registers those of `profiles` again.
  virtual void refreshHotkeys(const std::vector<BrowserProfile>& profiles) = 0;
  // True while a shortcut recorder is recording (every hotkey is suspended meanwhile).
  virtual bool isRecordingShortcut() const = 0;
};

// The sync engine's two entry points for local changes.
class SyncEngineService {
 public:
  virtual ~SyncEngineService() = default;
  virtual void requestSync(const std::vector<BrowserProfile>& profiles) = 0;
  virtual void recordLocalDeletion(const Uuid& id) = 0;
};

// What the sync engine reads of the store and the two operations by which it applies changes
// from other machines (which ask for no upload while they run).
class SyncProfileStore {
 public:
  virtual ~SyncProfileStore() = default;
  virtual const std::vector<BrowserProfile>& profiles() const = 0;
  virtual const ProfileLoadStatus& lastLoadStatus() const = 0;
  virtual bool isApplyingRemoteChange() const = 0;
  // Each answers whether the change reached the disk; one that did not is not kept.
  virtual SaveResult applyRemoteProfile(const SyncableProfile& remote) = 0;
  virtual SaveResult applyRemoteDeletion(const Uuid& id) = 0;
};

// Hands the store's requests to an engine made after the store: each needs the other. Requests
// before the engine is set go nowhere.
class ForwardingSyncEngineService final : public SyncEngineService {
 public:
  void setTarget(SyncEngineService* target) { target_ = target; }
  void requestSync(const std::vector<BrowserProfile>& profiles) override {
    if (target_) target_->requestSync(profiles);
  }
  void recordLocalDeletion(const Uuid& id) override {
    if (target_) target_->recordLocalDeletion(id);
  }

 private:
  SyncEngineService* target_ = nullptr;
};

// The launcher's entry for activating a workspace.
class WorkspaceLaunchService {
 public:
  virtual ~WorkspaceLaunchService() = default;
  // Returns before the launch has finished. `source` names the origin ("quick_switch", ...).
  virtual void launchWorkspace(const BrowserProfile& profile, const std::string& source) = 0;
  // The workspace whose launch last went ahead in this process; none before any.
  virtual std::optional<Uuid> lastLaunchedProfileID() const = 0;
};

using AnalyticsValue = std::variant<std::string, std::int64_t, bool>;
using AnalyticsProperties = std::map<std::string, AnalyticsValue>;

// Usage analytics; drops events unless the user opted in.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void track(const std::string& event, const AnalyticsProperties& properties) = 0;
};

// One look at the Desktops, taken for a workspace update and dropped afterwards.
class DesktopSnapshot {
 public:
  virtual ~DesktopSnapshot() = default;
  // The layouts of the Desktops as they are now; empty when nothing can be read.
  virtual std::vector<SpaceLayout> captureSpaceLayouts() = 0;
  // Space maps binding `layouts` to the live Desktops that captureSpaceLayouts read last
  // (its lastLiveSnapshot), bound at `now`.
  virtual std::map<std::string, DeviceSpaceMap> bindSpaceMaps(const std::vector<SpaceLayout>& layouts, Date now) = 0;
};

using DesktopSnapshotFactory = std::function<std::unique_ptr<DesktopSnapshot>()>;

}  // namespace lw
