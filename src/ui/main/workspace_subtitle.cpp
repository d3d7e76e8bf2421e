/*
 * Builds the text under a workspace's name from counts of its enabled items, and the hotkey shown
 * beside it. summaryText joins the counts that are not zero and falls back to a browser name or a
 * fixed text; accessibilityText appends the hotkey to that same summary, so the spoken text
 * follows the visible one.
 */
#include "ui/main/workspace_subtitle.h"

#include <vector>

#include "base/json_fwd.h"
#include "hotkeys/hotkey_text.h"
#include "model/browser_profile.h"
#include "ui/common/text_rules.h"

namespace lw {

namespace {

constexpr std::string_view kSeparator = " \u00B7 ";

template <class Items>
std::size_t enabledCount(const Items& items) {
  std::size_t n = 0;
  for (const auto& item : items) n += item.isEnabled ? 1 : 0;
  return n;
}

void addPiece(std::vector<std::string>& pieces, std::size_t count, const char* one, const char* many) {
  // A zero count adds no piece, so the caller can take an empty list to mean there is nothing to
  // count.
  if (count == 0) return;
  pieces.push_back(std::to_string(count) + " " + (count == 1 ? one : many));
}

}  // namespace

std::string WorkspaceSubtitle::summaryText(const BrowserProfile& profile) {
  std::size_t links = enabledCount(profile.quickLinks);
  // Adds the addresses of each group that has a browser to the enabled quick links: one enabled
  // quick link and a group with three addresses read "4 links".
  for (const auto& group : profile.browsers)
    if (group.browserType != BrowserType::none) links += group.urls().size();

  std::vector<std::string> pieces;
  addPiece(pieces, enabledCount(profile.applications), "app", "apps");
  addPiece(pieces, links, "link", "links");
  addPiece(pieces, enabledCount(profile.folders), "folder", "folders");
  if (pieces.empty()) {
    // Only the first group decides here; if it has no browser, the text is "Empty workspace"
    // whatever the later groups hold.
    const BrowserType first = profile.browsers.empty() ? BrowserType::none : profile.browsers.front().browserType;
    return first == BrowserType::none ? "Empty workspace" : std::string(json::enumText(first));
  }
  std::string out = pieces.front();
  for (std::size_t i = 1; i < pieces.size(); ++i) out.append(kSeparator).append(pieces[i]);
  return out;
}

std::optional<std::string> WorkspaceSubtitle::hotkeyText(const BrowserProfile& profile) {
  if (!profile.hotkeyEnabled || !profile.hotkeyShortcut) return std::nullopt;
  std::string shortcut = text::trimmed(*profile.hotkeyShortcut, true);
  // A shortcut of nothing but blanks counts as none, so no separator is drawn for it.
  if (shortcut.empty()) return std::nullopt;
  return shortcutDisplayText(shortcut);
}

std::string WorkspaceSubtitle::accessibilityText(const BrowserProfile& profile) {
  std::string out = summaryText(profile);
  if (auto hotkey = hotkeyText(profile)) out += ", " + *hotkey;
  return out;
}

}  // namespace lw
