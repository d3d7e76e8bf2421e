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

FirefoxCaptureBridge::ManifestLocations FirefoxCaptureBridge::ManifestLocations::forThisApplication(
    const fs::path& home) {
  ManifestLocations l;
  std::error_code ec;
  auto exe = files::currentExecutable();
  fs::path bin = exe ? exe->parent_path() : fs::path();
  l.hostProgram = bin / "larchwise-firefox-host";
  l.manifestFolder = home / ".mozilla" / "native-messaging-hosts";
  fs::path resources = bin.parent_path() / "share" / "larchwise";
  if (!bin.empty() && fs::is_directory(resources, ec)) l.resourcesFolder = resources;
  return l;
}

Result<fs::path> FirefoxCaptureBridge::installNativeMessagingManifest(const ManifestLocations& locations) {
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
  fs::path target = locations.manifestFolder / (std::string(kNativeMessagingHostName) + ".json");
  if (auto written = files::writeAtomically(target, json::dumpCompact(manifest), {.createParents = false}); !written)
    return written.error();

  if (!locations.resourcesFolder) return Error{"file not found: the application's resources folder", ENOENT};
  return *locations.resourcesFolder / "FirefoxCompanion" / "manifest.json";
}

}  // namespace lw
