/*
 * Shows one folder of a workspace as a rounded row and writes the user's changes back through a
 * binding. The row keeps no copy of the folder: a click handler reads the current item, changes
 * one flag, stores the whole item and calls refresh(), which brings the widgets in line with the
 * binding again. Deleting takes another path, through a confirmation to the owner's callback, and
 * leaves the binding alone.
 */
#include "ui/pickers/folder_item_row.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/common/confirming_delete_button.h"
#include "ui/common/middle_elided_label.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/chip_button.h"

namespace lw::EditorPickerViews {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QFont sized(QFont font, qreal points, QFont::Weight weight = QFont::Normal) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

// An equal colour returns early, so a refresh that alters nothing sets no palette and causes no
// needless repaint.
void setColor(QWidget* widget, const QColor& color) {
  QPalette palette = widget->palette();
  if (palette.color(QPalette::WindowText) == color) return;
  palette.setColor(QPalette::WindowText, color);
  widget->setPalette(palette);
}

}  // namespace

FolderItemRow::FolderItemRow(Binding<FolderItem> folderItem, std::function<void()> onRemove, QWidget* parent)
    : BoundView(parent), folderItem_(std::move(folderItem)), onRemove_(std::move(onRemove)) {
  setObjectName("folderItemRow");
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 8, 12, 8);
  row->setSpacing(12);

  enabled_ = new QCheckBox(this);
  enabled_->setObjectName("folderEnabled");
  enabled_->setAccessibleName(tr("Enabled"));
  // The item is read at the moment of the click, so the other fields are stored back with their
  // current values. If the binding already holds the new state, nothing is written.
  connect(enabled_, &QCheckBox::toggled, this, [this](bool on) {
    FolderItem item = folderItem_();
    if (item.isEnabled == on) return;
    item.isEnabled = on;
    folderItem_.set(item);
    refresh();
  });
  row->addWidget(enabled_);

  auto* icon = new QLabel(this);
  icon->setPixmap(tintedSymbol("folder.fill", 16, accentColor(palette()), devicePixelRatioF()));
  icon->setFixedWidth(20);
  icon->setAlignment(Qt::AlignCenter);
  row->addWidget(icon);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  name_ = new QLabel(this);
  name_->setObjectName("folderName");
  name_->setTextFormat(Qt::PlainText);
  name_->setFont(sized(font(), 13, QFont::Medium));
  // The label's width hint is ignored, so a long name cannot widen the row; the label takes what
  // the layout leaves it.
  name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  texts->addWidget(name_);
  path_ = new MiddleElidedLabel({}, this);
  path_->setObjectName("folderPath");
  path_->setFont(sized(font(), 13));
  setColor(path_, secondaryColor(palette(), 0.8));
  texts->addWidget(path_);
  row->addLayout(texts, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  openAtLaunch_ = new QToolButton(this);
  openAtLaunch_->setObjectName("openAtLaunchButton");
  openAtLaunch_->setAutoRaise(true);
  openAtLaunch_->setIconSize(QSize(16, 16));
  openAtLaunch_->setCursor(Qt::PointingHandCursor);
  // Only says whether the launch opens the folder; it never opens it now.
  connect(openAtLaunch_, &QToolButton::clicked, this, [this] {
    FolderItem item = folderItem_();
    item.openInFileManager = !item.openInFileManager;
    folderItem_.set(item);
    refresh();
  });
  buttons->addWidget(openAtLaunch_);
  delete_ = new ConfirmingDeleteButton(
      tr("Delete Folder?"), QString(),
      [this] {
        if (onRemove_) onRemove_();
      },
      this);
  delete_->setObjectName("deleteFolderButton");
  delete_->setIcon(QIcon(tintedSymbol("trash", 17, Qt::red, devicePixelRatioF())));
  delete_->setIconSize(QSize(17, 17));
  delete_->setFlat(true);
  delete_->setToolTip(tr("Delete folder"));
  delete_->setCursor(Qt::PointingHandCursor);
  buttons->addWidget(delete_);
  row->addLayout(buttons);
  // Must stay last: refresh() uses the labels, both buttons and the check box made above.
  refresh();
}

void FolderItemRow::refresh() {
  const FolderItem item = folderItem_();
  const QString name = qtext(item.displayName());
  setTextIfChanged(name_, name);
  setColor(name_, item.isEnabled ? palette().color(QPalette::WindowText) : secondaryColor(palette()));
  path_->setFullText(qtext(item.path));
  // The box follows the binding here, so its signals are blocked: toggled must report only changes
  // that start at the box.
  if (enabled_->isChecked() != item.isEnabled) {
    const QSignalBlocker quiet(enabled_);
    enabled_->setChecked(item.isEnabled);
  }
  // The optional is empty at first, so the first refresh sets icon and tooltip even when the flag
  // is false. Later the symbol is drawn again only when the flag has changed.
  if (shownOpenAtLaunch_ != item.openInFileManager) {
    shownOpenAtLaunch_ = item.openInFileManager;
    const bool on = item.openInFileManager;
    openAtLaunch_->setIcon(
        QIcon(tintedSymbol(on ? "arrow.up.forward.square.fill" : "arrow.up.forward.square", 16,
                           on ? QColor(0, 122, 255) : secondaryColor(palette()), devicePixelRatioF())));
    openAtLaunch_->setToolTip(on ? tr("Will open in the file manager")
                                 : tr("Click to open in the file manager when the workspace launches"));
  }
  // Set on each refresh so that the question names the folder as the row shows it now.
  delete_->setMessage(
      tr("Are you sure you want to delete \"%1\" from this workspace? This action cannot be undone.").arg(name));
}

void FolderItemRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A faint tint of the text colour darkens a light theme and lightens a dark one, so no second
  // colour is needed.
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.04);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(shape, fill);
}

}  // namespace lw::EditorPickerViews
