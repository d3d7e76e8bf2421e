/*
 * Holds a list of connected displays and a stored list of per-application monitor preferences, and
 * uses both to move running applications. A screen change rebuilds the display list on the main
 * executor and then notifies observers. A move goes in delayed steps: applyMonitorPreference picks
 * the display and a target corner, moveApplication finds the process and brings it forward, and
 * moveWindows sets the frames and logs one summary. Separate mutexes guard the preferences and the
 * display list, and each is released before observers are called. Steps queued for later carry a
 * weak token, so they do nothing once the manager is gone.
 */
#include "spaces/monitor_manager.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "geometry/screen_detection.h"
#include "geometry/screens.h"
#include "platform/apps/running_applications.h"
#include "platform/displays/display_source.h"
#include "platform/windows/window_system.h"

namespace lw {

namespace {
void say(const std::string& text) { log::line("MonitorManager: " + text); }

// The application's windows as it lists them itself: its front window first.
std::vector<platform::WindowNumber> frontToBack(const platform::WindowSystem& windows,
                                                std::vector<platform::WindowNumber> owned) {
  // A window missing from the stacking order ranks as stack.size(), behind the listed ones, and
  // the stable sort keeps such windows in their given order. With the stack 7, 3, 9 and owned 9,
  // 5, 7 the ranks are 2, 3, 0, so the result is 7, 9, 5.
  auto stack = windows.stackingOrder();
  auto rank = [&](platform::WindowNumber w) { return std::find(stack.begin(), stack.end(), w) - stack.begin(); };
  std::stable_sort(owned.begin(), owned.end(), [&](auto a, auto b) { return rank(a) < rank(b); });
  return owned;
}
}  // namespace

// ---- AppMonitorPreference ----

AppMonitorPreference AppMonitorPreference::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  return {Uuid::random(), r.required<std::string>("appName"), r.required<std::string>("appBundleIdentifier"),
          r.required<std::string>("preferredMonitor"), r.required<bool>("autoAdjust")};
}

json::Json AppMonitorPreference::toJson() const {
  json::Writer w;
  w.set("id", id).set("appName", appName).set("appBundleIdentifier", appIdentity);
  w.set("preferredMonitor", preferredMonitor).set("autoAdjust", autoAdjust);
  return w.take();
}

// ---- DisplayConfiguration ----

DisplayConfiguration::DisplayConfiguration(Settings& settings) : settings_(settings) { loadAppMonitorPreferences(); }

namespace {
// The lists earlier versions gave every new account. Applied by a launch, they moved the user's own
// windows, so a stored list that is still exactly one of them is dropped on load.
bool isFormerlySeededList(const std::vector<AppMonitorPreference>& stored) {
  using Entry = std::array<std::string_view, 3>;  // name, identifier, monitor; all adjusted automatically
  static const std::array<std::array<Entry, 3>, 2> seeded{{
      {{{"Safari", "com.apple.Safari", "Any available"},
        {"Xcode", "com.apple.dt.Xcode", "Monitor 1"},
        {"Slack", "com.tinyspeck.slackmacgap", "Any available"}}},
      {{{"Firefox", "org.mozilla.firefox", "Any available"},
        {"Terminal", "com.apple.Terminal", "Monitor 1"},
        {"Slack", "com.slack.Slack", "Any available"}}},
  }};
  return std::any_of(seeded.begin(), seeded.end(), [&](const auto& list) {
    // The size test must come first: std::equal takes its length from stored alone and would read
    // past the three entries of list if stored were longer.
    return stored.size() == list.size() &&
           std::equal(stored.begin(), stored.end(), list.begin(), [](const auto& p, const Entry& e) {
             // The id is left out because each decode draws a new one. Switching autoAdjust off on
             // a single entry is enough to make the list count as the user's own.
             return p.autoAdjust && p.appName == e[0] && p.appIdentity == e[1] && p.preferredMonitor == e[2];
           });
  });
}
}  // namespace

std::vector<AppMonitorPreference> DisplayConfiguration::appMonitorPreferences() const {
  std::lock_guard lock(mutex_);
  return appMonitorPreferences_;
}

void DisplayConfiguration::setAppMonitorPreferences(std::vector<AppMonitorPreference> preferences) {
  {
    std::lock_guard lock(mutex_);
    appMonitorPreferences_ = std::move(preferences);
  }
  // Notified after the lock is released: the mutex is not recursive, so an observer that reads the
  // list in its callback would otherwise block on it.
  changed_.notify();
}

void DisplayConfiguration::loadAppMonitorPreferences() {
  if (auto data = settings_.data(kAppPreferencesKey)) {
    try {
      auto stored = json::decodeText<std::vector<AppMonitorPreference>>(*data, kAppPreferencesKey);
      if (!isFormerlySeededList(stored)) {
        setAppMonitorPreferences(std::move(stored));
        return;
      }
      say("Removed the monitor preferences given to every new account; the user had changed none of them");
    } catch (const json::DecodingError&) {
      // Replaced by an empty list below.
    }
  }
  // Nothing is seeded: a preference moves windows, so only the user adds one.
  setAppMonitorPreferences({});
  // Overwrites the rejected data, so the next load decodes an empty list, which matches no seeded
  // one, and takes the early return above.
  saveAppMonitorPreferences();
}

