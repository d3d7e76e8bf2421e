#pragma once
// What each application start of one launch did (the processes it spawned, or the running instance
// it brought forward) and the windows there were just before it, so that the placement moves the
// windows the start opened and never one that was open already. Starts are kept by workspace entry
// (`LaunchItem::key`): two entries of one application are two starts. Read and written from any queue.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/process_id.h"
#include "platform/windows/launch_windows.h"
#include "platform/windows/window_system.h"
#include "spaces/spaces_service.h"

namespace lw {

class LaunchedWindows {
 public:
  struct Start {
    platform::LaunchStart windows;
    // A running instance was brought forward instead of a new one started.
    std::optional<pid_t> broughtForward;
    // The Desktops in front when the start began: the entry's own, wherever the restore has moved
    // on to by the time its windows arrive. Empty: not known.
    std::set<SpaceID> desktops;
  };

  // The variable a start hands its program, so that the windows it maps carry the id.
  static constexpr const char* kStartupIdVariable = "DESKTOP_STARTUP_ID";

  // `runNumber` tells this launch's startup ids from another's.
  explicit LaunchedWindows(std::int64_t runNumber) : runNumber_(runNumber) {}

  // Just before the entry's application is started: the windows that exist now are not the
  // start's, and `desktops` are the ones in front. Answers the startup id the program is to be
  // started with.
  std::string beginStart(const std::string& key, const platform::WindowSystem& windows,
                         std::set<SpaceID> desktops = {});
  // The same with the windows read already (one read serves a batch of starts).
  std::string beginStart(const std::string& key, std::set<platform::WindowNumber> before,
                         std::set<SpaceID> desktops = {});
  // What the start begun last for the entry did; nothing when none was begun.
  void recordSpawned(const std::string& key, pid_t pid);
  void recordBroughtForward(const std::string& key, pid_t pid);
  // The entry's start, if it had one.
  std::optional<Start> startOf(const std::string& key) const;

  // What the launch's other entries hold: the processes their starts spawned, the startup ids their
  // starts handed out, the windows given to them. None of it is the entry's, whatever application
  // it belongs to: three terminal entries get three windows, never one window three times.
  struct Held {
    std::set<pid_t> spawned;
    std::set<std::string> startupIds;
    std::set<platform::WindowNumber> windows;
  };
  Held heldByOthers(const std::string& key) const;
  // The window goes to the entry: no other entry takes it any more. False when another one has it.
  bool claim(const std::string& key, platform::WindowNumber window);

 private:
  const std::int64_t runNumber_;
  mutable std::mutex lock_;
  std::uint64_t startCount_ = 0;
  std::map<std::string, Start> starts_;                   // by entry key
  std::map<platform::WindowNumber, std::string> claims_;  // window -> entry key
};

// The windows a placement of one application may move, in the order its saved frames go to them.
struct PlaceableWindows {
  enum class Source {
    started,         // the windows the launch's start opened, oldest first
    broughtForward,  // a single instance was brought forward: its windows on this Desktop
    present,         // nothing was started: the application's windows on this Desktop
  };
  Source source = Source::present;
  std::vector<platform::WindowNumber> windows;
  pid_t pid = 0;  // the process the windows were looked up by (0: none)
};
const char* placeableSourceName(PlaceableWindows::Source source);

// `applicationPids`: the processes running under the application's identity. `onThisDesktop`
// answers whether a window shows on the Desktop in front (sticky ones included); windows already
// there are taken front to back. What `others` holds is left out (a window carrying the start's own
// startup id stays).
PlaceableWindows placeableWindows(const platform::WindowSystem& windows,
                                  const std::optional<LaunchedWindows::Start>& start,
                                  const std::vector<pid_t>& applicationPids,
                                  const std::function<bool(platform::WindowNumber)>& onThisDesktop,
                                  const LaunchedWindows::Held& others = {});
// `placeableWindows` that asks for the application's processes (a read of every window and
// process) only when the windows of the start's own processes and startup id are not `enough`.
PlaceableWindows placeableWindowsStartFirst(
    const platform::WindowSystem& windows, const std::optional<LaunchedWindows::Start>& start,
    const std::function<std::vector<pid_t>()>& applicationPids,
    const std::function<bool(platform::WindowNumber)>& onThisDesktop,
    const std::function<bool(const std::vector<platform::WindowNumber>&)>& enough,
    const LaunchedWindows::Held& others = {});

// The window an arrangement of the entry takes in this launch: the first standard window of
// `placeableWindows`; none when the launch started nothing for the entry, 0 while its window has
// not appeared.
std::optional<platform::WindowNumber> launchedWindowToArrange(
    const platform::WindowSystem& windows, const LaunchedWindows& launched, const std::string& key,
    const std::vector<pid_t>& applicationPids, const std::function<bool(platform::WindowNumber)>& onThisDesktop);

}  // namespace lw
