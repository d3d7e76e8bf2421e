/*
 * Checks the fixed facts about each browser type, and how BrowserLocator turns a type into paths,
 * an icon and an installed answer. A lookup tries the known executable places, then the desktop
 * files with the user's folder ahead of the system's, and otherwise returns a default path. The
 * locator tests write files into a temporary application tree, ask the locator, and use captured
 * log text to tell which way it went. A fake clock lets the kept installed answers expire without
 * waiting.
 */
#include "model/browser_type.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "platform/apps/app_identity.h"
#include "support/app_tree.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using testing::AppTree;

// GoogleTest builds a new fixture for each test, so files and clock time do not carry over from
// one test to the next.
class BrowserLocatorTest : public ::testing::Test {
 protected:
  // The locator works with the fixture's clock, so advancing it also affects a locator that
  // already exists.
  BrowserLocator locator() { return BrowserLocator({tree.root(), tree.folders()}, clock); }

  AppTree tree;
  FakeClock clock;
};

TEST(BrowserType, TableValues) {
  // No browser has an absent identity, whereas its executable path below is an empty string.
  EXPECT_EQ(appIdentity(BrowserType::none), std::nullopt);
  EXPECT_EQ(appIdentity(BrowserType::chrome), "com.google.Chrome");
  EXPECT_EQ(appIdentity(BrowserType::chromium), "org.chromium.Chromium");
  EXPECT_EQ(defaultExecutablePath(BrowserType::chromium), "/usr/bin/chromium");
  EXPECT_EQ(json::enumText(BrowserType::chromium), "Chromium");
  EXPECT_TRUE(isChromiumBrowser(BrowserType::chromium));
  EXPECT_TRUE(takesProfileDirectory(BrowserType::chromium));
  EXPECT_EQ(appIdentity(BrowserType::edge), "com.microsoft.edgemac");
  EXPECT_EQ(appIdentity(BrowserType::safari), "com.apple.Safari");
  EXPECT_EQ(defaultExecutablePath(BrowserType::none), "");
  EXPECT_EQ(defaultExecutablePath(BrowserType::firefox), "/usr/bin/firefox");
  EXPECT_EQ(defaultApplicationPath(BrowserType::firefox), "/usr/share/applications/firefox.desktop");
  EXPECT_EQ(defaultExecutablePath(BrowserType::arc), "");
  EXPECT_EQ(symbolName(BrowserType::opera), "music.note");
  // Every browser with a Linux build is a row of the apps layer's identity table, so the
  // identities the apps layer reports are the ones the browser types name.
  for (auto type : json::allEnumValues<BrowserType>()) {
    SCOPED_TRACE(std::string(json::enumText(type)));
    // These five types are the ones expected to have no Linux build. A new browser type counts as
    // having one unless it is added here.
    bool expected = type != BrowserType::none && type != BrowserType::safari && type != BrowserType::arc &&
                    type != BrowserType::duckduckgo && type != BrowserType::orion;
    EXPECT_EQ(hasLinuxBuild(type), expected);
    // The identity is dereferenced below, which is only valid for a type that has one; none does
    // not.
    if (expected) {
      // Goes full circle: from the type's identity to the app's row, to the first app id in that
      // row, and back to the identity. Further app ids in a row are not covered.
      EXPECT_EQ(apps::appIdentityForAppId(apps::wellKnownApp(*appIdentity(type))->appIds[0]), *appIdentity(type));
    }
  }
}

TEST_F(BrowserLocatorTest, NoBrowserIsAlwaysInstalledAndHasNoPaths) {
  auto l = locator();
  // Choosing no browser counts as installed although both paths are empty.
  EXPECT_TRUE(l.isInstalled(BrowserType::none));
  EXPECT_EQ(l.executablePath(BrowserType::none), "");
  EXPECT_EQ(l.applicationPath(BrowserType::none), "");
  EXPECT_EQ(l.appIcon(BrowserType::none), (AppIcon{AppIcon::Kind::symbol, "plus.circle"}));
}

TEST_F(BrowserLocatorTest, FoundAtTheDefaultPlace) {
  // The table's default path is /usr/bin/firefox, so this also shows that another known executable
  // name is accepted.
  auto exe = tree.writeExecutable("/usr/bin/firefox-esr");
  auto desktop =
      tree.writeApp(tree.systemApplications(), "firefox-esr.desktop", "Firefox ESR", "firefox-esr %u", "firefox-esr");
  auto l = locator();
  log::Capture capture;
  EXPECT_EQ(l.executablePath(BrowserType::firefox), exe.string());
  EXPECT_TRUE(l.isInstalled(BrowserType::firefox));
  EXPECT_EQ(l.applicationPath(BrowserType::firefox), desktop.string());
  // The executable was found directly, so the search through desktop files never started.
  EXPECT_FALSE(capture.contains("Searching"));
  EXPECT_EQ(l.appIcon(BrowserType::firefox), (AppIcon{AppIcon::Kind::theme, "firefox-esr"}));

  // Without a desktop file, the application is its executable.
  auto edge = tree.writeExecutable("/opt/microsoft/msedge/msedge");
  EXPECT_EQ(l.executablePath(BrowserType::edge), edge.string());
  EXPECT_EQ(l.applicationPath(BrowserType::edge), edge.string());
  EXPECT_EQ(l.appIcon(BrowserType::edge), (AppIcon{AppIcon::Kind::symbol, "e.circle"}));
}

