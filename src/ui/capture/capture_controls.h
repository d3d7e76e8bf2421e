#pragma once
// The capture window's building blocks: the destination switch, the pop-up of saved workspaces,
// the button rows and the notice lines. They keep no state of their own: the window sets what
// they show and hears every change through their callbacks.

#include <QComboBox>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "capture/capture_setup_controller.h"

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QPushButton;

namespace lw {

struct BrowserProfile;

// Two checkable segments, "New Workspace" and "Replace Existing", exactly one checked.
class CaptureModeSegmentedControl final : public QWidget {
  Q_OBJECT
 public:
  explicit CaptureModeSegmentedControl(QWidget* parent = nullptr);
  void refresh(CaptureDestinationMode selection, bool isEnabled);
  // A segment the user picked.
  std::function<void(CaptureDestinationMode)> selectionChanged;
  QPushButton* segment(CaptureDestinationMode mode) const;

 private:
  QButtonGroup* group_;
};

// The saved workspaces by name, in the store's order; the selection follows the workspace id.
class CaptureWorkspacePopUpButton final : public QComboBox {
  Q_OBJECT
 public:
  explicit CaptureWorkspacePopUpButton(QWidget* parent = nullptr);
  void refresh(const std::optional<Uuid>& selection, const std::vector<BrowserProfile>& profiles, bool isEnabled);
  // The id of the workspace the user chose; none when nothing is chosen.
  std::function<void(std::optional<Uuid>)> selectionChanged;
  int rebuildCount() const { return rebuilds_; }

 private:
  std::vector<Uuid> shown_;  // the ids of the items now in the menu, index for index
  int rebuilds_ = 0;
  bool updating_ = false;
};

// One line of notice text after a coloured symbol; wraps rather than truncates.
class NoticeLabel final : public QWidget {
  Q_OBJECT
 public:
  NoticeLabel(const QString& text, std::string_view symbol, const QColor& tint, QWidget* parent = nullptr);
  QString text() const;
  QLabel* textLabel() const { return text_; }

 private:
  QLabel* text_;
};

// A row of buttons 10 apart, vertically centred.
QHBoxLayout* makeCaptureButtonGroup(const std::vector<QWidget*>& buttons);
// `leading`, a flexible gap of at least 12, then `trailing` at the right edge.
QHBoxLayout* makeCaptureActionFooter(QLayout* leading, QLayout* trailing);
// The primary button's look: prominent in the accent colour, white text while it can act.
void applyCapturePrimaryButtonStyle(QPushButton* button, bool canAct);

}  // namespace lw
