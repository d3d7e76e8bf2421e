/*
 * Checks which manifests the installer writes for the native messaging host, using a home folder
 * inside a temporary directory. The fixture names the places, and each test adds the host program
 * and the browser folders it needs before it calls the installer. Without an executable host
 * nothing is written. With one, Firefox gets its manifest, and other places get theirs only where
 * the browser's own folder already exists. The call returns the path of the companion package and
 * fails without a resources folder, even though the manifest has been written by then.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/files.h"
#include "base/json.h"
#include "capture/firefox_capture_bridge.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Bridge = FirefoxCaptureBridge;

class ManifestTest : public ::testing::Test {
 public:
  ManifestTest() {
    // The space and the accented letter show that the path reaches the manifest unaltered.
    locations.hostProgram = dir.path() / "opt/Larch wise é/bin/larchwise-firefox-host";
    locations.manifestFolder = dir.path() / "home/.mozilla/native-messaging-hosts";
    locations.resourcesFolder = dir.path() / "opt/Larch wise é/share/larchwise";
  }
  void installHost(fs::perms perms = fs::perms::owner_all) {
    ASSERT_TRUE(files::writeAtomically(locations.hostProgram, "#!/bin/sh\n"));
    fs::permissions(locations.hostProgram, perms);
  }
  fs::path manifest() const { return locations.manifestFolder / "app.larchwise.firefox.json"; }

  files::TemporaryDirectory dir;
  Bridge::ManifestLocations locations;
};

TEST_F(ManifestTest, MissingOrNotExecutableHostIsFileNotFoundAndCreatesNothing) {
  auto missing = Bridge::installNativeMessagingManifest(locations);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, ENOENT);

  // The host now exists but cannot be run. It gives the same ENOENT as a missing one, so a caller
  // has a single case to handle.
  installHost(fs::perms::owner_read | fs::perms::owner_write);
  auto notExecutable = Bridge::installNativeMessagingManifest(locations);
  ASSERT_FALSE(notExecutable);
  EXPECT_EQ(notExecutable.error().code, ENOENT);
  EXPECT_FALSE(fs::exists(dir.path() / "home/.mozilla"));
}

TEST_F(ManifestTest, WritesTheManifestThatNamesTheHostExactly) {
  installHost();
  auto first = Bridge::installNativeMessagingManifest(locations);
  ASSERT_TRUE(first) << first.error().message;
  // The test never creates this package: the call says where it belongs and does not require it to
  // be there.
  EXPECT_EQ(first.value(), *locations.resourcesFolder / "larchwise-companion.xpi");

  auto text = files::readWholeFile(manifest()).value();
  auto written = json::parse(text);
  // Compared as parsed JSON, so the order of the keys does not matter.
  EXPECT_EQ(written, json::parse(R"({"name":"app.larchwise.firefox","description":"Larchwise Firefox tab capture",
      "path":")" + locations.hostProgram.string() +
                                 R"(","type":"stdio",
      "allowed_extensions":[")" + Bridge::companionAddonId() +
                                 R"("]})"));
  EXPECT_EQ(text.find('\n'), std::string::npos) << "compact";

  // The old file has other values and fewer keys, so merging or appending would show in the exact
  // text comparison below.
  ASSERT_TRUE(files::writeAtomically(manifest(), R"({"name":"stale","path":"/old/place"})"));
  ASSERT_TRUE(Bridge::installNativeMessagingManifest(locations));
  EXPECT_EQ(files::readWholeFile(manifest()).value(), text) << "a second install replaces the file whole";
}

// Each Chromium-family browser that has run for this user gets the same host, allowed to the
// companion's origin only; a browser that never ran gets no folder made for it.
TEST_F(ManifestTest, ChromiumFamilyBrowsersThatRanGetTheirManifest) {
  installHost();
  fs::path config = dir.path() / "home/.config";
  locations.chromiumConfigFolders = Bridge::chromiumFamilyConfigFolders(config);
  ASSERT_EQ(locations.chromiumConfigFolders.size(), 6u);
  // An existing settings folder is the sign that a browser has run. Three of the six are made
  // here, and the other three must still be absent at the end.
  ASSERT_TRUE(files::createDirectories(config / "chromium"));
  ASSERT_TRUE(files::createDirectories(config / "BraveSoftware/Brave-Browser"));
  ASSERT_TRUE(files::createDirectories(config / "opera"));
  ASSERT_TRUE(Bridge::installNativeMessagingManifest(locations));

  for (const char* ran : {"chromium", "BraveSoftware/Brave-Browser", "opera"}) {
    auto text = files::readWholeFile(config / ran / "NativeMessagingHosts/app.larchwise.firefox.json");
    ASSERT_TRUE(text) << ran;
    auto written = json::parse(text.value());
    EXPECT_EQ(written["path"], locations.hostProgram.string());
    EXPECT_EQ(written["allowed_origins"], json::Json::array({Bridge::chromiumCompanionOrigin()}));
    // This family names its companion under allowed_origins, so the Firefox key must not slip in
    // from the shared content.
    EXPECT_FALSE(written.contains("allowed_extensions"));
  }
  EXPECT_TRUE(Bridge::chromiumCompanionOrigin().starts_with("chrome-extension://"));
  for (const char* never : {"google-chrome", "microsoft-edge", "vivaldi"}) EXPECT_FALSE(fs::exists(config / never));
}

// A newer Firefox keeps a new user's folder in the config home and looks for its manifests there.
TEST_F(ManifestTest, FirefoxInTheConfigHomeGetsTheManifestThereToo) {
  installHost();
  const fs::path config = dir.path() / "home/.config";
  locations.configManifestFolder = config / "mozilla/native-messaging-hosts";
  ASSERT_TRUE(Bridge::installNativeMessagingManifest(locations));
  EXPECT_FALSE(fs::exists(config / "mozilla")) << "no folder made for a Firefox that never used it";

  // It is the firefox folder inside that counts. The manifest folder next to it is left for the
  // installer to make.
  ASSERT_TRUE(files::createDirectories(config / "mozilla/firefox"));
  ASSERT_TRUE(Bridge::installNativeMessagingManifest(locations));
  EXPECT_EQ(files::readWholeFile(*locations.configManifestFolder / "app.larchwise.firefox.json").value(),
            files::readWholeFile(manifest()).value());
}

TEST_F(ManifestTest, WithoutResourcesTheManifestStaysButTheCallFails) {
  installHost();
  locations.resourcesFolder.reset();
  auto result = Bridge::installNativeMessagingManifest(locations);
  ASSERT_FALSE(result);
  // The same code as for a missing host, so the code alone does not tell a caller whether a
  // manifest was written.
  EXPECT_EQ(result.error().code, ENOENT);
  EXPECT_TRUE(fs::exists(manifest()));
}

}  // namespace
}  // namespace lw
