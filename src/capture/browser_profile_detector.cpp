/*
 * Finds where a browser keeps its data, which profiles it has, and which running Firefox process
 * uses which profile. baseDataPath picks the data folder, and the lookups on disk start from it.
 * detectProfiles then goes by browser type to the Chromium folder scan, the parser for
 * profiles.ini, the Safari settings or a single fixed entry. Running Firefox processes are matched
 * to profiles through the lock files they hold open. Files that are missing or cannot be parsed
 * lead to empty results or nullopt, so callers have to check for those.
 */
#include "capture/browser_profile_detector.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <utility>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/utf8.h"
#include "platform/apps/process_table.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// A settings key is one of these prefixes followed by browserDataWord(type), for example
// "BrowserDataBasePath.chrome". Changing a prefix or a word would cut off values that are already
// stored.
constexpr std::string_view kBookmarkKeyPrefix = "BrowserDataBaseBookmark.";
constexpr std::string_view kPathKeyPrefix = "BrowserDataBasePath.";

std::string rawValue(BrowserType type) { return std::string(json::enumText(type)); }

// The tab and the Unicode space separators, as UTF-8 sequences.
constexpr std::array<std::string_view, 18> kHorizontalSpaces = {
    "\t",           " ",
    "\xC2\xA0",     "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81",
    "\xE2\x80\x82", "\xE2\x80\x83",
    "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87",
    "\xE2\x80\x88", "\xE2\x80\x89",
    "\xE2\x80\x8A", "\xE2\x80\xAF",
    "\xE2\x81\x9F", "\xE3\x80\x80",
};

// Goes round until a full pass removes nothing, because taking off one kind of space can expose
// another that stands earlier in the table. The result is a view into the caller's text and must
// not outlive it.
std::string_view trimHorizontalSpace(std::string_view text) {
  bool trimmed = true;
  while (trimmed && !text.empty()) {
    trimmed = false;
    for (auto space : kHorizontalSpaces) {
      if (text.starts_with(space)) {
        text.remove_prefix(space.size());
        trimmed = true;
      }
      if (text.ends_with(space)) {
        text.remove_suffix(space.size());
        trimmed = true;
      }
    }
  }
  return text;
}

// Turns an unreadable file and bad JSON alike into nullopt plus a message. error is written
// without a check, so it must point to a string.
std::optional<json::Json> readJsonFile(const fs::path& file, std::string* error) {
  auto text = files::readWholeFile(file);
  if (!text) {
    *error = text.error().message;
    return std::nullopt;
  }
  try {
    return json::parse(text.value());
  } catch (const json::DecodingError& e) {
    *error = e.what();
    return std::nullopt;
  }
}

// The object at `key` of an object, or nullptr.
const json::Json* objectMember(const json::Json& j, const char* key) {
  // A missing key, a null and a value of another type all give nullptr, so lookups can be chained
  // through files of uncertain shape. The pointer looks into j and is valid only while j lives
  // unchanged.
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  if (it == j.end() || !it->is_object()) return nullptr;
  return &*it;
}

// preferencesProfileName treats these as no name at all, so the profile is listed under its folder
// name instead.
bool isPlaceholderName(std::string_view name) {
  return name == "Your Chrome" || name == "Your Brave" || name == "Your Edge";
}

// A profile directory names one folder inside the data folder, never a path out of it.
bool isSingleFolderName(std::string_view name) {
  // Accepts "Profile 1" and refuses "", ".", "..", "a/b" and a text with a zero byte, at which a
  // file system call would cut the path short.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The last component of a path text, ignoring trailing slashes.
std::string_view lastPathComponent(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  // "Profiles/x1.work/" gives "x1.work", and a text without a slash comes back whole. "/" stays
  // "/", because the trimming above stops at one character.
  auto slash = path.rfind('/');
  return (slash == std::string_view::npos || path.size() == 1) ? path : path.substr(slash + 1);
}

// weakly_canonical resolves symlinks in the part of the path that exists and accepts a missing
// tail. On an error the path is only tidied as text, so the caller still has something to compare.
fs::path canonicalOrLiteral(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(path, ec);
  return ec ? path.lexically_normal() : out;
}

std::string namesForLog(const std::vector<DetectedProfile>& profiles) {
  std::string out = "[";
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    if (i > 0) out += ", ";
    out += "\"" + profiles[i].name + (profiles[i].isDefault ? " (Default)" : "") + "\"";
  }
  return out + "]";
}

}  // namespace

