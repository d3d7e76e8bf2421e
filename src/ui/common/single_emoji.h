#pragma once
// Whether a workspace's icon text is drawn as an emoji (text) or as a symbol of the catalogue.
// The sidebar, the editor header, the tray menu and the icon picker all decide with this rule.

#include <string_view>

namespace lw {

// Exactly one Unicode scalar that carries the Emoji property (digits, "#" and "*" do too).
// Anything else, an emoji followed by a variation selector included, is a symbol name.
bool isSingleEmoji(std::string_view iconText);

}  // namespace lw
