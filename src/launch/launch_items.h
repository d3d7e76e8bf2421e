#pragma once
// The items a launch starts and gives a verdict, keyed by the workspace entry they come from: an
// application entry, a browser group, a folder. Several entries of one application (three
// terminals, each with its own frame) are several items, whatever their names.

#include <string>

namespace lw {

struct ApplicationInfo;
class BrowserGroup;

struct LaunchItem {
  enum class Kind { application, browser, folder, other };

  std::string key;   // unique within a workspace: "app:<id>", "browser:<id>", "folder:<name>"
  std::string name;  // as the card and the log name it
  Kind kind = Kind::application;

  bool isBrowser() const { return kind == Kind::browser; }
  bool operator==(const LaunchItem&) const = default;
};

LaunchItem launchItem(const ApplicationInfo& app);
LaunchItem launchItem(const BrowserGroup& group);
// `name` as the folder step names it ("~/…" under the home folder).
LaunchItem folderItem(const std::string& name);
// What names no entry of the workspace (a credential, an application the conflict step moved).
LaunchItem namedItem(const std::string& name);

// "Firefox (<profile>)" when a profile is set, else the browser's name.
std::string browserGroupDisplayName(const BrowserGroup& group);

// Posted after browsers were launched, with "browserType" naming the workspace's first browser.
inline constexpr const char* kBrowserProfilesMayHaveChanged = "BrowserProfilesMayHaveChanged";

}  // namespace lw