// ---- records ----

DetectedProfile DetectedProfile::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  return DetectedProfile{
      .id = r.required<std::string>("id"),
      .name = r.required<std::string>("name"),
      .path = r.required<std::string>("path"),
      .isDefault = r.required<bool>("isDefault"),
  };
}

// Writes the same four keys that fromJson asks for, so a stored record can be read back.
json::Json DetectedProfile::toJson() const {
  return json::Writer().set("id", id).set("name", name).set("path", path).set("isDefault", isDefault).take();
}

BrowserProfileDetector::SafariWindowGroup BrowserProfileDetector::SafariWindowGroup::fromJson(const json::Json& j,
                                                                                              const std::string& path) {
  json::Reader r(j, path);
  return SafariWindowGroup{
      .id = r.required<std::string>("id"),
      .name = r.required<std::string>("name"),
      .urls = r.required<std::vector<std::string>>("urls"),
  };
}

json::Json BrowserProfileDetector::SafariWindowGroup::toJson() const {
  return json::Writer().set("id", id).set("name", name).set("urls", urls).take();
}

// A relative path counts from the folder in which profiles.ini was found; an absolute one is taken
// as it stands.
fs::path LoadedFirefoxProfiles::folderOf(const FirefoxProfile& profile) const {
  return profile.isRelative ? iniFolder / profile.path : fs::path(profile.path);
}

// These words become part of settings keys and, for Safari, Arc, DuckDuckGo and Orion, folder
// names below the config home. They are therefore stored data and not display text.
std::string_view browserDataWord(BrowserType type) {
  switch (type) {
    case BrowserType::none:
      return "";
    case BrowserType::safari:
      return "safari";
    case BrowserType::arc:
      return "arc";
    case BrowserType::chrome:
      return "chrome";
    case BrowserType::brave:
      return "brave";
    case BrowserType::chromium:
      return "chromium";
    case BrowserType::edge:
      return "edge";
    case BrowserType::vivaldi:
      return "vivaldi";
    case BrowserType::opera:
      return "opera";
    case BrowserType::firefox:
      return "firefox";
    case BrowserType::duckduckgo:
      return "duckduckgo";
    case BrowserType::orion:
      return "orion";
  }
  // Reached only for a value outside the cases above. With no default label the compiler can warn
  // when a new type lacks a case.
  return "";
}

// Orders names by the rules of the current locale, with digits compared as numbers: "Profile 2"
// comes before "Profile 10", where a byte comparison would put 10 first. If ICU gives no collator
// or cannot compare, plain byte order is used.
bool localizedStandardLess(std::string_view a, std::string_view b) {
  // One collator a thread: a collator may not compare on two threads at once.
  thread_local std::unique_ptr<icu::Collator> collator;
  // Remembers which locale the collator was made for, so a changed default locale leads to a new
  // collator at the next call.
  thread_local std::string collatorLocale;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale& locale = icu::Locale::getDefault();
  if (!collator || collatorLocale != locale.getName()) {
    collator.reset(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !collator) {
      // Leaves no collator behind, so the next call tries to make one again.
      collator.reset();
      return a < b;
    }
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    collatorLocale = locale.getName();
  }
  auto ua = icu::UnicodeString::fromUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())));
  auto ub = icu::UnicodeString::fromUTF8(icu::StringPiece(b.data(), static_cast<int32_t>(b.size())));
  // ICU functions do nothing when handed a status that already holds a failure, so one left by
  // setAttribute must be cleared before the comparison.
  status = U_ZERO_ERROR;
  auto order = collator->compare(ua, ub, status);
  if (U_FAILURE(status)) return a < b;
  return order == UCOL_LESS;
}

// ---- data folders ----

BrowserProfileDetector::BrowserProfileDetector(const Settings& settings, const files::XdgDirs& folders,
                                               const platform::ProcessTable& processes)
    : settings_(settings), home_(folders.home), configHome_(folders.configHome), processes_(processes) {}

