#pragma once
// Whether a workspace's icon text is drawn as an emoji (text) or as a symbol of the catalogue.
// The sidebar, the editor header, the tray menu and the icon picker all decide with this rule.

#include <string_view>

namespace lw {

// Exactly one user-perceived character (grapheme cluster) that starts with a scalar carrying the
// Emoji property (digits, "#" and "*" do too), with whatever modifiers, variation selectors or
// joined emoji follow it; a flag counts when it is a pair of regional indicators. Anything else is
// a symbol name.
bool isSingleEmoji(std::string_view iconText);

}  // namespace lw
