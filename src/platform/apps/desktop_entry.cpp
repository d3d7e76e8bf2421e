/*
 * Turns the text of a desktop file into a DesktopEntry and converts Exec arguments to and from
 * their written form. Reading has two layers: parseDesktopEntry collects the raw values of the
 * main group and resolves the string escapes, then splitExec takes the resulting exec text and
 * resolves the quoting. Writing goes the other way, quoteExecArgument adding the quotes first and
 * desktopEntryString the string escapes last. The order matters, since each layer uses the
 * backslash for itself. The functions share no state, and failures come back as an empty optional.
 */
#include "platform/apps/desktop_entry.h"

#include <map>

#include "base/files.h"
#include "platform/apps/desktop_entry_text.h"

namespace lw::apps {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The escapes of string values: \s \n \t \r \\. Any other backslash stays as written.
std::string unescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // A backslash that ends the value has nothing to escape and is kept.
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    char next = value[i + 1];
    switch (next) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        out += c;
        out += next;
    }
    // Steps over the escaped character too, so an escaped backslash followed by "n" gives a
    // backslash and an "n", not a newline.
    ++i;
  }
  return out;
}

// Locale suffixes to try, most specific first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER,
// lang. The encoding part (".UTF-8") takes no part in matching.
std::vector<std::string> localeCandidates(std::string_view locale) {
  // With no candidates the caller falls straight through to the key without a locale.
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string modifier;
  // The modifier is cut off before the encoding because it stands behind it: cutting
  // "de_DE.UTF-8@euro" at the dot first would lose "euro".
  if (auto at = locale.find('@'); at != std::string_view::npos) {
    modifier = std::string(locale.substr(at + 1));
    locale = locale.substr(0, at);
  }
  if (auto dot = locale.find('.'); dot != std::string_view::npos) locale = locale.substr(0, dot);
  std::string lang(locale), country;
  if (auto us = locale.find('_'); us != std::string_view::npos) {
    lang = std::string(locale.substr(0, us));
    country = std::string(locale.substr(us + 1));
  }
  std::vector<std::string> out;
  // "de_DE.UTF-8@euro" gives de_DE@euro, de_DE, de@euro, de; plain "de" gives just de.
  if (!country.empty() && !modifier.empty()) out.push_back(lang + "_" + country + "@" + modifier);
  if (!country.empty()) out.push_back(lang + "_" + country);
  if (!modifier.empty()) out.push_back(lang + "@" + modifier);
  out.push_back(lang);
  return out;
}

}  // namespace

std::string DesktopEntry::appId() const {
  constexpr std::string_view suffix = ".desktop";
  // The size test is strict, so an id that is nothing but ".desktop" is returned whole instead of
  // empty.
  if (id.size() > suffix.size() && id.ends_with(suffix)) return id.substr(0, id.size() - suffix.size());
  return id;
}

std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::string_view locale) {
  // Raw values of the main group, "Key" and "Key[locale]" alike; the first occurrence wins.
  std::map<std::string, std::string, std::less<>> values;
  bool inMainGroup = false;
  bool sawMainGroup = false;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = trim(text.substr(0, end));
    // The last line may lack a newline. npos + 1 wraps to 0, so without this case the same text
    // would be read again forever.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      if (line.back() != ']') continue;
      // Keys of other groups (actions, vendor groups) are not ours; a repeated main group is ignored.
      bool isMain = line == "[Desktop Entry]";
      inMainGroup = isMain && !sawMainGroup;
      sawMainGroup = sawMainGroup || isMain;
      continue;
    }
    if (!inMainGroup) continue;
    // Only the first "=" separates, so a value may contain more of them, as in Exec=env A=1 prog.
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string key(trim(line.substr(0, eq)));
    if (key.empty()) continue;
    values.emplace(std::move(key), std::string(trim(line.substr(eq + 1))));
  }
  if (!sawMainGroup) return std::nullopt;

  // The pointer leads into `values`, which is no longer changed from here on.
  auto raw = [&](std::string_view key) -> const std::string* {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->second;
  };
  auto localised = [&](std::string_view key) -> std::string {
    for (const auto& suffix : localeCandidates(locale)) {
      if (auto* v = raw(std::string(key) + "[" + suffix + "]")) return unescape(*v);
    }
    if (auto* v = raw(key)) return unescape(*v);
    return {};
  };
  auto boolean = [&](std::string_view key) {
    auto* v = raw(key);
    // Only the exact lower-case word counts; a missing key or any other spelling is false.
    return v && *v == "true";
  };

  auto* type = raw("Type");
  if (!type || *type != "Application") return std::nullopt;
  DesktopEntry entry;
  entry.name = localised("Name");
  if (entry.name.empty()) return std::nullopt;
  entry.exec = localised("Exec");
  entry.icon = localised("Icon");
  entry.tryExec = localised("TryExec");
  entry.noDisplay = boolean("NoDisplay");
  entry.hidden = boolean("Hidden");
  // A missing key leaves the default of true, and so does any value other than "false".
  if (auto* v = raw("X-GNOME-Autostart-enabled")) entry.autostartEnabled = *v != "false";
  entry.startupWMClass = localised("StartupWMClass");
  return entry;
}

std::optional<DesktopEntry> readDesktopEntry(const std::filesystem::path& path, std::string id,
                                             std::string_view locale) {
  auto text = files::readWholeFile(path);
  if (!text) return std::nullopt;
  auto entry = parseDesktopEntry(text.value(), locale);
  if (!entry) return std::nullopt;
  // The parser sees only text, so id and path are filled in here.
  entry->id = std::move(id);
  entry->path = path;
  return entry;
}

std::optional<std::vector<std::string>> splitExec(std::string_view exec) {
  std::vector<std::string> args;
  std::string current;
  bool inArg = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    char c = exec[i];
    if (c == ' ' || c == '\t' || c == '\n') {
      if (inArg) args.push_back(std::move(current));
      // A moved-from string has unspecified content, so it is cleared before the next argument is
      // gathered.
      current.clear();
      inArg = false;
      continue;
    }
    // Set before the quote is looked at, so that "" yields an empty argument instead of none.
    // Quoted and bare stretches that touch join into one argument: a"b c"d gives ab cd.
    inArg = true;
    if (c != '"') {
      current += c;
      continue;
    }
    // A quoted stretch: \" \` \$ \\ stand for the character itself.
    bool closed = false;
    for (++i; i < exec.size(); ++i) {
      char q = exec[i];
      if (q == '"') {
        closed = true;
        break;
      }
      if (q == '\\' && i + 1 < exec.size()) {
        char n = exec[i + 1];
        if (n == '"' || n == '`' || n == '$' || n == '\\') {
          current += n;
          ++i;
          continue;
        }
      }
      // Inside quotes a backslash before any other character stays as written.
      current += q;
    }
    if (!closed) return std::nullopt;
  }
  if (inArg) args.push_back(std::move(current));
  return args;
}

std::string quoteExecArgument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    // A lone "%" would be read as the start of a field code when the Exec line is expanded.
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The value is a string of the file too: its own escapes go on top.
  return desktopEntryString(quoted);
}

std::string desktopEntryString(std::string_view text) {
  std::string written;
  for (char c : text) {
    switch (c) {
      case '\\':
        written += "\\\\";
        break;
      case '\n':
        written += "\\n";
        break;
      case '\t':
        written += "\\t";
        break;
      case '\r':
        written += "\\r";
        break;
      default:
        // The cast matters where char is signed: the bytes of UTF-8 text would be negative there
        // and be dropped as control characters.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) written += c;
    }
  }
  return written;
}

}  // namespace lw::apps