// Gives nullopt in each case, so baseDataPath goes on to the stored path; a stored bookmark is
// merely mentioned in the log.
std::optional<fs::path> BrowserProfileDetector::resolveDataBookmark(BrowserType type) const {
  std::string key = std::string(kBookmarkKeyPrefix) + std::string(browserDataWord(type));
  if (type != BrowserType::none && settings_.contains(key))
    log::line("ℹ️ Ignoring " + key + ": folder bookmarks are unavailable on this platform");
  return std::nullopt;
}

namespace {

// A Chromium-family user-data folder below a config folder, and where the Flatpak and Snap
// packages of the browser keep theirs (empty: no such package).
struct ChromiumDataPlaces {
  // Joined to the config home and to the Flatpak's own config folder. It has to be relative, since
  // joining an absolute path would replace the part before it.
  fs::path belowConfig;
  std::string_view flatpakId;
  fs::path snapPlace;  // below ~/snap
};

ChromiumDataPlaces chromiumDataPlaces(BrowserType type) {
  switch (type) {
    case BrowserType::chrome:
      return {"google-chrome", "com.google.Chrome", {}};
    case BrowserType::chromium:
      return {"chromium", "org.chromium.Chromium", fs::path("chromium") / "common" / "chromium"};
    case BrowserType::brave:
      return {fs::path("BraveSoftware") / "Brave-Browser", "com.brave.Browser",
              fs::path("brave") / "current" / ".config" / "BraveSoftware" / "Brave-Browser"};
    case BrowserType::edge:
      return {"microsoft-edge", "com.microsoft.Edge", {}};
    case BrowserType::vivaldi:
      return {"vivaldi", "com.vivaldi.Vivaldi", {}};
    case BrowserType::opera:
      return {"opera", "com.opera.Opera", fs::path("opera") / "current" / ".config" / "opera"};
    default:
      return {};
  }
}

}  // namespace

// Chooses among known places without promising that the folder exists: when no candidate holds the
// marker file, the first one is returned, so callers must cope with a missing folder.
fs::path BrowserProfileDetector::defaultDataPath(BrowserType type) const {
  switch (type) {
    case BrowserType::chrome:
    case BrowserType::chromium:
    case BrowserType::brave:
    case BrowserType::edge:
    case BrowserType::vivaldi:
    case BrowserType::opera: {
      // The distribution's package first, then the Flatpak and the Snap: the first folder the
      // browser has written its "Local State" into is the one in use.
      const auto places = chromiumDataPlaces(type);
      std::vector<fs::path> candidates{
          configHome_ / places.belowConfig,
          home_ / ".var" / "app" / std::string(places.flatpakId) / "config" / places.belowConfig};
      // Joining an empty place would make the snap folder itself a candidate.
      if (!places.snapPlace.empty()) candidates.push_back(home_ / "snap" / places.snapPlace);
      for (const auto& candidate : candidates) {
        std::error_code ec;
        // The error_code form does not throw for a folder that cannot be read; such a folder
        // counts as one without the file.
        if (fs::exists(candidate / "Local State", ec)) return candidate;
      }
      return candidates.front();
    }
    case BrowserType::firefox: {
      // The distribution's package, the snap and the flatpak each keep their own folder. Newer
      // releases start a new user in the config home and keep the old folder where it exists.
      const std::array<fs::path, 4> places = {
          home_ / ".mozilla" / "firefox",
          configHome_ / "mozilla" / "firefox",
          home_ / "snap" / "firefox" / "common" / ".mozilla" / "firefox",
          home_ / ".var" / "app" / "org.mozilla.firefox" / ".mozilla" / "firefox",
      };
      for (const auto& place : places) {
        std::error_code ec;
        // profiles.ini is the marker because loadFirefoxProfiles needs that very file. If more
        // than one install has left a list, the order of the array decides.
        if (fs::exists(place / "profiles.ini", ec)) return place;
      }
      return places[0];
    }
    case BrowserType::safari:
    case BrowserType::arc:
    case BrowserType::duckduckgo:
    case BrowserType::orion:
      // No marker file is looked for here; the path is built from the word alone.
      return configHome_ / std::string(browserDataWord(type));
    case BrowserType::none:
      return {};
  }
  return {};
}

