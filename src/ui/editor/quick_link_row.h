#pragma once
// One deeplink in the editor's Deeplinks card: enabled box, run-at-launch bolt, icon, name edited
// in place with its preset badge, delete; below, the URL with its test mark and the free-text
// shortcut. A context menu opens, copies, renames, pins, switches and deletes. Behaviour lives in
// QuickLinkRowModel; the row stays as long as its link so fields keep focus while typing.

#include <QPointer>

#include "ui/editor/editor_item_views.h"
#include "ui/editor/editor_section.h"
#include "ui/editor/quick_link_row_model.h"
#include "ui/editor/workspace_item_card_style.h"

class QCheckBox;
class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QPropertyAnimation;

namespace lw {

class ConfirmingDeleteButton;

class QuickLinkRow final : public BoundView {
  Q_OBJECT

 public:
  QuickLinkRow(EditorItemViews::QuickLinkRowArgs args, QWidget* parent = nullptr);
  ~QuickLinkRow() override;

  void refresh() override;
  QuickLinkRowModel& model() { return model_; }

  // The card's context menu as it reads now; the caller owns it.
  QMenu* makeContextMenu();
  QLineEdit* urlField() const { return url_; }
  QLineEdit* nameField() const { return nameField_; }
  QLineEdit* shortcutField() const { return shortcut_; }
  ConfirmingDeleteButton* deleteButton() const { return trash_; }
  QToolButton* boltButton() const { return bolt_; }
  QToolButton* validationButton() const { return mark_; }
  // The pencil is shown (it may still be fading in).
  bool pencilShown() const { return pencilShown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setHovered(bool hovered);
  void beginEditingName();
  void endEditingName();
  void refreshIcon();

  EditorItemViews::QuickLinkRowArgs args_;
  QuickLinkRowModel model_;
  WorkspaceItemCardStyle card_{6};
  QCheckBox* enabled_;
  QToolButton* bolt_;
  QLabel* icon_;
  QWidget* nameView_;
  QLabel* name_;
  QLabel* pencil_;
  QGraphicsOpacityEffect* pencilOpacity_;
  QPointer<QPropertyAnimation> pencilFade_;
  QLineEdit* nameField_;
  QWidget* badge_;
  QLabel* badgeText_;
  ConfirmingDeleteButton* trash_;
  QLineEdit* url_;
  QToolButton* mark_;
  QLineEdit* shortcut_;
  std::string shownIconKey_;
  bool pencilShown_ = false;
};

}  // namespace lw
