/*
 * Runs the scan behind the application sheets, filters its result for display and writes a pick
 * back through a binding. `load` posts the scan to the background executor and `setAvailableApps`
 * stores the answer on the main one. `visibleApps` derives the shown list anew on each call,
 * asking the subclass's `hides` first and the search text second. `select` differs by sheet: two
 * append to the list behind their binding, one keeps the record, and a completed pick ends in
 * `dismiss`, which lets the sheet close.
 */
#include "ui/pickers/app_list_picker_model.h"

#include <algorithm>
#include <filesystem>

#include "base/executor.h"
#include "launch/terminal_table.h"
#include "spaces/monitor_labels.h"
#include "ui/common/text_rules.h"

namespace lw {

AppListSheetModel::AppListSheetModel(const AppListServices& services) : services_(services) {}

AppListSheetModel::~AppListSheetModel() = default;

void AppListSheetModel::load(std::function<void()> onLoaded) {
  // The scan holds no reference to the sheet: only the guard, read again on the main executor,
  // where the sheet is closed, so a late answer cannot reach a destroyed one.
  std::weak_ptr<int> alive = alive_;
  Executor* main = &services_.main;
  // `loadApplications` is copied into the task, so the background thread never reads `services_`
  // through `this`.
  services_.background.post(
      [load = services_.loadApplications, main, alive, this, onLoaded = std::move(onLoaded)]() mutable {
        // With no loader set the answer is an empty list, which still ends the loading state.
        auto apps = load ? load() : std::vector<ApplicationInfo>{};
        main->post([alive, this, apps = std::move(apps), onLoaded = std::move(onLoaded)]() mutable {
          if (alive.expired()) return;
          // Stored before `onLoaded` runs, because the callback reads `isLoading` and the list.
          setAvailableApps(std::move(apps));
          if (onLoaded) onLoaded();
        });
      });
}

void AppListSheetModel::setAvailableApps(std::vector<ApplicationInfo> apps) {
  availableApps_ = std::move(apps);
  isLoading_ = false;
}

std::vector<ApplicationInfo> AppListSheetModel::visibleApps() const {
  std::vector<ApplicationInfo> out;
  for (const auto& app : availableApps_) {
    if (hides(app)) continue;
    if (!searchText.empty() && !text::containsIgnoringCase(app.name, searchText)) continue;
    out.push_back(app);
  }
  return out;
}

void AppListSheetModel::dismiss() const {
  if (onDismiss) onDismiss();
}

AppListPickerModel::AppListPickerModel(const AppListServices& services,
                                       Binding<std::vector<ApplicationInfo>> applications)
    : AppListSheetModel(services), applications_(std::move(applications)) {}

bool AppListPickerModel::hides(const ApplicationInfo& app) const {
  const auto current = applications_();
  return std::any_of(current.begin(), current.end(), [&](const ApplicationInfo& a) { return a.path == app.path; });
}

void AppListPickerModel::select(const ApplicationInfo& app) {
  ApplicationInfo added = app;
  added.ensureStartupCommandOption(launch::takesTerminalCommand(added));
  added.preferredMonitor = services_.labels.currentMonitorLabel();
  // Looked up from the label set just above, so the two must stay in this order.
  added.preferredDesktop = services_.labels.currentSpaceNumberForMonitorLabel(added.preferredMonitor);
  auto list = applications_();
  list.push_back(std::move(added));
  applications_.set(list);
  dismiss();
}

void AppChooserModel::select(const ApplicationInfo& app) {
  // Kept before `dismiss`, since closing the sheet lets the caller read `chosen`.
  chosen_ = app;
  dismiss();
}

WhitelistAppListPickerModel::WhitelistAppListPickerModel(const AppListServices& services,
                                                         Binding<std::vector<std::string>> whitelistApps)
    : AppListSheetModel(services), whitelistApps_(std::move(whitelistApps)) {}

// Only the last extension is dropped: "/x/org.foo.Bar.desktop" gives "org.foo.Bar", while a path
// without ".desktop" gives the application's name.
std::string WhitelistAppListPickerModel::keptEntry(const ApplicationInfo& app) {
  const std::filesystem::path path(app.path);
  return path.extension() == ".desktop" ? path.stem().string() : app.name;
}

bool WhitelistAppListPickerModel::hides(const ApplicationInfo& app) const {
  const auto kept = whitelistApps_();
  // Lists written before kept applications by name.
  return std::find(kept.begin(), kept.end(), keptEntry(app)) != kept.end() ||
         std::find(kept.begin(), kept.end(), app.name) != kept.end();
}

void WhitelistAppListPickerModel::select(const ApplicationInfo& app) {
  // Returning here also skips `dismiss`, so the sheet stays open.
  if (hides(app)) return;
  auto kept = whitelistApps_();
  kept.push_back(keptEntry(app));
  whitelistApps_.set(kept);
  dismiss();
}

}  // namespace lw