// The order is bookmark, stored path, default place, and an empty stored text counts as not set.
// Nothing is cached, so a changed setting takes effect at the next call.
fs::path BrowserProfileDetector::baseDataPath(BrowserType type) const {
  if (auto granted = resolveDataBookmark(type)) return *granted;
  if (type != BrowserType::none) {
    // Taken as written: no "~" expansion and no existence check.
    auto stored = settings_.string(std::string(kPathKeyPrefix) + std::string(browserDataWord(type)));
    if (stored && !stored->empty()) return fs::path(*stored);
  }
  return defaultDataPath(type);
}

// What the id holds depends on the browser: the folder name for the Chromium family, the profile
// name for Firefox, and for the others "default" or an id from the settings. Code that compares
// ids has to know which kind it is looking at.
std::vector<DetectedProfile> BrowserProfileDetector::detectProfiles(BrowserType type) const {
  log::line("🔍 Detecting profiles for browser: " + rawValue(type));
  if (type == BrowserType::none) return {};
  fs::path base = baseDataPath(type);
  log::line("📂 Base path: " + base.string());

  std::vector<DetectedProfile> profiles;
  switch (type) {
    case BrowserType::safari:
      profiles = safariProfiles(base);
      break;
    case BrowserType::arc:
      profiles = {{.id = "default", .name = "Default Space", .path = base.string(), .isDefault = true}};
      break;
    case BrowserType::opera: {
      std::error_code ec;
      // Opera is listed only if its folder exists, while Arc and DuckDuckGo get their single entry
      // without a look at the disk.
      if (fs::exists(base, ec))
        profiles = {{.id = "default", .name = "Default", .path = base.string(), .isDefault = true}};
      break;
    }
    case BrowserType::firefox:
      // base serves only the log in this case. loadFirefoxProfiles works out the folder itself,
      // because it may settle on the parent folder.
      profiles = firefoxDetectedProfiles();
      break;
    case BrowserType::duckduckgo:
      profiles = {{.id = "default", .name = "Default", .path = base.string(), .isDefault = true}};
      break;
    case BrowserType::chrome:
    case BrowserType::chromium:
    case BrowserType::brave:
    case BrowserType::edge:
    case BrowserType::vivaldi:
    case BrowserType::orion:
      profiles = chromiumProfiles(base);
      break;
    case BrowserType::none:
      break;
  }
  log::line("✅ Found " + std::to_string(profiles.size()) + " profiles: " + namesForLog(profiles));
  return profiles;
}

// There are three answers: nullopt when the question does not apply, false when the directory is
// refused or not found, and true when it exists in the data folder or its "User Data" subfolder.
// The result does not tell which of the two places matched.
std::optional<bool> BrowserProfileDetector::nestedUserDataPath(std::string_view profileDirectory,
                                                               BrowserType type) const {
  if (!isChromiumBrowser(type) || profileDirectory.empty()) return std::nullopt;
  // The directory comes from synced workspaces: it must not lead out of the data folder.
  if (!isSingleFolderName(profileDirectory)) {
    // The message leaves out the refused text itself.
    log::line("⚠️ Ignoring a " + rawValue(type) + " profile directory that is not a single folder name");
    return false;
  }
  fs::path base = baseDataPath(type);
  std::error_code ec;
  // With an error_code, is_directory answers false on an error, so a folder that cannot be read is
  // taken as missing.
  if (fs::is_directory(base / profileDirectory, ec)) return true;
  return fs::is_directory(base / "User Data" / profileDirectory, ec);
}

// ---- Chromium family ----

