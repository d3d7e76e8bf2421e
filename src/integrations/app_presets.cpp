/*
 * Offers ready-made deep links for known applications. makeTable lists each application with its
 * actions, and an action pairs a URL template with the fields whose values fill it; resolvedURL
 * does the filling and encodes each value for its place in the URL. Lookups go through the shared
 * table from all(), by the main identity or by a Linux one. applicationIdentities widens a single
 * identity to all the names its preset knows.
 */
#include "integrations/app_presets.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace lw {

namespace {

// Read in both directions, by rawValue and by presetCategoryFromRaw, so each text must stay
// unique; changing one also changes which raw strings are recognised.
constexpr std::array<std::pair<PresetCategory, std::string_view>, 4> kCategories{{
    {PresetCategory::comms, "Communication"},
    {PresetCategory::dev, "Development"},
    {PresetCategory::productivity, "Productivity"},
    {PresetCategory::media, "Media"},
}};

// Compares ranges instead of using std::isalnum, whose answer depends on the locale and could let
// bytes above 127 through unencoded.
bool isAsciiAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Inside a query value only these and "/" stay: "&", "=", "+" and "?" would end or change the value.
bool keptInQuery(unsigned char c) {
  return isAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// Allows "&", "=" and "+", which have no special role in a path. "?", "#" and "%" are left out:
// the first two would end the path, and a bare "%" would read as an escape.
bool keptInPath(unsigned char c) {
  static constexpr std::string_view kKept = "!$&'()*+,-./:;=@_~";
  return isAsciiAlnum(c) || kKept.find(static_cast<char>(c)) != std::string_view::npos;
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "é" gives %C3%A9.
// Input is taken as raw text, so a value that already contains %20 comes out with %2520.
std::string percentEncoded(std::string_view value, bool inQuery) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    // Where char is signed, a byte above 127 would be negative and print as a long run of F
    // digits; the cast keeps it within two hex digits.
    auto c = static_cast<unsigned char>(ch);
    if (inQuery ? keptInQuery(c) : keptInPath(c)) {
      out.push_back(ch);
    } else {
      // Room for the percent sign, two digits and the terminating null.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

PresetField field(std::string key, std::string label, std::string placeholder, std::optional<std::string> help) {
  return PresetField{std::move(key), std::move(label), std::move(placeholder), std::move(help), true};
}

}  // namespace

std::string_view rawValue(PresetCategory category) {
  for (const auto& [value, text] : kCategories)
    if (value == category) return text;
  // Reached only by a value that has no row in kCategories; the caller gets an empty view.
  return {};
}

// Matches the full text exactly, including case: "Development" is found, "development" is not.
std::optional<PresetCategory> presetCategoryFromRaw(std::string_view raw) {
  for (const auto& [value, text] : kCategories)
    if (text == raw) return value;
  return std::nullopt;
}

// A separate list from kCategories, so a new category has to be added to both.
const std::vector<PresetCategory>& allPresetCategories() {
  static const std::vector<PresetCategory> all{PresetCategory::comms, PresetCategory::dev, PresetCategory::productivity,
                                               PresetCategory::media};
  return all;
}

std::optional<std::string> PresetAction::resolvedURL(const std::map<std::string, std::string>& values) const {
  // One pass over the template, so a value can never create or fill a placeholder.
  const std::size_t queryStart = urlTemplate.find('?');
  std::string out;
  std::size_t pos = 0;
  while (pos < urlTemplate.size()) {
    std::size_t open = urlTemplate.find('{', pos);
    if (open == std::string::npos) break;
    std::size_t close = urlTemplate.find('}', open + 1);
    // An opening brace without a closing one ends the scan; the rest of the template is then
    // copied as it stands after the loop.
    if (close == std::string::npos) break;
    out.append(urlTemplate, pos, open - pos);
    std::string key = urlTemplate.substr(open + 1, close - open - 1);
    // An unknown key keeps its placeholder, braces included, which is what the check after the
    // loop looks for.
    if (auto it = values.find(key); it != values.end())
      out += percentEncoded(it->second, queryStart != std::string::npos && open > queryStart);
    else
      out.append(urlTemplate, open, close - open + 1);
    pos = close + 1;
  }
  out.append(urlTemplate, pos);
  // Both encoders escape braces, so a pair found here comes from the template and never from a
  // value. With only team given, the Slack channel link still holds {channelId} and is refused.
  if (out.find('{') != std::string::npos && out.find('}') != std::string::npos) return std::nullopt;
  return out;
}

// The hosts go into help texts, the Notion template and the GitHub placeholder. Each name in
// braces in a template must equal the key of one of that action's fields, or filling in the fields
// can never complete the URL.
std::vector<AppPreset> AppPreset::makeTable(const PresetWebHosts& hosts) {
  // Shared by the three Slack actions, so one value stored under "team" fits each of them.
  auto team = [&] {
    return field("team", "Workspace ID", "T0123ABCDEF",
                 "Find it in your Slack URL: " + hosts.slack + "/client/TXXXXXXXX");
  };
  // Shared by the two editors; its key must match {absolutePath} in both templates.
  auto folder = [] {
    return field("absolutePath", "Folder path", "/home/you/projects/myapp",
                 "Absolute path to the folder you want to open");
  };
  std::vector<AppPreset> table;
  table.push_back({"com.tinyspeck.slackmacgap",
                   "Slack",
                   PresetCategory::comms,
                   {
                       {"open-channel",
                        "Open channel",
                        "slack://channel?team={team}&id={channelId}",
                        "Channel",
                        {team(), field("channelId", "Channel ID", "C0123ABCDEF",
                                       "Right-click a channel → Copy link; the ID starts with C")}},
                       {"open-dm",
                        "Open direct message",
                        "slack://user?team={team}&id={userId}",
                        "DM",
                        {team(), field("userId", "User ID", "U0123ABCDEF", "Click a profile → More → Copy member ID")}},
                       {"switch-workspace", "Switch workspace", "slack://open?team={team}", "Workspace", {team()}},
                   },
                   {"slack", "com.slack.Slack"}});
  // The empty last list means there is no Linux identity, so this preset is found by its main
  // identity alone.
  table.push_back({"com.linear",
                   "Linear",
                   PresetCategory::dev,
                   {{"open-url",
                     "Open URL",
                     "linear://{path}",
                     "URL",
                     {field("path", "Linear path", "team/PROJECT-123",
                            "Paste a Linear URL and copy the path after " + hosts.linear + "/")}}},
                   {}});
  table.push_back({"notion.id",
                   "Notion",
                   PresetCategory::productivity,
                   {{"open-page",
                     "Open page",
                     "notion://" + hosts.notion + "/{path}",
                     "Page",
                     {field("path", "Page path", "My-Page-abc123def456",
                            "Copy the page URL from Notion and paste the part after " + hosts.notion + "/")}}},
                   {}});
  table.push_back({"com.figma.Desktop",
                   "Figma",
                   PresetCategory::dev,
                   {{"open-file",
                     "Open file",
                     "figma://file/{fileKey}",
                     "File",
                     {field("fileKey", "File key", "aBcDeFgHiJkL",
                            "Open the file in browser; the key is the segment after " + hosts.figma + "/file/")}}},
                   {}});
  // The two {id} values sit in the path and follow path rules, while {query} follows the "?":
  // "lo-fi chill" becomes lo-fi%20chill.
  table.push_back({"com.spotify.client",
                   "Spotify",
                   PresetCategory::media,
                   {
                       {"play-playlist",
                        "Play playlist",
                        "spotify://playlist/{id}?play=true",
                        "Playlist",
                        {field("id", "Playlist ID", "37i9dQZF1DXcBWIGoYBM5M",
                               "Right-click a playlist → Share → Copy Spotify URI; use the ID at the end")}},
                       {"play-album",
                        "Play album",
                        "spotify://album/{id}?play=true",
                        "Album",
                        {field("id", "Album ID", "4aawyAB9vmqN3uQ7FjRGTy",
                               "Right-click an album → Share → Copy Spotify URI; use the ID at the end")}},
                       {"search",
                        "Search",
                        "spotify://search?q={query}",
                        "Search",
                        {field("query", "Search query", "lo-fi chill", std::nullopt)}},
                   },
                   {"spotify", "com.spotify.Client"}});
  table.push_back({"com.microsoft.VSCode",
                   "VS Code",
                   PresetCategory::dev,
                   {{"open-folder", "Open folder", "vscode://file/{absolutePath}", "Folder", {folder()}}},
                   {"code", "com.visualstudio.code"}});
  table.push_back({"com.todesktop.230313mzl4w4u92",
                   "Cursor",
                   PresetCategory::dev,
                   {{"open-folder", "Open folder", "cursor://file/{absolutePath}", "Folder", {folder()}}},
                   {"cursor"}});
  table.push_back({"md.obsidian",
                   "Obsidian",
                   PresetCategory::productivity,
                   {
                       {"open-vault",
                        "Open vault",
                        "obsidian://open?vault={vault}",
                        "Vault",
                        {field("vault", "Vault name", "My Vault",
                               "The name of your Obsidian vault (exactly as it appears in the app)")}},
                       {"open-note",
                        "Open note",
                        "obsidian://open?vault={vault}&file={file}",
                        "Note",
                        {field("vault", "Vault name", "My Vault", "The name of your Obsidian vault"),
                         field("file", "Note path", "Projects/MyNote",
                               "Path to the note within the vault (without .md extension)")}},
                   },
                   {"obsidian", "md.obsidian.Obsidian"}});
  table.push_back(
      {"com.culturedcode.ThingsMac",
       "Things 3",
       PresetCategory::productivity,
       {
           {"show-list",
            "Show list",
            "things:///show?id={listId}",
            "List",
            {field("listId", "List ID", "today",
                   "Use 'today', 'inbox', 'upcoming', 'anytime', 'someday', or a custom list ID from Things URLs")}},
           {"quick-add",
            "Quick add task",
            "things:///add?title={title}",
            "Add Task",
            {field("title", "Task title", "Follow up on PR review", std::nullopt)}},
       },
       {}});
  table.push_back({"com.github.GitHubClient",
                   "GitHub Desktop",
                   PresetCategory::dev,
                   {{"open-repo",
                     "Open repository",
                     "x-github-client://openRepo/{repoUrl}",
                     "Repo",
                     {field("repoUrl", "Repository URL", "https://" + hosts.github + "/owner/repo",
                            "The full HTTPS URL of the GitHub repository")}}},
                   {"github-desktop", "io.github.shiftey.Desktop"}});
  return table;
}

// Built on first use with the default hosts and then shared for the life of the process; other
// hosts need their own makeTable call.
const std::vector<AppPreset>& AppPreset::all() {
  static const std::vector<AppPreset> table = makeTable(PresetWebHosts{});
  return table;
}

// Compares exactly and returns a copy of the first match, so "code" and "com.visualstudio.code"
// both give the VS Code preset. Two presets must not share an identity, or the later one could not
// be reached through it.
std::optional<AppPreset> AppPreset::presetForAppIdentity(std::string_view appIdentity) {
  if (appIdentity.empty()) return std::nullopt;
  for (const auto& preset : all()) {
    if (preset.appIdentity == appIdentity) return preset;
    if (std::find(preset.linuxAppIds.begin(), preset.linuxAppIds.end(), appIdentity) != preset.linuxAppIds.end())
      return preset;
  }
  return std::nullopt;
}

// The pointer leads into this preset's own actions. On a copy from presetForAppIdentity it is
// valid only as long as that copy lives.
const PresetAction* AppPreset::action(std::string_view actionId) const {
  for (const auto& a : actions)
    if (a.id == actionId) return &a;
  return nullptr;
}

// The main identity comes first, followed by the Linux ones in table order.
std::vector<std::string> AppPreset::identities() const {
  std::vector<std::string> out{appIdentity};
  out.insert(out.end(), linuxAppIds.begin(), linuxAppIds.end());
  return out;
}

// "com.slack.Slack" gives com.tinyspeck.slackmacgap, slack and com.slack.Slack; an identity
// without a preset gives a list of just itself, so the result is never empty.
std::vector<std::string> applicationIdentities(std::string_view appIdentity) {
  if (auto preset = AppPreset::presetForAppIdentity(appIdentity)) {
    auto ids = preset->identities();
    if (std::find(ids.begin(), ids.end(), appIdentity) == ids.end()) ids.emplace_back(appIdentity);
    return ids;
  }
  return {std::string(appIdentity)};
}

}  // namespace lw
