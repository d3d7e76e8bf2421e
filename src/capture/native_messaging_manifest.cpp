/*
 * Works out where the browsers look for native messaging manifests and writes them there, so that
 * a browser can start the host for the companion. One manifest names its permitted callers by
 * add-on id for Firefox, the other by origin for the Chromium family, and both name the same host
 * program. Installing stops at the first failure and leaves the manifests already written in
 * place.
 */
#include <cerrno>
#include <system_error>

#include "base/files.h"
#include "base/json.h"
#include "capture/firefox_capture_bridge.h"

namespace lw {

namespace fs = std::filesystem;

const std::string& FirefoxCaptureBridge::companionAddonId() {
  static const std::string id = LARCHWISE_FIREFOX_ADDON_ID;
  return id;
}

const std::string& FirefoxCaptureBridge::chromiumCompanionOrigin() {
  // The literals are joined at compile time, so the id macro must be a string literal. The closing
  // slash is part of the form Chromium expects in "allowed_origins".
  static const std::string origin = "chrome-extension://" LARCHWISE_CHROMIUM_EXTENSION_ID "/";
  return origin;
}

std::vector<fs::path> FirefoxCaptureBridge::chromiumFamilyConfigFolders(const fs::path& configHome) {
  return {configHome / "google-chrome",  configHome / "chromium", configHome / "BraveSoftware" / "Brave-Browser",
          configHome / "microsoft-edge", configHome / "vivaldi",  configHome / "opera"};
}

FirefoxCaptureBridge::ManifestLocations FirefoxCaptureBridge::ManifestLocations::forThisApplication(
    const fs::path& home, const fs::path& configHome) {
  ManifestLocations l;
  std::error_code ec;
  auto exe = files::currentExecutable();
  // When the executable can't be determined, bin stays empty: the host becomes a bare relative
  // name and the resources folder is left unset.
  fs::path bin = exe ? exe->parent_path() : fs::path();
  l.hostProgram = bin / "larchwise-firefox-host";
  l.manifestFolder = home / ".mozilla" / "native-messaging-hosts";
  l.configManifestFolder = configHome / "mozilla" / "native-messaging-hosts";
  // A program in /usr/bin gets /usr/share/larchwise.
  fs::path resources = bin.parent_path() / "share" / "larchwise";
  if (!bin.empty() && fs::is_directory(resources, ec)) l.resourcesFolder = resources;
  l.chromiumConfigFolders = chromiumFamilyConfigFolders(configHome);
  return l;
}

Result<fs::path> FirefoxCaptureBridge::installNativeMessagingManifest(const ManifestLocations& locations) {
  // Tested before anything is written, so a missing host leaves no new manifest pointing at it.
  if (!files::isExecutableFile(locations.hostProgram))
    return Error{"file not found: " + locations.hostProgram.string(), ENOENT};

  if (auto made = files::createDirectories(locations.manifestFolder); !made) return made.error();

  json::Json manifest = json::Writer()
                            .set("name", std::string(kNativeMessagingHostName))
                            .set("description", std::string("Larchwise Firefox tab capture"))
                            .set("path", locations.hostProgram.string())
                            .set("type", std::string("stdio"))
                            .set("allowed_extensions", std::vector<std::string>{companionAddonId()})
                            .take();
  // Browsers look a host up by file name, so this must be the manifest's "name" plus ".json".
  fs::path target = locations.manifestFolder / (std::string(kNativeMessagingHostName) + ".json");
  // The atomic write keeps a browser from reading half a manifest; the parent folder was created
  // just above.
  if (auto written = files::writeAtomically(target, json::dumpCompact(manifest), {.createParents = false}); !written)
    return written.error();
  // Tests the parent because the last folder is created on demand; without the parent this step is
  // skipped and is no error.
  if (std::error_code ec;
      locations.configManifestFolder && fs::is_directory(locations.configManifestFolder->parent_path(), ec)) {
    if (auto made = files::createDirectories(*locations.configManifestFolder); !made) return made.error();
    if (auto written =
            files::writeAtomically(*locations.configManifestFolder / (std::string(kNativeMessagingHostName) + ".json"),
                                   json::dumpCompact(manifest), {.createParents = false});
        !written)
      return written.error();
  }

  // The same host for the Chromium family, which names its callers by origin.
  json::Json chromium = json::Writer()
                            .set("name", std::string(kNativeMessagingHostName))
                            .set("description", std::string("Larchwise tab capture"))
                            .set("path", locations.hostProgram.string())
                            .set("type", std::string("stdio"))
                            .set("allowed_origins", std::vector<std::string>{chromiumCompanionOrigin()})
                            .take();
  for (const auto& config : locations.chromiumConfigFolders) {
    std::error_code ec;
    // A browser without a configuration folder is passed over, so no folder is created for it.
    if (!fs::is_directory(config, ec)) continue;
    fs::path folder = config / "NativeMessagingHosts";
    if (auto made = files::createDirectories(folder); !made) return made.error();
    if (auto written = files::writeAtomically(folder / (std::string(kNativeMessagingHostName) + ".json"),
                                              json::dumpCompact(chromium), {.createParents = false});
        !written)
      return written.error();
  }

  // Comes last so that the manifests are in place even when this reports an error. The returned
  // path is not checked for existence here; the setup model's beginSetup does that before offering
  // the file.
  if (!locations.resourcesFolder) return Error{"file not found: the application's resources folder", ENOENT};
  return *locations.resourcesFolder / std::string(kCompanionPackageName);
}

}  // namespace lw