std::vector<DetectedProfile> BrowserProfileDetector::chromiumProfiles(const fs::path& dataFolder) const {
  // Moves to the nested folder only if the profiles were found there, because Local State has to
  // be read from beside the profile folders.
  fs::path root = dataFolder;
  auto folders = chromiumProfileFolders(dataFolder);
  fs::path nested = dataFolder / "User Data";
  // The list is also empty for a missing or unreadable folder, so the nested place is tried in
  // those cases too.
  if (folders.empty()) {
    log::line("ℹ️ No profiles at base, trying nested path: " + nested.string());
    folders = chromiumProfileFolders(nested);
    if (!folders.empty()) root = nested;
  }
  if (folders.empty()) {
    log::line("❌ No profile directories found at: " + nested.string());
    return {};
  }
  auto names = localStateProfileNames(root);
  // "Default" goes first and the rest follow with numbers in order: Default, Profile 2, Profile
  // 10. The inequality test passes on pairs in which both or neither are "Default", which keeps
  // the comparison a strict order, as std::sort requires.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
    std::string na = a.filename().string(), nb = b.filename().string();
    if ((na == "Default") != (nb == "Default")) return na == "Default";
    return localizedStandardLess(na, nb);
  });

  std::vector<DetectedProfile> out;
  for (const auto& folder : folders) {
    std::string folderName = folder.filename().string();
    std::string name;
    // The display name comes from Local State, then from the folder's own Preferences file, and
    // last from the folder name, so a profile is listed even when neither file can be read.
    if (auto it = names.find(folderName); it != names.end()) {
      name = it->second;
    } else if (auto fromPreferences = preferencesProfileName(folder / "Preferences")) {
      name = *fromPreferences;
    } else {
      name = folderName;
    }
    log::line("🔍 Profile folder: " + folderName + ", name: " + name);
    // id keeps the folder name, the form in which nestedUserDataPath and the last active list
    // refer to a profile; name is what is shown.
    out.push_back({.id = folderName, .name = name, .path = folder.string(), .isDefault = folderName == "Default"});
  }
  return out;
}

// Returns folders in whatever order the file system gives them; chromiumProfiles does the sorting.
// Apart from "Default", a name must start with "Profile" and a space: "Profile 1" passes,
// "Profiles" and "Guest Profile" do not.
std::vector<fs::path> BrowserProfileDetector::chromiumProfileFolders(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return {};
  std::vector<fs::path> out;
  fs::directory_iterator it(folder, ec), end;
  // increment reports a failure through ec instead of throwing, and the loop test sees it before
  // another entry is used.
  for (; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with('.')) continue;
    // Kept apart from ec, so an entry whose type cannot be read is skipped without ending the
    // loop.
    std::error_code typeError;
    if (!it->is_directory(typeError) || typeError) continue;
    if (name == "Default" || name.starts_with("Profile ")) out.push_back(it->path());
  }
  // A listing that broke off halfway is thrown away, not returned in part; chromiumProfiles then
  // treats the folder as having no profiles.
  if (ec) {
    log::line("❌ Error listing profiles at " + folder.string() + ": " + ec.message());
    return {};
  }
  return out;
}

// Maps profile folder names to display names, read from info_cache inside the profile object. A
// missing file, bad JSON or another shape gives an empty map, which sends chromiumProfiles to the
// Preferences files.
std::map<std::string, std::string> BrowserProfileDetector::localStateProfileNames(const fs::path& folder) {
  fs::path file = folder / "Local State";
  std::error_code ec;
  if (!fs::exists(file, ec)) {
    log::line("Local State file not found at: " + file.string());
    return {};
  }
  std::string error;
  auto state = readJsonFile(file, &error);
  if (!state) {
    log::line("Error reading Local State file: " + error);
    return {};
  }
  const json::Json* profile = objectMember(*state, "profile");
  const json::Json* cache = profile ? objectMember(*profile, "info_cache") : nullptr;
  if (!cache) return {};
  std::map<std::string, std::string> out;
  for (auto it = cache->begin(); it != cache->end(); ++it) {
    // A malformed entry is passed over and the others still count, since each name stands for
    // itself.
    if (!it->is_object()) continue;
    auto name = it->find("name");
    if (name == it->end() || !name->is_string()) continue;
    out.insert_or_assign(it.key(), name->get<std::string>());
    log::line("Found profile name from Local State: " + it.key() + " -> " + name->get<std::string>());
  }
  return out;
}