void DisplayConfiguration::saveAppMonitorPreferences() {
  // appMonitorPreferences() takes mutex_ itself, so callers must not hold it;
  // updateAppMonitorPreference closes its lock scope before it saves.
  settings_.setData(kAppPreferencesKey, json::dumpCompact(json::encode(appMonitorPreferences())));
}

void DisplayConfiguration::updateAppMonitorPreference(const AppMonitorPreference& preference) {
  {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(appMonitorPreferences_.begin(), appMonitorPreferences_.end(),
                           [&](const auto& p) { return p.id == preference.id; });
    if (it == appMonitorPreferences_.end()) return;
    *it = preference;
  }
  changed_.notify();
  saveAppMonitorPreferences();
}

std::optional<std::string> DisplayConfiguration::preferredMonitorOf(const std::string& appIdentity) const {
  std::lock_guard lock(mutex_);
  for (const auto& preference : appMonitorPreferences_) {
    // A switched-off entry is passed over, so a later entry for the same application can still
    // answer. The first entry that adjusts decides: if it names no monitor, the search ends there.
    if (preference.appIdentity != appIdentity || !preference.autoAdjust) continue;
    auto number = preferredMonitorNumber(preference.preferredMonitor);
    if (!number || *number < 1) return std::nullopt;
    return "Monitor " + std::to_string(*number);
  }
  return std::nullopt;
}

// ---- MonitorManager ----

MonitorManager::MonitorManager(Settings& settings, platform::DisplaySource& displays, platform::WindowSystem& windows,
                               Executor& main, Clock& clock, platform::RunningApplications& runningApplications)
    : displays_(displays),
      windows_(windows),
      main_(main),
      clock_(clock),
      runningApplications_(runningApplications),
      displayConfiguration_(settings) {
  // On the main thread this fills the list before the constructor returns. From another thread it
  // is only queued, and connectedDisplays() stays empty until it has run.
  handleDisplayConfigurationChange();
  screenChanges_ = displays_.observeChanges([this] { handleDisplayConfigurationChange(); });
}

// The callback captures this, so it is cancelled before the members it uses are destroyed.
MonitorManager::~MonitorManager() { screenChanges_.cancel(); }

std::vector<DisplayInfo> MonitorManager::connectedDisplays() const {
  std::lock_guard lock(mutex_);
  return connectedDisplays_;
}

void MonitorManager::rebuildDisplays() {
  auto list = displays_.displays();
  auto main = mainDisplayIdentity(list, &windows_);
  std::vector<DisplayInfo> infos;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& d = list[i];
    DisplayInfo info;
    // A display without a number gets a new random id at each rebuild, so such an id cannot be
    // used to recognise the display later.
    info.id = d.displayID != 0 ? std::to_string(d.displayID) : "unknown-" + Uuid::random().str();
    info.name = "Display " + std::to_string(i + 1);
    info.resolution = std::to_string(static_cast<long long>(d.frame.size.width)) + "x" +
                      std::to_string(static_cast<long long>(d.frame.size.height));
    info.frame = d.frame;
    info.visibleFrame = d.visibleFrame;
    info.isPrimary = main && *main == d.identity;
    info.index = static_cast<int>(i);
    if (d.displayID != 0) info.identity = d.identity;
    infos.push_back(std::move(info));
  }
  {
    std::lock_guard lock(mutex_);
    connectedDisplays_ = std::move(infos);
  }
  displaysChanged_.notify();
}

void MonitorManager::handleDisplayConfigurationChange() {
  auto work = [this] {
    rebuildDisplays();
    say("Detected " + std::to_string(connectedDisplays().size()) + " displays");
  };
  if (main_.isCurrent()) {
    work();
    return;
  }
  // The posted task carries this inside work and may run after the manager is destroyed; the token
  // has expired by then, and this is not touched.
  std::weak_ptr<int> alive = alive_;
  main_.post([alive, work] {
    if (alive.lock()) work();
  });
}

void MonitorManager::refreshConnectedDisplays() {
  runAndWait(main_, [this] { rebuildDisplays(); });
}

void MonitorManager::applyMonitorPreferencesToRunningApps() {
  say("Applying monitor preferences to all configured apps");
  auto running = runningApplications_.runningApplications();
  for (const auto& pref : displayConfiguration_.appMonitorPreferences()) {
    if (!pref.autoAdjust) continue;
    bool isRunning = std::any_of(running.begin(), running.end(), [&](const auto& app) {
      return app.appIdentity && *app.appIdentity == pref.appIdentity;
    });
    if (!isRunning) continue;
    say("Found running app " + pref.appName + ", applying monitor preference");
    applyMonitorPreference(pref.appIdentity);
  }
}