TEST_F(BrowserLocatorTest, FoundByDesktopFileUserFolderFirst) {
  // Neither program is at a known place for Chrome, so only the desktop files can lead to them.
  auto systemExe = tree.writeExecutable("/usr/bin/chrome-system");
  auto userExe = tree.writeExecutable("/usr/bin/chrome-flatpak");
  tree.writeApp(tree.systemApplications(), "google-chrome.desktop", "Google Chrome", "chrome-system %U");
  // The user's entry has a different file name from the system's, and both are recognised as
  // Chrome. The log still names google-chrome.desktop.
  auto userDesktop = tree.writeApp(tree.userApplications(), "com.google.Chrome.desktop", "Google Chrome",
                                   "chrome-flatpak %U", (tree.root() / "chrome.png").string());
  auto l = locator();
  log::Capture capture;
  EXPECT_EQ(l.executablePath(BrowserType::chrome), userExe.string());
  EXPECT_TRUE(capture.contains("🔍 Searching for google-chrome.desktop in the applications folders..."));
  EXPECT_TRUE(capture.contains("✅ Found google-chrome.desktop at: " + userExe.string()));
  EXPECT_EQ(l.applicationPath(BrowserType::chrome), userDesktop.string());
  EXPECT_TRUE(l.isInstalled(BrowserType::chrome));
  // An icon given as a full path is reported as a file, while a bare name such as firefox-esr is a
  // theme icon.
  EXPECT_EQ(l.appIcon(BrowserType::chrome), (AppIcon{AppIcon::Kind::file, (tree.root() / "chrome.png").string()}));

  // Without the user's entry, the system's one is found.
  fs::remove(userDesktop);
  EXPECT_EQ(l.executablePath(BrowserType::chrome), systemExe.string());
}

TEST_F(BrowserLocatorTest, NotFound) {
  // A desktop file whose program is missing does not make the browser installed.
  tree.writeApp(tree.systemApplications(), "brave-browser.desktop", "Brave", "/opt/brave.com/brave/brave-browser");
  auto l = locator();
  log::Capture capture;
  EXPECT_FALSE(l.isInstalled(BrowserType::brave));
  EXPECT_TRUE(capture.contains("🔍 Searching for brave-browser.desktop"));
  EXPECT_FALSE(capture.contains("✅"));
  // A path comes back although nothing exists there, so a path that is not empty must not be taken
  // to mean the browser is installed.
  EXPECT_EQ(l.executablePath(BrowserType::brave), (tree.root() / "usr/bin/brave-browser-stable").string());
  EXPECT_EQ(l.applicationPath(BrowserType::brave),
            (tree.root() / "usr/share/applications/brave-browser.desktop").string());
  EXPECT_EQ(l.appIcon(BrowserType::vivaldi), (AppIcon{AppIcon::Kind::symbol, "v.circle"}));

  // A type without a Linux build gets empty paths instead of a default place, and the log gives
  // the reason.
  EXPECT_FALSE(l.isInstalled(BrowserType::safari));
  EXPECT_TRUE(capture.contains("Safari has no Linux build"));
  EXPECT_EQ(l.executablePath(BrowserType::safari), "");
  EXPECT_EQ(l.applicationPath(BrowserType::safari), "");
  EXPECT_EQ(l.appIcon(BrowserType::safari), (AppIcon{AppIcon::Kind::symbol, "safari"}));
}

TEST_F(BrowserLocatorTest, InstalledAnswerIsKeptForSixtySeconds) {
  auto exe = tree.writeExecutable("/usr/bin/vivaldi-stable");
  auto l = locator();
  EXPECT_TRUE(l.isInstalled(BrowserType::vivaldi));
  // A negative answer is kept just like a positive one, so both are requested before the disk
  // changes.
  EXPECT_FALSE(l.isInstalled(BrowserType::opera));

  // Swaps the facts on disk: from here on both kept answers are out of date.
  fs::remove(exe);
  tree.writeExecutable("/usr/bin/opera");
  clock.advance(Seconds(59.9));
  EXPECT_TRUE(l.isInstalled(BrowserType::vivaldi));
  EXPECT_FALSE(l.isInstalled(BrowserType::opera));
  // Brings the age to exactly 60 seconds, where the answers have already expired; at 59.9 they
  // were still in use.
  clock.advance(Seconds(0.1));
  EXPECT_FALSE(l.isInstalled(BrowserType::vivaldi));
  EXPECT_TRUE(l.isInstalled(BrowserType::opera));
  // The new answers start their own sixty seconds.
  tree.writeExecutable("/usr/bin/vivaldi-stable");
  // Now at 90 seconds, the negative answer from second 60 is 30 seconds old and still hides the
  // restored program.
  clock.advance(Seconds(30));
  EXPECT_FALSE(l.isInstalled(BrowserType::vivaldi));
}

}  // namespace
}  // namespace lw