// nullopt covers a missing file, bad JSON, a name that is absent or not text, and a placeholder
// name. In each case chromiumProfiles shows the folder name.
std::optional<std::string> BrowserProfileDetector::preferencesProfileName(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return std::nullopt;
  std::string error;
  auto preferences = readJsonFile(file, &error);
  if (!preferences) {
    log::line("Error reading preferences: " + error);
    return std::nullopt;
  }
  const json::Json* profile = objectMember(*preferences, "profile");
  if (!profile) return std::nullopt;
  auto name = profile->find("name");
  if (name == profile->end() || !name->is_string()) return std::nullopt;
  std::string text = name->get<std::string>();
  if (isPlaceholderName(text)) return std::nullopt;
  return text;
}

// Reads the list of recently open profile folders from Local State. An empty result can mean an
// empty list or one that could not be read, and read errors are not logged;
// resolveChromiumProfileDirectory then decides by the detected ids.
std::vector<std::string> BrowserProfileDetector::lastActiveChromiumProfiles(BrowserType type) const {
  if (!isChromiumBrowser(type)) return {};
  std::string ignored;
  auto state = readJsonFile(baseDataPath(type) / "Local State", &ignored);
  if (!state) return {};
  const json::Json* profile = objectMember(*state, "profile");
  if (!profile) return {};
  auto list = profile->find("last_active_profiles");
  if (list == profile->end() || !list->is_array()) return {};
  std::vector<std::string> out;
  for (const auto& item : *list) {
    // One entry that is not text voids the whole list. A shortened list might be left with a
    // single name, which the caller would take for the only active profile.
    if (!item.is_string()) return {};
    out.push_back(item.get<std::string>());
  }
  return out;
}

// ---- Firefox ----

std::optional<LoadedFirefoxProfiles> BrowserProfileDetector::loadFirefoxProfiles() const {
  fs::path dataFolder = baseDataPath(BrowserType::firefox).lexically_normal();
  // Normalizing keeps a trailing slash, and such a path has no file name. parent_path turns
  // "/x/firefox/" into "/x/firefox"; without this step the second folder tried below would be the
  // same one again, not its parent.
  if (!dataFolder.has_filename() && dataFolder.has_parent_path()) dataFolder = dataFolder.parent_path();
  // The second try covers a path that names a folder directly inside the one with profiles.ini.
  // iniFolder records where the file was found, because relative profile paths count from there.
  for (const fs::path& folder : {dataFolder, dataFolder.parent_path()}) {
    auto text = files::readWholeFile(folder / "profiles.ini");
    // Text that is not valid UTF-8 is treated like a missing file, and the next folder gets its
    // turn.
    if (!text || !utf8::isValid(text.value())) continue;
    return LoadedFirefoxProfiles{.profiles = parseProfilesIni(text.value()), .iniFolder = folder};
  }
  return std::nullopt;
}

// Collects all sections first and makes the records afterwards, because the default named by an
// Install section is needed for the Profile sections and may stand later in the file. Lines that
// fit no known form are passed over, so a damaged line does not cost the rest of the list.
std::vector<FirefoxProfile> BrowserProfileDetector::parseProfilesIni(std::string_view text) {
  std::string normalized;
  normalized.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both CR LF and a lone CR become a single newline, so the loop below has one separator to
    // look for.
    if (text[i] == '\r') {
      normalized += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      normalized += text[i];
    }
  }

  struct Section {
    std::string name;
    std::map<std::string, std::string> keys;
  };
  std::vector<Section> sections;
  std::string_view rest = normalized;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    // For a last line without a newline, end is npos and substr takes everything that is left.
    std::string_view line = trimHorizontalSpace(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty() || line.starts_with(';') || line.starts_with('#')) continue;
    // "[Profile0]" has 10 characters, and substr(1, 8) leaves "Profile0". A section name that
    // occurs twice starts a second section and is not merged with the first.
    if (line.size() >= 2 && line.starts_with('[') && line.ends_with(']')) {
      sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    // Keys before the first section header belong to nothing and are dropped; back() below would
    // be undefined on an empty list.
    if (sections.empty()) continue;
    // The first equals sign splits the line, so a value may contain more of them: "Path=a=b" gives
    // the key "Path" and the value "a=b".
    auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    std::string_view key = trimHorizontalSpace(line.substr(0, equals));
    if (key.empty()) continue;
    // A key repeated within a section keeps its last value.
    sections.back().keys.insert_or_assign(std::string(key), std::string(trimHorizontalSpace(line.substr(equals + 1))));
  }

  std::vector<std::string> installDefaults;
  for (const auto& section : sections) {
    if (!section.name.starts_with("Install")) continue;
    if (auto it = section.keys.find("Default"); it != section.keys.end()) installDefaults.push_back(it->second);
  }
  std::optional<std::string> installDefault;
  // Used only when exactly one Install section names a default. Two or more could disagree, so
  // then the Default key of each profile decides.
  if (installDefaults.size() == 1) installDefault = installDefaults.front();

  std::vector<FirefoxProfile> out;
  for (const auto& section : sections) {
    if (!section.name.starts_with("Profile")) continue;
    if (auto profile = firefoxProfileFromSection(section.keys, installDefault)) out.push_back(std::move(*profile));
  }
  return out;
}

