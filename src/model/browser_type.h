#pragma once
// The browsers a workspace can open, and where each one is on this machine.
//
// A browser's identity is its application identity as the apps layer reports it. Its default places
// are its packaged executables (under the root, "/" outside tests); when none is there, its desktop
// file is searched in the XDG applications folders, the user's folder first. Browsers without a
// Linux build (Safari, Arc, DuckDuckGo Privacy Browser, Orion) are never installed.

#include <array>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/date.h"
#include "base/json_fwd.h"
#include "platform/apps/application_index.h"

namespace lw {

class Clock;

enum class BrowserType { none, safari, arc, chrome, brave, edge, vivaldi, opera, firefox, duckduckgo, orion, chromium };

// The identity the apps layer reports for the browser; nothing for `none`.
std::optional<std::string_view> appIdentity(BrowserType type);
// The browser's usual packaged executable; empty for `none` and browsers without a Linux build.
std::string_view defaultExecutablePath(BrowserType type);
// The browser's usual desktop file; empty for `none` and browsers without a Linux build.
std::string defaultApplicationPath(BrowserType type);
// The stored name, which is also the name a user knows the browser by ("Google Chrome").
std::string displayName(BrowserType type);
// The symbol image that stands for the browser.
std::string_view symbolName(BrowserType type);
// Whether the browser is built for this platform at all.
bool hasLinuxBuild(BrowserType type);
// Whether the browser tells its open tabs only through its scripting interface, which does not
// exist here (Firefox tells them through its companion; the others not at all).
bool hasTabScripting(BrowserType type);
// Chrome, Chromium, Brave, Edge and Vivaldi: their profiles are folders of one user-data folder.
bool isChromiumBrowser(BrowserType type);
// The browsers that load the Chromium build of the companion: those above and Opera.
bool usesChromiumCompanion(BrowserType type);
// The browsers a group has to name a profile for: the Chromium ones and Firefox.
bool takesProfileDirectory(BrowserType type);

// An icon to draw: a theme icon name, an image file, or a symbol name of the application's own set.
struct AppIcon {
  enum class Kind { theme, file, symbol };
  Kind kind = Kind::symbol;
  std::string name;
  bool operator==(const AppIcon&) const = default;
};

// Answers where each browser is. One process-wide instance serves the application; tests make
// their own over a temporary tree and a FakeClock.
class BrowserLocator {
 public:
  struct Places {
    std::filesystem::path root = "/";  // prefix of the packaged default places
    apps::ApplicationFolders folders;
    static Places fromEnvironment();
  };

  BrowserLocator(Places places, const Clock& clock);

  // The executable: a packaged default place, else the program of the browser's desktop file,
  // else the default path (which then does not exist; empty for `none`).
  std::string executablePath(BrowserType type) const;
  // What starts the browser, before its own arguments: the executable, or the whole sandbox
  // prefix of its desktop file ("/usr/bin/flatpak run … org.chromium.Chromium"). The first
  // element is the program; empty for `none`.
  std::vector<std::string> command(BrowserType type) const;
  // The application: its desktop file (the executable when it has none), else the default
  // desktop-file path (which then does not exist; empty for `none`).
  std::string applicationPath(BrowserType type) const;
  // Whether the browser is on this machine; true for `none`. Answers are kept for 60 seconds.
  bool isInstalled(BrowserType type) const;
  // The icon of the installed application, else the browser's symbol.
  AppIcon appIcon(BrowserType type) const;

  struct Found {
    std::filesystem::path desktopFile;
    std::filesystem::path executable;
    std::vector<std::string> command;  // starts with `executable`
  };
  // The search outside the default places: the browser's desktop file in the applications folders
  // (the first folder in precedence order wins) whose program exists. Logs the search and the find.
  std::optional<Found> findAppInApplicationFolders(BrowserType type) const;

 private:
  std::optional<std::filesystem::path> defaultPlace(BrowserType type) const;
  std::optional<Found> findDesktopFile(BrowserType type) const;
  std::string underRoot(std::string_view path) const;

  struct CacheEntry {
    bool answer = false;
    Date asOf;
  };

  Places places_;
  const Clock& clock_;
  mutable std::mutex installCheckLock_;
  mutable std::map<BrowserType, CacheEntry> installCheckCache_;
};

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::BrowserType> {
  using E = lw::BrowserType;
  static constexpr std::array<std::pair<E, std::string_view>, 12> entries{{
      {E::none, "No Browser Selected"},
      {E::safari, "Safari"},
      {E::arc, "Arc"},
      {E::chrome, "Google Chrome"},
      {E::brave, "Brave Browser"},
      {E::edge, "Microsoft Edge"},
      {E::vivaldi, "Vivaldi"},
      {E::opera, "Opera"},
      {E::firefox, "Firefox"},
      {E::duckduckgo, "DuckDuckGo Privacy Browser"},
      {E::orion, "Orion"},
      {E::chromium, "Chromium"},
  }};
};
