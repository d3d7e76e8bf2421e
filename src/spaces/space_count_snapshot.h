#pragma once
// The number of Desktops of every display, cached for the views: rendering reads the map and
// never the window server; only `refresh` asks, and it publishes only when the counts changed.
// Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/observers.h"
#include "spaces/spaces_service.h"

namespace lw {

class Executor;
class MonitorManager;
namespace platform {
class DesktopSystem;
}

class SpaceCountSnapshot {
 public:
  using Counts = std::map<DisplayIdentifier, int>;
  // The service to ask; called again on every refresh.
  using ServiceAction = std::function<SpacesService&()>;

  // What makes the snapshot refresh by itself. Every trigger is posted to `main`.
  struct Triggers {
    Executor& main;
    platform::DesktopSystem* desktops = nullptr;  // desktop count or current desktop changed
    MonitorManager* monitors = nullptr;           // displays connected, removed or rearranged
    // The application became active.
    std::function<Subscription(std::function<void()>)> observeActivation;
  };

  // Refreshed at once; refreshes only when asked.
  explicit SpaceCountSnapshot(ServiceAction service);
  // Refreshed at once, then on every trigger.
  SpaceCountSnapshot(ServiceAction service, Triggers triggers);
  ~SpaceCountSnapshot();
  SpaceCountSnapshot(const SpaceCountSnapshot&) = delete;
  SpaceCountSnapshot& operator=(const SpaceCountSnapshot&) = delete;

  const Counts& countsByDisplay() const { return counts_; }
  // Reads the list again; publishes only when the counts differ. An unreadable list counts as empty.
  void refresh();
  // Called after `countsByDisplay` changed.
  [[nodiscard]] Subscription observe(std::function<void()> callback) { return published_.add(std::move(callback)); }

  // Display identifier → number of entries of its "Spaces"; malformed entries are skipped and the
  // first entry of a display wins.
  static Counts countsFromManagedSpaces(const ManagedDisplaySpaces& list);
  // The count of a display: its own entry, else the one entry that every monitor shares (desktops
  // of a window manager are one list for all monitors). Absent without a display.
  static std::optional<int> countFor(const Counts& counts, const std::optional<DisplayIdentifier>& display);

 private:
  ServiceAction service_;
  Counts counts_;
  bool listUnavailableLogged_ = false;
  ObserverList<> published_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::vector<Subscription> observers_;
};

}  // namespace lw