std::optional<FirefoxProfile> BrowserProfileDetector::firefoxProfileFromSection(
    const std::map<std::string, std::string>& section, const std::optional<std::string>& installDefault) {
  auto value = [&](const char* key) -> std::optional<std::string> {
    auto it = section.find(key);
    return it == section.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  auto name = value("Name");
  auto path = value("Path");
  // Name and Path are both needed: one identifies the profile, the other leads to its folder and
  // lock file. A section without either gives no record.
  if (!name || name->empty() || !path || path->empty()) return std::nullopt;
  // A missing IsRelative key counts as relative, since an empty optional differs from "0". With an
  // install default of "x1.work", the profile with that Path is the default and the others are
  // not, whatever their own Default keys say.
  return FirefoxProfile{
      .name = *name,
      .path = *path,
      .isRelative = value("IsRelative") != "0",
      .isDefault = installDefault ? *path == *installDefault : value("Default") == "1",
  };
}

std::vector<DetectedProfile> BrowserProfileDetector::firefoxDetectedProfiles() const {
  auto loaded = loadFirefoxProfiles();
  if (!loaded) return {};
  auto profiles = loaded->profiles;
  // The default profile goes first, then the names in locale order. A stable sort keeps profiles
  // with equal names in file order.
  std::stable_sort(profiles.begin(), profiles.end(), [](const FirefoxProfile& a, const FirefoxProfile& b) {
    if (a.isDefault != b.isDefault) return a.isDefault;
    return localizedStandardLess(a.name, b.name);
  });
  // The name doubles as the id, because findFirefoxProfile and firefoxProfilePathForPID answer
  // with names too.
  std::vector<DetectedProfile> out;
  for (const auto& p : profiles)
    out.push_back({.id = p.name, .name = p.name, .path = loaded->folderOf(p).string(), .isDefault = p.isDefault});
  return out;
}

// reference may be a profile name or the last folder of a profile path. Names are tried over the
// whole list first, so a name match wins over a folder match in an earlier entry. Either way the
// answer carries the profile name, and a missing list is reported apart from an unknown profile.
FirefoxProfileLookup BrowserProfileDetector::findFirefoxProfile(std::string_view reference,
                                                                const std::optional<LoadedFirefoxProfiles>& loaded) {
  using Kind = FirefoxProfileLookup::Kind;
  if (!loaded) return {Kind::listUnavailable, {}};
  if (reference.empty()) return {Kind::notListed, {}};
  for (const auto& p : loaded->profiles)
    if (p.name == reference) return {Kind::found, p.name};
  for (const auto& p : loaded->profiles)
    if (lastPathComponent(p.path) == reference) return {Kind::found, p.name};
  return {Kind::notListed, {}};
}

// Gives the pid of the one Firefox process that holds the referenced profile, and nullopt when
// none or more than one fits.
std::optional<std::int32_t> BrowserProfileDetector::runningFirefoxProfilesByPID(std::string_view reference) const {
  auto firefoxes = processes_.firefoxMainProcesses();
  if (firefoxes.empty()) return std::nullopt;
  auto loaded = loadFirefoxProfiles();
  auto lookup = findFirefoxProfile(reference, loaded);
  if (lookup.kind != FirefoxProfileLookup::Kind::found) {
    // When the profile is not known, a lone Firefox is the only candidate and is taken unchecked;
    // with several there is nothing to choose by.
    if (firefoxes.size() == 1) return firefoxes.front();
    return std::nullopt;
  }

  std::map<std::int32_t, std::string> running;
  for (auto pid : firefoxes) {
    // loaded has a value here, because findFirefoxProfile answers found only when it was given a
    // list.
    auto name = firefoxProfilePathForPID(pid, *loaded);
    if (!name) {
      log::line("🦊 [FIREFOX/PID] profile lookup unavailable; retrying once");
      name = firefoxProfilePathForPID(pid, *loaded);
    }
    // A process whose profile stays unknown after the second try is left out and cannot count as a
    // holder.
    if (name) running.emplace(pid, *name);
  }
  std::optional<std::int32_t> holder;
  int holders = 0;
  for (const auto& [pid, name] : running) {
    if (name != lookup.name) continue;
    holder = pid;
    ++holders;
  }
  // Two holders of the same name leave no way to choose between them. Exactly one also means that
  // holder is set, which the dereference below needs.
  if (holders != 1) return std::nullopt;
  // The process may have ended while the open files were being read, so it is checked once more
  // before its pid is handed out.
  if (!processes_.isRunning(*holder)) return std::nullopt;
  return holder;
}

// Answers with the profile's name, not its path. Firefox holds the .parentlock file of its profile
// open while it runs, so the listed profile whose lock is among the open files of pid is the one
// in use. nullopt means that no open files were reported or that no lock matched.
std::optional<std::string> BrowserProfileDetector::firefoxProfilePathForPID(std::int32_t pid,
                                                                            const LoadedFirefoxProfiles& loaded) const {
  auto open = processes_.openFilePaths(pid);
  if (open.empty()) return std::nullopt;
  // The kernel reports resolved paths; a profile folder listed through a symlink must still match.
  std::set<fs::path> locks;
  for (const auto& path : open)
    if (path.ends_with("/.parentlock")) locks.insert(canonicalOrLiteral(path));
  for (const auto& profile : loaded.profiles)
    if (locks.contains(canonicalOrLiteral(loaded.folderOf(profile) / ".parentlock"))) return profile.name;
  return std::nullopt;
}

// ---- Safari ----

std::vector<DetectedProfile> BrowserProfileDetector::safariProfiles(const fs::path& dataFolder) const {
  // Manual profiles win, then the window groups, and last a single built-in entry, so the returned
  // list is never empty. A manual list that is stored but empty does not end the search.
  auto manual = manualSafariProfiles();
  auto list = manual ? *manual : logSafariProfileKeys();
  if (!list.empty()) return list;
  auto groups = loadSafariWindowGroups();
  if (!groups.empty()) {
    std::vector<DetectedProfile> out;
    for (const auto& g : groups)
      out.push_back({.id = g.id, .name = g.name, .path = dataFolder.string(), .isDefault = g.id == "default"});
    return out;
  }
  return {{.id = "default", .name = "Personal (Default)", .path = dataFolder.string(), .isDefault = true}};
}

// Stored data that does not decode is treated like no data, so a damaged setting leads on to the
// window groups and not to an error.
std::optional<std::vector<DetectedProfile>> BrowserProfileDetector::manualSafariProfiles() const {
  auto data = settings_.data(manualSafariProfilesKey);
  if (!data) return std::nullopt;
  std::vector<DetectedProfile> profiles;
  try {
    profiles = json::decodeText<std::vector<DetectedProfile>>(*data);
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
  log::line("Using manually configured Safari profiles: " + std::to_string(profiles.size()));
  return profiles;
}

// Always empty, which sends safariProfiles on to the window groups.
std::vector<DetectedProfile> BrowserProfileDetector::logSafariProfileKeys() const { return {}; }

// Missing and undecodable data both give an empty list without a log line, and safariProfiles then
// falls back to its single default entry.
std::vector<BrowserProfileDetector::SafariWindowGroup> BrowserProfileDetector::loadSafariWindowGroups() const {
  auto data = settings_.data(safariWindowGroupsKey);
  if (!data) return {};
  try {
    return json::decodeText<std::vector<SafariWindowGroup>>(*data);
  } catch (const json::DecodingError&) {
    return {};
  }
}

}  // namespace lw
