#pragma once
// The Integrations tab's rules, free of Qt: the launcher index switch ("raycast.enabled") writes the
// index at once or deletes it, the tab's use is reported, and the index file can be shown in the
// file manager. The store link exists only when the build names the store page.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lw {

class AnalyticsService;
class FileManager;
class LauncherIndexWriter;
class Settings;
struct BrowserProfile;

class IntegrationsSettingsModel {
 public:
  struct Dependencies {
    Settings& settings;
    LauncherIndexWriter& exporter;
    AnalyticsService& analytics;
    FileManager& fileManager;
    std::function<const std::vector<BrowserProfile>&()> profiles;
    // Opens a web address in the default browser; returns at once.
    std::function<void(const std::string&)> openURL;
    std::string storeURL;  // empty: no store link
  };

  static constexpr const char* kIntro = "Connect Larchwise with external tools.";
  static constexpr const char* kTitle = "Launcher Integration";
  static constexpr const char* kDescription =
      "Adds each workspace to your application launcher, so you can open it by name, and keeps the workspace "
      "list where launcher extensions read it.";
  static constexpr const char* kStoreLink = "Get the Larchwise extension on the Raycast Store →";
  static constexpr const char* kShowFile = "Show in File Manager";

  explicit IntegrationsSettingsModel(Dependencies deps) : deps_(std::move(deps)) {}

  bool launcherIndexEnabled() const;
  // The user flipped the switch: stored first, then the index is written (forced) or deleted.
  void setLauncherIndexEnabled(bool enabled);
  void appeared();

  bool hasStoreLink() const { return !deps_.storeURL.empty(); }
  void openStoreLink();
  std::filesystem::path indexFile() const;
  void showIndexFile();

 private:
  Dependencies deps_;
};

}  // namespace lw
