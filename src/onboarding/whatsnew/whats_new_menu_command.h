#pragma once
// Installs the Help menu's "What's New" (after a separator, the menu made when the bar has none).

class QAction;
class QMenuBar;

namespace lw {

class StringTable;
class WhatsNewManager;

// The manager outlives the menu bar.
QAction* installWhatsNewMenuCommand(QMenuBar& menuBar, WhatsNewManager& manager, const StringTable& strings);

}  // namespace lw
