#pragma once
// The application's symbol set: a symbol name (as workspaces and quick links store it) to the
// desktop theme's icon and a drawing of our own bundled with the application for when the theme
// has none. A name outside the catalogue draws nothing.

#include <span>
#include <string_view>

namespace lw {

struct SymbolEntry {
  std::string_view name;       // "folder", "plus.circle", …
  std::string_view themeIcon;  // freedesktop icon name
  std::string_view resource;   // bundled SVG
};

std::span<const SymbolEntry> symbolCatalogue();
const SymbolEntry* findSymbol(std::string_view name);

}  // namespace lw
