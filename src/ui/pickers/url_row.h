#pragma once
// One URL of a browser window: a drag handle, an accent dot, and either the URL with open, edit and
// delete or the inline editor. `DraggableURLRow` adds reordering within one window's list; the
// rules of the payload and the move are Qt-free in draggable_url_row_model.h.

#include <QPointer>
#include <QWidget>

#include "ui/editor/editor_section.h"
#include "ui/pickers/editor_picker_views.h"

class QGraphicsOpacityEffect;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QToolButton;
class QVariantAnimation;

namespace lw {

class ConfirmingDeleteButton;
class MiddleElidedLabel;

// Beside the factory functions; `lw::DraggableURLRow` holds the row's Qt-free rules.
namespace EditorPickerViews {

class URLRow final : public QWidget {
  Q_OBJECT
 public:
  struct Args {
    std::string url;
    bool isEditing = false;
    Binding<std::string> editingText;
    std::function<void()> onEdit;
    std::function<void()> onSave;
    std::function<void()> onDelete;  // after the confirmation
    std::function<void()> onOpen;
  };

  URLRow(Args args, QWidget* parent = nullptr);

  // Takes the editing text from the owner unless the user is typing in it.
  void refresh();
  bool isHovered() const { return hovered_; }

  QLineEdit* editField() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QToolButton* openButton() const { return open_; }
  QToolButton* editButton() const { return edit_; }
  ConfirmingDeleteButton* deleteButton() const { return delete_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void setHovered(bool hovered);
  void applyHover(qreal progress);

  Args args_;
  bool hovered_ = false;
  qreal hoverProgress_ = 0;  // 0 at rest, 1 hovered; the fade runs between
  QPointer<QVariantAnimation> fade_;
  QLabel* handle_ = nullptr;
  QGraphicsOpacityEffect* handleOpacity_ = nullptr;
  QLineEdit* field_ = nullptr;
  QPushButton* save_ = nullptr;
  MiddleElidedLabel* text_ = nullptr;
  QToolButton* open_ = nullptr;
  QToolButton* edit_ = nullptr;
  ConfirmingDeleteButton* delete_ = nullptr;
};

class DraggableURLRow final : public BoundView {
  Q_OBJECT
 public:
  // Only our own rows put this type on a drag; plain text from elsewhere never reorders a list.
  static constexpr const char* kMimeType = "application/x-larchwise-url-row";

  DraggableURLRow(DraggableURLRowArgs args, QWidget* parent = nullptr);

  void refresh() override;
  URLRow* row() const { return row_; }
  bool isDragTarget() const { return isDragTarget_; }
  // What a drag of this row carries: the payload as plain text and under our own type.
  QMimeData* makeMimeData() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Rows of one list sit in one parent view: a drag from another card or another process that
  // happens to carry a fitting index must not move this list's URLs.
  QByteArray listKey() const;
  std::optional<int> sourceIndex(const QMimeData* data) const;
  void setDragTarget(bool target);

  DraggableURLRowArgs args_;
  URLRow* row_;
  QPoint pressPosition_;
  bool pressed_ = false;
  bool isDragTarget_ = false;
};

}  // namespace EditorPickerViews
}  // namespace lw
