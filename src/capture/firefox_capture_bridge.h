#pragma once
// The application's side of the browser tab bridge. The companion extension answers through
// larchwise-firefox-host, which the browser (Firefox or one of the Chromium family) starts; the two
// programs meet only in one folder per companion: the host's heartbeat "connection.json", our
// "request.json" and the host's "response.json". Firefox runs a process per profile, whose id names
// the folder; a Chromium-family browser runs all its profiles in one process and starts one host per
// profile, each in "<browser pid>-<host pid>". One bridge serves the whole application.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/clock.h"
#include "base/json_fwd.h"
#include "base/result.h"

namespace lw {

// The browser a companion setup is for: Firefox installs the packed companion, the Chromium family
// loads the unpacked one.
enum class CompanionBrowser { firefox, chromium };

class FirefoxCaptureBridge {
 public:
  // The companion setup sheet's answer: capture with Firefox tabs, without them, or not at all.
  enum class Choice { connected, withoutTabs, cancel };

  // The host's heartbeat file.
  struct Connection {
    std::string session;
    std::int32_t hostPID = 0;
    std::int32_t browserPID = 0;
    double updated = 0;  // seconds since 1970
    std::int64_t version = 0;

    static Connection fromJson(const json::Json& j, const std::string& path);
    json::Json toJson() const;
  };

  // The extension's answer as the host stored it; other keys are ignored.
  struct Snapshot {
    std::string id;
    std::string session;
    std::optional<std::vector<std::vector<std::string>>> windows;
    std::optional<std::int64_t> excluded;
    std::optional<std::string> error;

    static Snapshot fromJson(const json::Json& j, const std::string& path);
  };

  struct TabCapture {
    std::optional<std::vector<std::vector<std::string>>> windows;  // absent when no answer was accepted
    std::int64_t excluded = 0;
  };

  // The shell fills these from the platform layer's process table and Firefox process list.
  struct Dependencies {
    Clock& clock;
    std::filesystem::path cacheRoot;  // the folder that holds one folder per Firefox process
    std::function<std::vector<std::int32_t>()> runningFirefoxProcesses;
    std::function<bool(std::int32_t)> processIsRunning;
    // The main processes of the running Chromium-family browsers (none when not given).
    std::function<std::vector<std::int32_t>()> runningChromiumProcesses = {};
  };

  // Where the native-messaging manifests go and what they name.
  struct ManifestLocations {
    std::filesystem::path hostProgram;     // larchwise-firefox-host
    std::filesystem::path manifestFolder;  // Firefox's per-user native-messaging-hosts folder
    // Newer Firefox releases keep a new user's folder in the config home; the manifest goes there
    // too when its "mozilla" folder exists.
    std::optional<std::filesystem::path> configManifestFolder;
    std::optional<std::filesystem::path> resourcesFolder;  // holds the companion, when installed
    // The Chromium-family browsers' configuration folders; a browser's manifest goes into its
    // "NativeMessagingHosts" when its folder exists (the browser has run for this user).
    std::vector<std::filesystem::path> chromiumConfigFolders;

    // The host beside this program's executable, the manifest in ~/.mozilla/native-messaging-hosts,
    // the resources in <prefix>/share/larchwise, the Chromium family's folders under `configHome`.
    static ManifestLocations forThisApplication(const std::filesystem::path& home,
                                                const std::filesystem::path& configHome);
  };
  // Chrome, Chromium, Brave, Edge, Vivaldi and Opera: where each keeps its configuration under `configHome`.
  static std::vector<std::filesystem::path> chromiumFamilyConfigFolders(const std::filesystem::path& configHome);
  // The Firefox companion as the application ships it, in its resources folder.
  static constexpr std::string_view kCompanionPackageName = "larchwise-companion.xpi";

  static constexpr std::string_view kNativeMessagingHostName = "app.larchwise.firefox";
  static constexpr std::size_t kMaxResponseBytes = 1048576;
  static constexpr std::size_t kMaxConnectionBytes = 65536;
  static constexpr double kConnectionFreshnessSeconds = 3.0;
  static constexpr double kPollInterval = 0.05;
  // The companion's Firefox add-on id and its Chromium origin, the callers the manifests allow.
  static const std::string& companionAddonId();
  static const std::string& chromiumCompanionOrigin();

  explicit FirefoxCaptureBridge(Dependencies deps);

  // <home>/.cache/larchwise/FirefoxBridge: from the home folder alone, because Firefox starts the
  // host with an environment of its own and both programs must find the same folder.
  static std::filesystem::path defaultCacheRoot(const std::filesystem::path& home);

  // The Firefox folder of a browser process.
  std::filesystem::path folderFor(std::int32_t browserPID) const;
  // Every folder of a browser process's companions: the Firefox folder and the Chromium hosts'
  // "<pid>-<host pid>" folders, oldest host first.
  std::vector<std::filesystem::path> companionFolders(std::int32_t browserPID) const;

  // A host's heartbeat for this browser process when it is fresh and both processes are alive.
  std::optional<Connection> liveConnection(std::int32_t browserPID) const;
  // The live connections of every companion of this browser process (one a profile).
  std::vector<Connection> liveConnections(std::int32_t browserPID) const;

  // Asks every companion of the browser process for its tabs at once and waits up to `limit` (after
  // any capture already running); one answer per companion that answered, in folder order.
  std::vector<TabCapture> captureTabsOfEachCompanion(std::int32_t browserPID, Seconds limit);
  // The same answers as one: every companion's windows in turn; none when none answered.
  TabCapture captureTabs(std::int32_t browserPID, Seconds limit);

  // Removes both files; a missing file is fine.
  static void removeExchangeFiles(const std::filesystem::path& request, const std::filesystem::path& response);

  // True when some running Firefox has no live companion connection.
  bool needsCompanionSetup() const;
  // True when some running Chromium-family browser has no live companion connection.
  bool needsChromiumCompanionSetup() const;

  // Writes the browsers' manifests for the host and returns where the Firefox companion ships.
  static Result<std::filesystem::path> installNativeMessagingManifest(const ManifestLocations& locations);

 private:
  bool folderIsTrusted(const std::filesystem::path& folder) const;
  std::optional<Connection> liveConnectionIn(const std::filesystem::path& folder, std::int32_t browserPID) const;
  std::optional<Snapshot> readSnapshot(const std::filesystem::path& response) const;

  Dependencies deps_;
  std::mutex captureLock_;  // one capture at a time in the whole application
};

// An http or https URL as a browser reports a web tab: the scheme in any letter case, "://", a host,
// and only printable ASCII other than '"', '<' and '>'.
bool isWebTabUrl(std::string_view url);

}  // namespace lw
