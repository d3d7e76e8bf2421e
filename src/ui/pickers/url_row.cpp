/*
 * Shows one URL of a list as a row and lets it be dragged onto another row of the same list.
 * URLRow builds either the inline editor or the URL with its buttons, and passes edits and clicks
 * to the callbacks in its Args. DraggableURLRow wraps it and handles the mouse: a left press that
 * travels far enough starts a drag whose data names the list and the source row. The row under the
 * drop checks that data and queues the move; the owner then rebuilds the rows.
 */
#include "ui/pickers/url_row.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/middle_elided_label.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/chip_button.h"
#include "ui/pickers/draggable_url_row_model.h"

namespace lw::EditorPickerViews {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QFont sized(QFont font, qreal points) {
  font.setPointSizeF(points);
  return font;
}

// The icon is drawn here once, at the parent's pixel ratio, so its colour stays as given for the
// button's lifetime.
QToolButton* glyphButton(const char* name, const char* symbol, const QColor& color, const QString& help,
                         QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setIcon(QIcon(tintedSymbol(symbol, 16, color, parent->devicePixelRatioF())));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(help);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// The small filled circle in front of the URL.
class AccentDot final : public QWidget {
 public:
  explicit AccentDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Looked up at each paint, so the dot follows a palette change.
    painter.setBrush(accentColor(palette(), 0.3));
    painter.drawEllipse(rect());
  }
};

}  // namespace

URLRow::URLRow(Args args, QWidget* parent) : QWidget(parent), args_(std::move(args)) {
  setObjectName("urlRow");
  setAttribute(Qt::WA_Hover, true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 6, 10, 6);
  row->setSpacing(8);

  handle_ = new QLabel(this);
  handle_->setObjectName("dragHandle");
  handle_->setPixmap(tintedSymbol("line.3.horizontal", 14, secondaryColor(palette()), devicePixelRatioF()));
  handle_->setFixedWidth(16);
  handle_->setAlignment(Qt::AlignCenter);
  handleOpacity_ = new QGraphicsOpacityEffect(handle_);
  handle_->setGraphicsEffect(handleOpacity_);
  row->addWidget(handle_);
  row->addWidget(new AccentDot(this));

  // The mode is fixed when the row is built. The widgets of the other branch stay null, and so do
  // their accessors, so switching to or from editing takes a new row.
  if (args_.isEditing) {
    field_ = new QLineEdit(this);
    field_->setObjectName("urlEditField");
    field_->setPlaceholderText(tr("URL"));
    field_->setFont(sized(field_->font(), 14));
    field_->setText(qtext(args_.editingText()));
    // textEdited fires for the user's typing but not for setText, so filling the field here or in
    // refresh() is not written back to the binding.
    connect(field_, &QLineEdit::textEdited, this,
            [this](const QString& text) { args_.editingText.set(text.toStdString()); });
    connect(field_, &QLineEdit::returnPressed, this, [this] {
      if (args_.onSave) args_.onSave();
    });
    row->addWidget(field_, 1);
    save_ = new QPushButton(tr("Save"), this);
    save_->setObjectName("saveURLButton");
    save_->setFont(sized(save_->font(), 11));
    connect(save_, &QPushButton::clicked, this, [this] {
      if (args_.onSave) args_.onSave();
    });
    row->addWidget(save_);
  } else {
    text_ = new MiddleElidedLabel(qtext(args_.url), this);
    text_->setObjectName("urlText");
    text_->setFont(sized(text_->font(), 14));
    text_->setMinimumWidth(0);
    // The stretch of 1 gives the URL all spare width and keeps the buttons at the right edge.
    row->addWidget(text_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    open_ = glyphButton("openURLButton", "arrow.up.forward.square", accentColor(palette()), tr("Open URL"), this);
    connect(open_, &QToolButton::clicked, this, [this] {
      if (args_.onOpen) args_.onOpen();
    });
    buttons->addWidget(open_);
    edit_ = glyphButton("editURLButton", "pencil", secondaryColor(palette()), tr("Edit URL"), this);
    connect(edit_, &QToolButton::clicked, this, [this] {
      if (args_.onEdit) args_.onEdit();
    });
    buttons->addWidget(edit_);
    delete_ = new ConfirmingDeleteButton(
        tr("Delete URL?"),
        tr("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(qtext(args_.url)),
        [this] {
          if (args_.onDelete) args_.onDelete();
        },
        this);
    delete_->setObjectName("deleteURLButton");
    delete_->setIcon(QIcon(tintedSymbol("trash", 16, Qt::red, devicePixelRatioF())));
    delete_->setIconSize(QSize(16, 16));
    delete_->setFlat(true);
    delete_->setToolTip(tr("Delete URL"));
    delete_->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(delete_);
    row->addLayout(buttons);
  }
  // Sets the resting look. It has to come after the opacity effect is created, which applyHover
  // uses without a check.
  applyHover(0);
}

void URLRow::refresh() {
  if (!field_ || field_->hasFocus()) return;
  const QString text = qtext(args_.editingText());
  // setText moves the cursor to the end and clears the undo history, so an unchanged text is left
  // alone.
  if (field_->text() != text) field_->setText(text);
}

void URLRow::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void URLRow::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

// Starts a fade from wherever the last one got to. If the pointer leaves at progress 0.4, the new
// fade runs from 0.4 to 0 and nothing jumps. The old fade is stopped first, or both would drive
// applyHover. Animations delete themselves when stopped, and the QPointer turns null with them.
void URLRow::setHovered(bool hovered) {
  if (hovered == hovered_) return;
  hovered_ = hovered;
  if (fade_) fade_->stop();
  auto* fade = new QVariantAnimation(this);
  fade->setDuration(150);
  fade->setEasingCurve(QEasingCurve::InOutQuad);
  fade->setStartValue(hoverProgress_);
  fade->setEndValue(hovered ? 1.0 : 0.0);
  connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { applyHover(value.toReal()); });
  fade_ = fade;
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void URLRow::applyHover(qreal progress) {
  hoverProgress_ = progress;
  // The handle goes from 0.6 at rest to 1.0 when hovered; half way it is at 0.8.
  handleOpacity_->setOpacity(0.6 + 0.4 * progress);
  update();
}

void URLRow::paintEvent(QPaintEvent*) {
  if (hoverProgress_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor gray(Qt::gray);
  // The grey reaches 5 percent opacity at full hover, and 2.5 percent half way.
  gray.setAlphaF(0.05 * hoverProgress_);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 6, 6);
  painter.fillPath(shape, gray);
}

DraggableURLRow::DraggableURLRow(DraggableURLRowArgs args, QWidget* parent)
    : BoundView(parent), args_(std::move(args)) {
  setObjectName("draggableURLRow");
  // The inner row does not accept drops itself, so Qt hands a drag over it to this widget.
  setAcceptDrops(true);
  auto* column = new QHBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // The values are copied because args_ is still needed for the payload and the move. They are
  // matched by position: the four callbacks share one type, so a swapped pair would still compile.
  row_ = new URLRow(
      {args_.url, args_.isEditing, args_.editingText, args_.onEdit, args_.onSave, args_.onDelete, args_.onOpen}, this);
  column->addWidget(row_);
}

void DraggableURLRow::refresh() { row_->refresh(); }

// Process id, colon, parent address in hex: process 4242 with its parent at 0x55d0 gives
// "4242:55d0". It never contains a newline, which makeMimeData() uses as the separator.
QByteArray DraggableURLRow::listKey() const {
  return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
         QByteArray::number(reinterpret_cast<quintptr>(parentWidget()), 16);
}

QMimeData* DraggableURLRow::makeMimeData() const {
  const QString payload = QString::fromStdString(lw::DraggableURLRow::dragPayload(args_));
  auto* data = new QMimeData;
  data->setText(payload);
  data->setData(kMimeType, listKey() + '\n' + payload.toUtf8());
  return data;
}

// Splits at the first newline, so the payload may hold further ones. Null data, a foreign type, a
// missing separator or another list's key all give no index; what remains is left to the model to
// parse.
std::optional<int> DraggableURLRow::sourceIndex(const QMimeData* data) const {
  if (!data || !data->hasFormat(kMimeType)) return std::nullopt;
  const QByteArray raw = data->data(kMimeType);
  const auto newline = raw.indexOf('\n');
  if (newline < 0 || raw.left(newline) != listKey()) return std::nullopt;
  return lw::DraggableURLRow::sourceIndex(args_, raw.mid(newline + 1).toStdString());
}

void DraggableURLRow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    pressPosition_ = event->position().toPoint();
  }
  BoundView::mousePressEvent(event);
}

