#pragma once
// Where each browser keeps its data on this machine and which browser profiles it holds there:
// Chromium-family profile folders, Firefox's "profiles.ini" and the running Firefox that holds a
// profile open, and Safari's profiles from the user defaults. Nothing is cached: every call reads
// the disk and the settings afresh, so profiles a browser adds or removes are seen on the next call.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_fwd.h"
#include "model/browser_type.h"

namespace lw {

class Settings;
namespace files {
struct XdgDirs;
}
namespace platform {
class ProcessTable;
}

// One browser profile found on disk. `id` is what a browser group stores as its profile directory.
struct DetectedProfile {
  std::string id;
  std::string name;
  std::string path;  // the profile's folder; the data folder for single-profile browsers and Safari
  bool isDefault = false;

  bool operator==(const DetectedProfile&) const = default;
  // Every key is required.
  static DetectedProfile fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
};

// One profile section of "profiles.ini".
struct FirefoxProfile {
  std::string name;
  std::string path;  // as written
  bool isRelative = true;
  bool isDefault = false;
  bool operator==(const FirefoxProfile&) const = default;
};

// The profiles of one "profiles.ini" and the folder that held it, against which relative paths resolve.
struct LoadedFirefoxProfiles {
  std::vector<FirefoxProfile> profiles;
  std::filesystem::path iniFolder;

  std::filesystem::path folderOf(const FirefoxProfile& profile) const;
};

// A workspace's Firefox profile reference looked up in "profiles.ini".
struct FirefoxProfileLookup {
  enum class Kind { found, notListed, listUnavailable };
  Kind kind = Kind::listUnavailable;
  std::string name;  // the profile's name when found
  bool operator==(const FirefoxProfileLookup&) const = default;
};

class BrowserProfileDetector {
 public:
  static constexpr std::string_view safariWindowGroupsKey = "SafariWindowGroups";
  static constexpr std::string_view manualSafariProfilesKey = "ManualSafariProfiles";

  struct SafariWindowGroup {
    std::string id;
    std::string name;
    std::vector<std::string> urls;
    bool operator==(const SafariWindowGroup&) const = default;
    static SafariWindowGroup fromJson(const json::Json& j, const std::string& path);
    json::Json toJson() const;
  };

  // `folders` gives the home folder and $XDG_CONFIG_HOME; `processes` the open files and the
  // running Firefox main processes.
  BrowserProfileDetector(const Settings& settings, const files::XdgDirs& folders,
                         const platform::ProcessTable& processes);
  virtual ~BrowserProfileDetector() = default;

  // ---- data folders and the entry point ----

  // Security-scoped bookmarks do not exist here: a stored bookmark is ignored (logged), never resolved.
  virtual std::optional<std::filesystem::path> resolveDataBookmark(BrowserType type) const;
  // Whether a Chromium-family profile folder exists in the data folder or its "User Data"; nothing
  // for other browsers and an empty directory. A directory that is not one plain folder name is refused.
  virtual std::optional<bool> nestedUserDataPath(std::string_view profileDirectory, BrowserType type) const;
  virtual std::vector<std::string> lastActiveChromiumProfiles(BrowserType type) const;
  // The stored path key taken literally, else the browser's default data folder (not checked).
  virtual std::filesystem::path baseDataPath(BrowserType type) const;
  virtual std::vector<DetectedProfile> detectProfiles(BrowserType type) const;
  virtual std::vector<DetectedProfile> firefoxDetectedProfiles() const;
  virtual std::vector<DetectedProfile> safariProfiles(const std::filesystem::path& dataFolder) const;
  virtual std::vector<SafariWindowGroup> loadSafariWindowGroups() const;

  // ---- Chromium family ----

  std::vector<DetectedProfile> chromiumProfiles(const std::filesystem::path& dataFolder) const;
  static std::vector<std::filesystem::path> chromiumProfileFolders(const std::filesystem::path& folder);
  static std::map<std::string, std::string> localStateProfileNames(const std::filesystem::path& folder);
  static std::optional<std::string> preferencesProfileName(const std::filesystem::path& file);

  // ---- Firefox ----

  std::optional<LoadedFirefoxProfiles> loadFirefoxProfiles() const;
  static std::vector<FirefoxProfile> parseProfilesIni(std::string_view text);
  static std::optional<FirefoxProfile> firefoxProfileFromSection(const std::map<std::string, std::string>& section,
                                                                 const std::optional<std::string>& installDefault);
  static FirefoxProfileLookup findFirefoxProfile(std::string_view reference,
                                                 const std::optional<LoadedFirefoxProfiles>& loaded);
  // The process id of the running Firefox that has the referenced profile open, or nothing.
  std::optional<std::int32_t> runningFirefoxProfilesByPID(std::string_view reference) const;
  // The name of the listed profile whose lock file the process holds open, or nothing.
  std::optional<std::string> firefoxProfilePathForPID(std::int32_t pid, const LoadedFirefoxProfiles& loaded) const;

  // ---- Safari ----

  std::optional<std::vector<DetectedProfile>> manualSafariProfiles() const;
  // Safari's preference files do not exist here: reads nothing, always empty.
  std::vector<DetectedProfile> logSafariProfileKeys() const;

 private:
  std::filesystem::path defaultDataPath(BrowserType type) const;

  const Settings& settings_;
  std::filesystem::path home_;
  std::filesystem::path configHome_;
  const platform::ProcessTable& processes_;
};

// The word that names a browser in its settings keys ("chrome" in "BrowserDataBasePath.chrome");
// empty for `none`.
std::string_view browserDataWord(BrowserType type);

// Orders texts as a file manager lists names: by the user's locale, with digits compared as
// numbers ("Profile 2" before "Profile 10").
bool localizedStandardLess(std::string_view a, std::string_view b);

}  // namespace lw
