/*
 * Reads, writes and hashes a workspace's applications and their options, and shortens option
 * values for display. displayValue picks the shortener by option type: folders go through
 * folderDisplayName, files keep their last path part and links go through deeplinkDisplayText. The
 * folder rules are tried in order: the home folder, then the system folders, then the bare name.
 * Links are checked and split by parseUrl before their scheme, path or query is turned into text.
 */
#include "model/application_info.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

#include "base/files.h"
#include "base/json.h"
#include "model/graphemes.h"
#include "model/hashing.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

const std::array<std::string_view, 8> developerFolderNames{"Projects", "Development", "Dev",          "Code",
                                                           "Work",     "Sites",       "Repositories", "Repos"};

AppOption AppOption::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  AppOption o;
  o.id = r.required<Uuid>("id");
  o.name = r.required<std::string>("name");
  o.type = r.required<AppOptionType>("type");
  o.value = r.required<std::string>("value");
  o.isEnabled = r.required<bool>("isEnabled");
  return o;
}

Json AppOption::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("type", type)
      .set("value", value)
      .set("isEnabled", isEnabled)
      .take();
}

void AppOption::hashInto(Hasher& h) const { h.addAll(id, name, type, value, isEnabled); }

void ApplicationInfo::ensureStartupCommandOption(bool takesTerminalCommand) {
  if (!takesTerminalCommand) return;
  // The type decides, not the name or isEnabled: a disabled or renamed terminal-command option
  // still counts, so repeated calls add at most one.
  for (const auto& option : customOptions)
    if (option.type == AppOptionType::terminalCommand) return;
  customOptions.push_back(AppOption{Uuid::random(), "Startup Command", AppOptionType::terminalCommand, "", true});
}

ApplicationInfo ApplicationInfo::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  ApplicationInfo a;
  a.id = r.required<Uuid>("id");
  a.name = r.required<std::string>("name");
  a.path = r.required<std::string>("path");
  a.isEnabled = r.required<bool>("isEnabled");
  a.customOptions = r.required<std::vector<AppOption>>("customOptions");
  a.windowArrangement = r.required<WindowArrangement>("windowArrangement");
  a.preferredMonitor = r.required<std::string>("preferredMonitor");
  // Only the keys from here on may be absent; the two flags then read as false, as if the user had
  // assigned neither.
  a.preferredDesktop = r.optional<std::int64_t>("preferredDesktop");
  a.savedWindowPosition = r.optional<Point>("savedWindowPosition");
  a.savedWindowSize = r.optional<Size>("savedWindowSize");
  a.savedWindowFrames = r.optional<std::vector<Rect>>("savedWindowFrames");
  a.desktopWasUserAssigned = r.optionalOr("desktopWasUserAssigned", false);
  a.monitorWasUserAssigned = r.optionalOr("monitorWasUserAssigned", false);
  return a;
}

Json ApplicationInfo::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("path", path)
      .set("isEnabled", isEnabled)
      .set("customOptions", customOptions)
      .set("windowArrangement", windowArrangement)
      .set("preferredMonitor", preferredMonitor)
      .setOptional("preferredDesktop", preferredDesktop)
      .setOptional("savedWindowPosition", savedWindowPosition)
      .setOptional("savedWindowSize", savedWindowSize)
      .setOptional("savedWindowFrames", savedWindowFrames)
      .set("desktopWasUserAssigned", desktopWasUserAssigned)
      .set("monitorWasUserAssigned", monitorWasUserAssigned)
      .take();
}

// Covers every field the defaulted == compares. That operator picks up a new field by itself; this
// list, fromJson and toJson have to be extended by hand.
void ApplicationInfo::hashInto(Hasher& h) const {
  h.addAll(id, name, path, isEnabled, customOptions, windowArrangement, preferredMonitor, preferredDesktop,
           savedWindowPosition, savedWindowSize, savedWindowFrames, desktopWasUserAssigned, monitorWasUserAssigned);
}

// ---- display texts ----

namespace {

// A path as a file URL reports it: without trailing slashes (the root stays "/").
std::string_view standardPath(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string_view lastPathPart(std::string_view path) {
  path = standardPath(path);
  if (path == "/") return path;
  auto slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool isDeveloperFolder(std::string_view name) {
  for (auto d : developerFolderNames)
    if (d == name) return true;
  return false;
}

std::string withoutAll(std::string text, std::string_view what) {
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos)) text.erase(pos, what.size());
  return text;
}

// "Desktop" -> "Desktop"; "Desktop/x/Desktop/y" -> "Desktop/" + rel without any "Desktop/".
std::string underStandardFolder(std::string_view folder, std::string_view rel) {
  if (rel == folder) return std::string(folder);
  std::string withSlash = std::string(folder) + "/";
  // The folder's own prefix is stripped with the others, so it is put back once:
  // "Desktop/x/Desktop/y" is reduced to "x/y" and shown as "Desktop/x/y".
  return withSlash + withoutAll(std::string(rel), withSlash);
}

// Keeps the top folder and the last part and drops what lies between: "/usr/share/fonts" becomes
// "usr/fonts". The prefix ends in a slash so that "/usrlocal" does not match "/usr".
std::optional<std::string> underTopFolder(std::string_view path, std::string_view top, std::string_view last) {
  if (path == top) return std::string(top.substr(1));
  std::string prefix = std::string(top) + "/";
  if (path.starts_with(prefix)) return std::string(top.substr(1)) + "/" + std::string(last);
  return std::nullopt;
}

}  // namespace

