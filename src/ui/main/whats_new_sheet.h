#pragma once
// How the main window gets its What's New sheet: a dialog for the entry, over `parent`, that
// closes itself when the manager stops presenting it.

#include <functional>

class QDialog;
class QWidget;

namespace lw {

struct WhatsNewVersion;

using WhatsNewSheetFactory = std::function<QDialog*(const WhatsNewVersion& entry, QWidget* parent)>;

}  // namespace lw