void DraggableURLRow::mouseMoveEvent(QMouseEvent* event) {
  // Releases are not tracked, so the button state is tested as well as pressed_. The distance adds
  // both axes: 6 right and 5 down count as 11, enough for Qt's default threshold of 10.
  if (!pressed_ || !(event->buttons() & Qt::LeftButton) ||
      (event->position().toPoint() - pressPosition_).manhattanLength() < QApplication::startDragDistance()) {
    BoundView::mouseMoveEvent(event);
    return;
  }
  // Cleared before exec(), which runs its own event loop until the drag ends; another drag then
  // needs a new press.
  pressed_ = false;
  // A finished move rebuilds the owner's rows, this one too, possibly while the drag is still
  // unwinding: the drag belongs to the window, which outlives it.
  auto* drag = new QDrag(window());
  drag->setMimeData(makeMimeData());
  // The result is not used, since the receiving row does the move. Nothing may touch this row's
  // members after this call, as the row may be gone.
  drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

// The source row accepts its own drag too and lights up; dropEvent() then leaves the list as it
// is.
void DraggableURLRow::dragEnterEvent(QDragEnterEvent* event) {
  if (!sourceIndex(event->mimeData())) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  setDragTarget(true);
}

void DraggableURLRow::dragMoveEvent(QDragMoveEvent* event) {
  if (sourceIndex(event->mimeData()))
    event->acceptProposedAction();
  else
    event->ignore();
}

void DraggableURLRow::dragLeaveEvent(QDragLeaveEvent* event) {
  setDragTarget(false);
  BoundView::dragLeaveEvent(event);
}

// Qt sends no leave event after a drop, so the highlight is cleared here first. The queued call
// has this row as its context, so Qt discards it if the row is deleted before it runs.
void DraggableURLRow::dropEvent(QDropEvent* event) {
  setDragTarget(false);
  const auto source = sourceIndex(event->mimeData());
  if (!source) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  if (*source == args_.index) return;
  // The owner rebuilds its rows when the list changes: not while this row is inside its own event.
  QMetaObject::invokeMethod(
      this, [this, from = *source] { lw::DraggableURLRow::moveURL(args_, from); }, Qt::QueuedConnection);
}

void DraggableURLRow::setDragTarget(bool target) {
  if (target == isDragTarget_) return;
  isDragTarget_ = target;
  update();
}

void DraggableURLRow::paintEvent(QPaintEvent*) {
  if (!isDragTarget_) return;
  QPainter(this).fillRect(rect(), accentColor(palette(), 0.1));
}

}  // namespace lw::EditorPickerViews