std::string folderDisplayName(std::string_view rawPath, std::string_view home) {
  std::string_view path = standardPath(rawPath);
  std::string_view last = lastPathPart(path);
  home = standardPath(home);
  // An empty home, or "/", would match every absolute path, so either one turns the home rules
  // off.
  if (!home.empty() && home != "/" && path.starts_with(home)) {
    std::string_view rest = path.substr(home.size());
    if (rest.empty()) return "Home (~)";
    if (rest.front() == '/') {
      std::string_view rel = rest.substr(1);
      std::string_view first = rel.substr(0, rel.find('/'));
      for (std::string_view standard : {"Desktop", "Documents", "Downloads"})
        if (first == standard) return underStandardFolder(standard, rel);
      // With the home "/home/me", "/home/me/Projects/site/src" shows as "Projects/site/src", while
      // "/home/me/Music/Live" keeps the "~/" mark.
      if (isDeveloperFolder(first)) return std::string(rel);
      return "~/" + std::string(rel);
    }
    // Another user's folder whose name begins with this user's: treated as outside the home.
  }
  for (std::string_view top : {"/Applications", "/System", "/usr"})
    if (auto shown = underTopFolder(path, top, last)) return *shown;

  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start <= path.size();) {
    auto slash = path.find('/', start);
    auto part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  // Without this check, parts.size() - 2 would wrap round for a path such as "/srv".
  if (parts.size() < 2) return std::string(last);
  // Only the direct parent counts: "/srv/Code/site" gives "Code/site", but "/srv/Code/site/src"
  // gives "src".
  if (isDeveloperFolder(parts[parts.size() - 2])) return std::string(parts[parts.size() - 2]) + "/" + std::string(last);
  return std::string(last);
}

std::string folderDisplayName(std::string_view path) {
  return folderDisplayName(path, files::homeDirectory().string());
}

std::string displayValue(std::string_view value, AppOptionType type) {
  if (value.empty()) return {};
  switch (type) {
    case AppOptionType::folder:
      return folderDisplayName(value);
    case AppOptionType::file:
      return std::string(lastPathPart(value));
    case AppOptionType::deeplink:
      return deeplinkDisplayText(value);
    default:
      return std::string(value);
  }
}

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The characters a URI reference may hold (unreserved, reserved, and "%" before two hex digits).
bool isUriText(std::string_view text) {
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (isAlpha(c) || isDigit(c) || allowed.find(c) != std::string_view::npos) continue;
    // "%" is not in `allowed`, so it passes only here: "a%20b" is accepted, "100%" is refused.
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return true;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Works byte by byte, so a multi-byte character is rebuilt from its escapes: "%C3" is 12 * 16 + 3
// = 195, the first of the two bytes of "é" in "%C3%A9". A "+" stays a plus, and an incomplete
// escape is copied as it stands.
std::string percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct ParsedUrl {
  std::string scheme;  // empty when the reference has none
  std::string path;
  std::optional<std::string> query;
};

// RFC 3986 split of a URI reference; nothing when the text is not one.
std::optional<ParsedUrl> parseUrl(std::string_view text) {
  if (!isUriText(text)) return std::nullopt;
  ParsedUrl url;
  std::string_view rest = text;
  // A scheme has to start with a letter and hold only scheme characters up to the first colon. In
  // "a/b:c" the slash rules it out, so the whole text is read as a path.
  if (auto colon = rest.find(':'); colon != std::string_view::npos && colon > 0 && isAlpha(rest[0])) {
    std::string_view scheme = rest.substr(0, colon);
    bool valid = true;
    for (char c : scheme) valid = valid && (isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.');
    if (valid) {
      url.scheme = std::string(scheme);
      rest.remove_prefix(colon + 1);
    }
  }
  // The fragment is cut before the query is looked for, since a fragment may hold a "?":
  // "app:a#b?c" has the path "a" and no query.
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  if (auto question = rest.find('?'); question != std::string_view::npos) {
    url.query = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    auto slash = rest.find('/', 2);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
  }
  // Decoded last, so an escaped "/" or "?" cannot act as a separator. The query stays encoded.
  url.path = percentDecoded(rest);
  return url;
}

// Each word's first letter upper case, the rest lower case: "x-callback-url" reads "X-Callback-Url".
std::string capitalised(std::string_view text) {
  auto s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // The root locale keeps the result independent of the user's language, whose case rules may
  // differ, as Turkish does for "i".
  s.toTitle(nullptr, icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

// ": " and the text, cut to 25 characters and "..." when it has 31 or more.
std::string shortPart(std::string_view part) {
  Graphemes g(part);
  // The gap between the two limits means that a cut shortens the text: 31 characters become 25 + 3
  // = 28.
  if (g.count() < 31) return ": " + std::string(part);
  return ": " + g.prefix(25) + "...";
}

}  // namespace

std::string deeplinkDisplayText(std::string_view text) {
  auto url = parseUrl(text);
  // Text that is no URI, such as one holding a space, is shown in full whatever its length.
  if (!url) return std::string(text);
  if (url->scheme.empty()) {
    Graphemes g(text);
    if (g.count() < 41) return std::string(text);
    return g.prefix(20) + "..." + g.suffix(15);
  }
  std::string out = capitalised(url->scheme);
  std::string_view p = url->path;
  if (p.empty() || p == "/") {
    if (!url->query || url->query->empty()) return out + " deeplink";
    return out + shortPart(*url->query);
  }
  if (p.front() == '/') p.remove_prefix(1);
  return out + shortPart(p);
}

}  // namespace lw
