/*
 * Stands in for the store's services by appending the arguments of each request to public vectors
 * and answering queries from public fields. A test sets the fields beforehand, runs the store or
 * its caller, then compares the vectors. The desktop snapshot differs: its answers are fixed at
 * construction, and it reports back through a counter the test owns.
 */
#pragma once
// Recording fakes of the services the workspace store calls, for tests of the store and of its callers.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/browser_profile.h"
#include "store/store_services.h"

namespace lw::testing {

class RecordingHotkeyService final : public HotkeyService {
 public:
  void refreshHotkeys(const std::vector<BrowserProfile>& profiles) override { refreshes.push_back(profiles); }
  bool isRecordingShortcut() const override { return recording; }

  std::vector<std::vector<BrowserProfile>> refreshes;
  bool recording = false;
};

// Sync requests and deletions go to separate lists, so the order between the two kinds is not
// kept.
class RecordingSyncEngine final : public SyncEngineService {
 public:
  void requestSync(const std::vector<BrowserProfile>& profiles) override { syncRequests.push_back(profiles); }
  void recordLocalDeletion(const Uuid& id) override { deletions.push_back(id); }

  std::vector<std::vector<BrowserProfile>> syncRequests;
  std::vector<Uuid> deletions;
};

class RecordingLauncher final : public WorkspaceLaunchService {
 public:
  // Copies just the compared parts of the profile; the defaulted equality lets a test match whole
  // launches.
  struct Launch {
    Uuid id;
    std::string name;
    std::string source;
    bool operator==(const Launch&) const = default;
  };
  void launchWorkspace(const BrowserProfile& profile, const std::string& source) override {
    launches.push_back({profile.id, profile.name, source});
    // With recordsLaunchedID off, a launch is still listed but lastLaunched keeps its value, so it
    // stays empty unless the test sets it.
    if (recordsLaunchedID) lastLaunched = profile.id;
  }
  std::optional<Uuid> lastLaunchedProfileID() const override { return lastLaunched; }

  std::vector<Launch> launches;
  std::optional<Uuid> lastLaunched;
  bool recordsLaunchedID = true;
};

class RecordingAnalytics final : public AnalyticsService {
 public:
  struct Event {
    std::string name;
    AnalyticsProperties properties;
    bool operator==(const Event&) const = default;
  };
  void track(const std::string& event, const AnalyticsProperties& properties) override {
    events.push_back({event, properties});
  }
  std::vector<Event> events;
};

// A snapshot that returns the scripted layouts and binds every layout's display to `maps`.
class ScriptedDesktopSnapshot final : public DesktopSnapshot {
 public:
  // The counter may be null; otherwise it must outlive the snapshot. It counts captureSpaceLayouts
  // calls only, so two captures and one bind add 2.
  ScriptedDesktopSnapshot(std::vector<SpaceLayout> layouts, std::map<std::string, DeviceSpaceMap> maps, int* captures)
      : layouts_(std::move(layouts)), maps_(std::move(maps)), captures_(captures) {}
  std::vector<SpaceLayout> captureSpaceLayouts() override {
    if (captures_) ++*captures_;
    return layouts_;
  }
  // Ignores the layouts and the date and returns the whole map, even for displays that are not
  // among the layouts.
  std::map<std::string, DeviceSpaceMap> bindSpaceMaps(const std::vector<SpaceLayout>&, Date) override { return maps_; }

 private:
  std::vector<SpaceLayout> layouts_;
  std::map<std::string, DeviceSpaceMap> maps_;
  int* captures_;
};

}  // namespace lw::testing
