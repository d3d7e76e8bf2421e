/*
 * Maps each browser to its identity, symbol and abilities, and finds its program, desktop file and
 * icon on this machine. The lookups start from one table row, whose identity leads to the apps
 * layer's list of packaged executables and desktop ids. The locator tries the executables under
 * its root first and then the desktop files in the applications folders; the path and command
 * methods end with a default path that may not exist. Only the install check keeps its answers, in
 * a cache guarded by a mutex.
 */
#include "model/browser_type.h"

#include <system_error>

#include "base/clock.h"
#include "base/json.h"
#include "base/log.h"
#include "model/app_icon_at_path.h"
#include "platform/apps/app_identity.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

struct BrowserRow {
  std::optional<std::string_view> appIdentity;
  std::string_view symbol;
};

// The switch has no default case, so a compiler can warn when a new browser lacks a row. The
// return after it serves values outside the enum.
BrowserRow rowOf(BrowserType type) {
  switch (type) {
    case BrowserType::none:
      return {std::nullopt, "questionmark.circle"};
    case BrowserType::safari:
      return {"com.apple.Safari", "safari"};
    case BrowserType::arc:
      return {"company.thebrowser.Browser", "circle.grid.2x2"};
    case BrowserType::chrome:
      return {apps::app_identities::kChrome, "globe"};
    case BrowserType::brave:
      return {apps::app_identities::kBrave, "shield"};
    case BrowserType::chromium:
      return {apps::app_identities::kChromium, "circle.circle"};
    case BrowserType::edge:
      return {apps::app_identities::kEdge, "e.circle"};
    case BrowserType::vivaldi:
      return {apps::app_identities::kVivaldi, "v.circle"};
    case BrowserType::opera:
      return {apps::app_identities::kOpera, "music.note"};
    case BrowserType::firefox:
      return {apps::app_identities::kFirefox, "flame"};
    case BrowserType::duckduckgo:
      return {"com.duckduckgo.macos.browser", "magnifyingglass.circle"};
    case BrowserType::orion:
      return {"com.kagi.kagimacOS.orion", "star.circle"};
  }
  return {std::nullopt, "questionmark.circle"};
}

// The apps layer's row of a browser: its desktop ids and packaged executables.
const apps::WellKnownApp* linuxRow(BrowserType type) {
  // Null means there is nothing to look for on Linux: either the type has no identity, as for
  // none, or the apps layer has no row for it. Callers must test for it.
  auto id = rowOf(type).appIdentity;
  return id ? apps::wellKnownApp(*id) : nullptr;
}

bool fileExists(const fs::path& path) {
  std::error_code ec;
  // The error_code overloads report a failure without throwing. exists follows links, so a
  // dangling link counts as absent, and a directory does not pass for a program or a desktop file.
  return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

std::string desktopFileName(std::string_view appId) { return std::string(appId) + ".desktop"; }

}  // namespace

std::optional<std::string_view> appIdentity(BrowserType type) { return rowOf(type).appIdentity; }

std::string_view defaultExecutablePath(BrowserType type) {
  auto* row = linuxRow(type);
  return row && !row->executables.empty() ? row->executables.front() : std::string_view{};
}

std::string defaultApplicationPath(BrowserType type) {
  auto* row = linuxRow(type);
  if (!row || row->appIds.empty()) return {};
  return "/usr/share/applications/" + desktopFileName(row->appIds.front());
}

std::string_view symbolName(BrowserType type) { return rowOf(type).symbol; }

// This text is also the one stored in JSON, so rewording it for display would change the file
// format.
std::string displayName(BrowserType type) { return std::string(json::enumText(type)); }

bool hasLinuxBuild(BrowserType type) { return linuxRow(type) != nullptr; }

bool hasTabScripting(BrowserType type) {
  switch (type) {
    case BrowserType::safari:
    case BrowserType::arc:
    case BrowserType::chrome:
    case BrowserType::chromium:
    case BrowserType::brave:
    case BrowserType::edge:
    case BrowserType::vivaldi:
    case BrowserType::opera:
      return true;
    case BrowserType::none:
    case BrowserType::firefox:
    case BrowserType::duckduckgo:
    case BrowserType::orion:
      return false;
  }
  return false;
}

bool isChromiumBrowser(BrowserType type) {
  // Opera is left out on purpose of the two rules below: it loads the Chromium companion but takes
  // no profile directory.
  return type == BrowserType::chrome || type == BrowserType::chromium || type == BrowserType::brave ||
         type == BrowserType::edge || type == BrowserType::vivaldi;
}

bool usesChromiumCompanion(BrowserType type) { return isChromiumBrowser(type) || type == BrowserType::opera; }

bool takesProfileDirectory(BrowserType type) { return isChromiumBrowser(type) || type == BrowserType::firefox; }

BrowserLocator::Places BrowserLocator::Places::fromEnvironment() {
  return Places{"/", apps::ApplicationFolders::fromEnvironment()};
}

// The clock is kept by reference and must outlive the locator.
BrowserLocator::BrowserLocator(Places places, const Clock& clock) : places_(std::move(places)), clock_(clock) {}

std::string BrowserLocator::underRoot(std::string_view path) const {
  if (path.empty()) return {};
  // Joining an absolute path would discard the root, so the leading slash goes first: root
  // "/tmp/t" and "/usr/bin/x" give "/tmp/t/usr/bin/x". An empty path returned earlier, as it would
  // otherwise turn into the root itself.
  return (places_.root / fs::path(path).relative_path()).string();
}