void MonitorManager::applyMonitorPreference(const std::string& appIdentity) {
  auto prefs = displayConfiguration_.appMonitorPreferences();
  auto it = std::find_if(prefs.begin(), prefs.end(), [&](const auto& p) { return p.appIdentity == appIdentity; });
  if (it == prefs.end() || !it->autoAdjust) return;
  auto displays = connectedDisplays();
  if (displays.empty()) {
    say("No suitable display found for " + appIdentity);
    return;
  }
  // Index 0 is the fallback: "Any available", a text without a number and a number beyond the list
  // all lead to the first display. With two displays, number 2 chooses index 1, while number 3
  // stays at 0.
  std::size_t chosen = 0;
  if (it->preferredMonitor != "Any available") {
    auto n = preferredMonitorNumber(it->preferredMonitor);
    if (n && *n > 0 && static_cast<std::size_t>(*n) <= displays.size()) chosen = static_cast<std::size_t>(*n - 1);
  }
  DisplayInfo display = displays[chosen];
  // Windows are placed in window coordinates: flip the display's frame about the primary's top.
  Rect global = flipRect(display.frame, displays.front().frame.maxY());
  // The corner lies 100 in from the display's left and top edges, with fractions dropped first: a
  // flipped origin of (1512, -98) gives (1612, 2).
  Point topLeft{std::trunc(global.origin.x) + 100, std::trunc(global.origin.y) + 100};
  std::weak_ptr<int> alive = alive_;
  // The display and corner are captured by value, so the move uses the layout of this moment even
  // if the screens change during the delay.
  main_.postAfter(Seconds(0.5), [this, alive, appIdentity, display, topLeft] {
    if (alive.lock()) moveApplication(appIdentity, display, topLeft);
  });
}

void MonitorManager::moveApplication(const std::string& appIdentity, const DisplayInfo& display, Point topLeft) {
  // The process is looked up only now, because the application may have quit or restarted under
  // another pid during the delay.
  auto running = runningApplications_.runningApplications();
  auto app = std::find_if(running.begin(), running.end(),
                          [&](const auto& a) { return a.appIdentity && *a.appIdentity == appIdentity; });
  if (app == running.end()) {
    say("ERROR: no running application has the identifier " + appIdentity + " (" + appIdentity + " -> " + display.name +
        ")");
    return;
  }
  auto windows = frontToBack(windows_, windows_.windowsOfProcess(app->pid));
  if (windows.empty()) {
    say("WARNING: " + app->localizedName + " has no windows (" + appIdentity + " -> " + display.name + ")");
    return;
  }
  // Activating the front window brings the application forward without reordering its windows;
  // the moves follow once it has come forward, in later steps: nothing here waits for the manager.
  std::weak_ptr<int> alive = alive_;
  // The activation result is ignored, so the moves follow even if coming forward failed. The token
  // is tested again after the 0.3 second delay because the manager can be destroyed in between.
  // The window list is the one read before activation; windows opened later are not moved.
  windows_.activateAsync(windows.front(), main_,
                         [this, alive, appIdentity, display, topLeft, windows, name = app->localizedName](bool) {
                           if (!alive.lock()) return;
                           main_.postAfter(Seconds(0.3), [this, alive, appIdentity, display, topLeft, windows, name] {
                             if (alive.lock()) moveWindows(appIdentity, name, display, topLeft, windows);
                           });
                         });
}

void MonitorManager::moveWindows(const std::string& appIdentity, const std::string& name, const DisplayInfo& display,
                                 Point topLeft, const std::vector<platform::WindowNumber>& windows) {
  struct Tally {
    std::size_t answered = 0;
    std::size_t moved = 0;
  };
  // Shared ownership keeps the counters alive for answers that arrive after this call has
  // returned.
  auto tally = std::make_shared<Tally>();
  std::string where = " (" + appIdentity + " -> " + display.name + ")";
  auto count = windows.size();
  auto answered = [this, tally, count, name, where](bool moved) {
    if (moved) ++tally->moved;
    // With three windows the first two answers stop here and the third logs the summary. Each
    // window must therefore answer exactly once, or the summary would come early or not at all.
    if (++tally->answered < count) return;
    if (tally->moved == count) {
      say("SUCCESS: Moved " + name + " to display" + where);
    } else {
      say("WARNING: " + name + " did not reach the display: " + std::to_string(tally->moved) + " of " +
          std::to_string(count) + " windows moved" + where);
    }
  };
  std::weak_ptr<int> alive = alive_;
  // Later windows cascade from the first so that each stays reachable; the size stays.
  for (std::size_t i = 0; i < windows.size(); ++i) {
    // Window 0 lands on topLeft itself; window 2 lies 60 to the right of it and 60 below.
    double step = 30.0 * static_cast<double>(i);
    auto frame = windows_.frame(windows[i]);
    if (!frame) {
      // A window whose frame cannot be read must still answer, as not moved; otherwise the count
      // would never complete and no summary would be logged.
      main_.post([answered] { answered(false); });
      continue;
    }
    windows_.setFrameAsync(windows[i], Rect(Point{topLeft.x + step, topLeft.y + step}, frame->size), main_,
                           [alive, answered](bool moved) {
                             if (alive.lock()) answered(moved);
                           });
  }
}

}  // namespace lw
