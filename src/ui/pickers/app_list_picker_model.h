#pragma once
// The rules of the sheets that list the installed applications, Qt-free: the scan off the main
// thread, whose answer is dropped once its sheet is gone; the search; what each sheet hides and
// what a click does (add to the workspace, keep open, or answer which application opens an item).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/application_info.h"
#include "ui/editor/binding.h"

namespace lw {

class Executor;
class MonitorLabels;

// What the application sheets find applications with; set once by the shell.
struct AppListServices {
  // The installed applications, sorted by name; runs on `background`.
  std::function<std::vector<ApplicationInfo>()> loadApplications;
  Executor& background;
  Executor& main;
  // The monitor and Desktop an added application starts with.
  const MonitorLabels& labels;
};

class AppListSheetModel {
 public:
  explicit AppListSheetModel(const AppListServices& services);
  virtual ~AppListSheetModel();
  AppListSheetModel(const AppListSheetModel&) = delete;
  AppListSheetModel& operator=(const AppListSheetModel&) = delete;

  // Scans on the background executor; the list arrives on the main executor, where `onLoaded`
  // runs after it is stored. Nothing arrives once this model is gone.
  void load(std::function<void()> onLoaded);
  // Stores a scan's result.
  void setAvailableApps(std::vector<ApplicationInfo> apps);

  const std::vector<ApplicationInfo>& availableApps() const { return availableApps_; }
  bool isLoading() const { return isLoading_; }

  std::string searchText;
  // The scanned applications this sheet does not hide whose name holds the search text, letter
  // case ignored by the user's locale; the path is not searched and the text not trimmed.
  std::vector<ApplicationInfo> visibleApps() const;

  // A click on a row.
  virtual void select(const ApplicationInfo& app) = 0;
  // Runs when the sheet is to close after a pick.
  std::function<void()> onDismiss;

 protected:
  virtual bool hides(const ApplicationInfo& app) const = 0;
  void dismiss() const;
  const AppListServices& services_;

 private:
  std::vector<ApplicationInfo> availableApps_;
  bool isLoading_ = true;
  // Lives as long as the model; a scan's answer looks at it on the main executor.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Adds one installed application to a workspace: the ones the workspace holds (by path) are hidden.
class AppListPickerModel final : public AppListSheetModel {
 public:
  AppListPickerModel(const AppListServices& services, Binding<std::vector<ApplicationInfo>> applications);
  // Appends a copy with its startup command, the monitor in front and that monitor's current
  // Desktop (none when it cannot be told), then dismisses.
  void select(const ApplicationInfo& app) override;

 private:
  bool hides(const ApplicationInfo& app) const override;
  Binding<std::vector<ApplicationInfo>> applications_;
};

// Answers which application opens an item: nothing hidden, the record picked is kept.
class AppChooserModel final : public AppListSheetModel {
 public:
  explicit AppChooserModel(const AppListServices& services) : AppListSheetModel(services) {}
  void select(const ApplicationInfo& app) override;
  const std::optional<ApplicationInfo>& chosen() const { return chosen_; }

 private:
  bool hides(const ApplicationInfo&) const override { return false; }
  std::optional<ApplicationInfo> chosen_;
};

// Adds one name to the applications kept open: names already there are hidden, with every
// record of that name.
class WhitelistAppListPickerModel final : public AppListSheetModel {
 public:
  WhitelistAppListPickerModel(const AppListServices& services, Binding<std::vector<std::string>> whitelistApps);
  // Appends the application's entry once and dismisses; one already there changes nothing.
  void select(const ApplicationInfo& app) override;
  // What the list keeps of an application: its desktop-file id, which stays the same in every
  // language (its name where it has no desktop file).
  static std::string keptEntry(const ApplicationInfo& app);

 private:
  bool hides(const ApplicationInfo& app) const override;
  Binding<std::vector<std::string>> whitelistApps_;
};

}  // namespace lw