std::optional<fs::path> BrowserLocator::defaultPlace(BrowserType type) const {
  auto* row = linuxRow(type);
  if (!row) return std::nullopt;
  for (auto executable : row->executables) {
    fs::path candidate = underRoot(executable);
    if (fileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<BrowserLocator::Found> BrowserLocator::findDesktopFile(BrowserType type) const {
  auto* row = linuxRow(type);
  if (!row) return std::nullopt;
  // The first folder in precedence order that holds any of the browser's ids wins; within one
  // folder, the more usual id wins.
  std::optional<Found> best;
  std::size_t bestRank = places_.folders.applications.size();
  for (auto appId : row->appIds) {
    auto entry = apps::findDesktopEntry(places_.folders, appId);
    if (!entry) continue;
    auto command = apps::entryCommand(*entry, places_.folders.executableSearchPath);
    if (!command) continue;
    std::size_t rank = 0;
    // Finds which folder holds the entry: a relative path that is empty or starts with ".." lies
    // outside. If no folder matches, rank ends at the folder count, behind all real ranks.
    for (; rank < places_.folders.applications.size(); ++rank) {
      auto rel = entry->path.lexically_relative(places_.folders.applications[rank]);
      if (!rel.empty() && *rel.begin() != "..") break;
    }
    // The strict comparison keeps the earlier id on a tie. With ids A and B, A in folder 1 and B
    // in folder 0 gives B; both in folder 0 gives A.
    if (!best || rank < bestRank) {
      best = Found{entry->path, command->front(), *command};
      bestRank = rank;
    }
  }
  return best;
}

std::optional<BrowserLocator::Found> BrowserLocator::findAppInApplicationFolders(BrowserType type) const {
  auto* row = linuxRow(type);
  if (!row || row->appIds.empty()) return std::nullopt;
  // The first id just names the browser in the log; the search itself tries all its ids.
  std::string name = desktopFileName(row->appIds.front());
  log::line("🔍 Searching for " + name + " in the applications folders...");
  auto found = findDesktopFile(type);
  if (found) log::line("✅ Found " + name + " at: " + found->executable.string());
  return found;
}

std::string BrowserLocator::executablePath(BrowserType type) const {
  if (auto path = defaultPlace(type)) return path->string();
  if (auto found = findAppInApplicationFolders(type)) return found->executable.string();
  return underRoot(defaultExecutablePath(type));
}

std::vector<std::string> BrowserLocator::command(BrowserType type) const {
  // Without this return, the last line would give a list holding one empty string instead of an
  // empty list.
  if (type == BrowserType::none) return {};
  if (auto path = defaultPlace(type)) return {path->string()};
  if (auto found = findAppInApplicationFolders(type)) return found->command;
  return {underRoot(defaultExecutablePath(type))};
}

std::string BrowserLocator::applicationPath(BrowserType type) const {
  if (auto executable = defaultPlace(type)) {
    // Installed at its usual place: the application is its desktop file when it has one.
    if (auto found = findDesktopFile(type)) return found->desktopFile.string();
    return executable->string();
  }
  if (auto found = findAppInApplicationFolders(type)) return found->desktopFile.string();
  return underRoot(defaultApplicationPath(type));
}

bool BrowserLocator::isInstalled(BrowserType type) const {
  if (type == BrowserType::none) return true;
  // Read once, before the search, so an answer's age counts from then. An answer stamped at second
  // 100 is reused at 159 and looked up again at 160.
  Date now = clock_.now();
  {
    // The lock covers the lookup and not the file search, so a slow disk does not hold up other
    // callers. Two threads may both miss and search; the later write stands.
    std::lock_guard lock(installCheckLock_);
    auto it = installCheckCache_.find(type);
    if (it != installCheckCache_.end() && now.secondsSince(it->second.asOf) < 60) return it->second.answer;
  }
  bool answer = false;
  if (!hasLinuxBuild(type)) {
    log::event("ℹ️", "BROWSER",
               std::string(json::enumText(type)) + " has no Linux build; reported as not installed");
  } else {
    answer = defaultPlace(type).has_value() || findAppInApplicationFolders(type).has_value();
  }
  std::lock_guard lock(installCheckLock_);
  installCheckCache_[type] = CacheEntry{answer, now};
  return answer;
}

namespace {

std::optional<AppIcon> iconOf(const apps::DesktopEntry& entry) {
  // An absolute path is an image file and anything else a theme icon name. An empty value gives
  // nothing, so the caller can try its next source.
  if (entry.icon.empty()) return std::nullopt;
  if (entry.icon.front() == '/') return AppIcon{AppIcon::Kind::file, entry.icon};
  return AppIcon{AppIcon::Kind::theme, entry.icon};
}

}  // namespace

std::optional<AppIcon> appIconAtPath(const fs::path& path, std::string_view locale) {
  // applicationPath may give an executable instead of a desktop file; such a path ends here
  // without an icon.
  if (path.extension() != ".desktop" || !fileExists(path)) return std::nullopt;
  auto entry = apps::readDesktopEntry(path, path.filename().string(), locale);
  return entry ? iconOf(*entry) : std::nullopt;
}

AppIcon BrowserLocator::appIcon(BrowserType type) const {
  if (type == BrowserType::none) return {AppIcon::Kind::symbol, "plus.circle"};
  // Where the apps layer knows the application by its identity.
  if (auto* row = linuxRow(type)) {
    // The entry's command is not checked here, so an icon can come from an entry that
    // findDesktopFile would skip.
    for (auto appId : row->appIds) {
      auto entry = apps::findDesktopEntry(places_.folders, appId);
      if (auto icon = entry ? iconOf(*entry) : std::nullopt) return *icon;
    }
  }
  std::string application = applicationPath(type);
  if (auto icon = appIconAtPath(application, places_.folders.locale)) return *icon;
  return {AppIcon::Kind::symbol, std::string(symbolName(type))};
}

}  // namespace lw
