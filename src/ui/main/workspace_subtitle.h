#pragma once
// The one-line summary of a workspace under its name, in the sidebar and the editor's header.
// Qt-free; WorkspaceSubtitleView draws it.

#include <optional>
#include <string>

namespace lw {

struct BrowserProfile;

struct WorkspaceSubtitle {
  // "2 apps · 4 links · 1 folder", else the first browser's name, else "Empty workspace".
  static std::string summaryText(const BrowserProfile& profile);
  // The trimmed hotkey while the hotkey is on; none when off or blank.
  static std::optional<std::string> hotkeyText(const BrowserProfile& profile);
  static std::string accessibilityText(const BrowserProfile& profile);
};

}  // namespace lw
