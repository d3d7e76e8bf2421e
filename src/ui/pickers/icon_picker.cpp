/*
 * Lets the user choose an emoji as an icon from a searchable popup grid and stores the choice
 * through a binding. The button opens the popup, which is made once and then reused; typing
 * replaces the model's list with the filtered one, and a click hides the popup and hands the emoji
 * to the picker's callback. That callback writes the binding and refreshes, which updates both the
 * preview and the tinted cell. The full emoji list is a process-wide static, so popups refer to it
 * without copying it.
 */
#include "ui/pickers/icon_picker.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_icon.h"
#include "ui/editor/chip_button.h"
#include "ui/pickers/emoji_search_index.h"

namespace lw::EditorPickerViews {

namespace {

constexpr int kColumns = 7;
constexpr int kCell = 36;
constexpr int kGap = 8;
constexpr int kPadding = 12;
// Lies above Qt::UserRole, where Qt leaves role numbers to applications, so it cannot clash with a
// built-in role.
constexpr int kSelectedRole = Qt::UserRole + 1;

// The index's symbols, listed once per process and shared by every picker.
const std::vector<std::string>& allIndexEmojis(const EmojiSearchIndex& index) {
  static const std::vector<std::string> all = index.symbols();
  return all;
}

// The emoji as a rounded 36-point cell, tinted with the accent when it is the current icon.
class EmojiCellDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Centres the cell across the item's rectangle. QRect::center() rounds down for even widths,
    // hence the + 1: a rectangle 44 wide at x 0 has its centre at 21, so the cell starts at 21 -
    // 18 + 1 = 4 and leaves 4 pixels on either side.
    const QRect cell(option.rect.center().x() - kCell / 2 + 1, option.rect.top(), kCell, kCell);
    // The view paints its cells with one painter, so font, pen and render hint are put back before
    // the next cell.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.data(kSelectedRole).toBool()) {
      QPainterPath shape;
      shape.addRoundedRect(QRectF(cell), 8, 8);
      painter->fillPath(shape, accentColor(option.palette, 0.25));
    }
    QFont font = option.font;
    font.setPointSizeF(24);
    painter->setFont(font);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(cell, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
    painter->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {kCell, kCell}; }
};

}  // namespace

// Converts only the cells Qt asks for: the list can hold a few thousand emoji.
class EmojiGridModel final : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;

  // An equal list returns early and spares the view a reset and a new layout. Otherwise the list
  // may change only between the begin and end calls, which is what lets attached views drop their
  // old indexes.
  void setEmojis(std::vector<std::string> emojis) {
    if (emojis == emojis_) return;
    beginResetModel();
    emojis_ = std::move(emojis);
    endResetModel();
  }
  void setSelected(const std::string& selected) {
    if (selected == selected_) return;
    selected_ = selected;
    // The rows of the old and the new icon are not looked up; the whole range is reported, limited
    // to the selection role. An empty list has no last row to name, so it reports nothing.
    if (!emojis_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {kSelectedRole});
  }
  const std::vector<std::string>& emojis() const { return emojis_; }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(emojis_.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const std::string& emoji = emojis_[static_cast<std::size_t>(index.row())];
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return QString::fromStdString(emoji);
      case kSelectedRole:
        // Compares the exact string, so an icon that is not in the list simply leaves each cell
        // untinted.
        return emoji == selected_;
      default:
        return {};
    }
  }

 private:
  std::vector<std::string> emojis_;
  std::string selected_;
};

// Both the index and the emoji list are kept as references, so they must outlive the popup.
IconGridPopup::IconGridPopup(const EmojiSearchIndex& index, const std::vector<std::string>& allEmojis,
                             std::function<void(const std::string&)> onChoose, QWidget* parent)
    : QFrame(parent, Qt::Popup), index_(index), allEmojis_(allEmojis) {
  setObjectName("iconGridPopup");
  setFrameShape(QFrame::StyledPanel);
  setFixedSize(300, 280);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, kPadding, 0, kPadding / 2);
  column->setSpacing(8);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(kPadding, 0, kPadding, 0);
  auto* title = new QLabel(tr("Choose Icon"), this);
  QFont headline = title->font();
  headline.setPointSizeF(13);
  headline.setWeight(QFont::DemiBold);
  title->setFont(headline);
  header->addWidget(title);
  header->addStretch(1);
  column->addLayout(header);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);

  search_ = new QLineEdit(this);
  search_->setObjectName("emojiSearchField");
  search_->setPlaceholderText(tr("Search emojis"));
  search_->setClearButtonEnabled(true);
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(kPadding, 0, kPadding, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);

  model_ = new EmojiGridModel(this);
  model_->setEmojis(allEmojis_);
  grid_ = new QListView(this);
  grid_->setObjectName("emojiGrid");
  grid_->setModel(model_);
  grid_->setItemDelegate(new EmojiCellDelegate(grid_));
  grid_->setViewMode(QListView::ListMode);
  grid_->setFlow(QListView::LeftToRight);
  grid_->setWrapping(true);
  grid_->setResizeMode(QListView::Adjust);
  grid_->setMovement(QListView::Static);
  grid_->setUniformItemSizes(true);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setFrameShape(QFrame::NoFrame);
  // Always shown, so the width left for the columns stays the same when a search shortens the
  // list.
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setMaximumHeight(200);
  // Seven columns: the cells keep their size, the gaps take what the scroll bar leaves.
  const int room = width() - 2 * kPadding - grid_->verticalScrollBar()->sizeHint().width();
  // With a scroll bar 16 pixels wide, room is 300 - 24 - 16 = 260 and 260 / 7 gives a pitch of 37,
  // one pixel of gap. The lower bound of 36 keeps cells from overlapping beside a wider bar. The
  // width() in this sum relies on setFixedSize() having run above.
  const int pitch = std::max(kCell, std::min(kCell + kGap, room / kColumns));
  grid_->setGridSize(QSize(pitch, kCell + kGap));
  grid_->setFixedWidth(pitch * kColumns + grid_->verticalScrollBar()->sizeHint().width() + 2);
  auto* gridRow = new QHBoxLayout;
  gridRow->setContentsMargins(kPadding, 0, kPadding, 0);
  gridRow->addWidget(grid_, 0, Qt::AlignHCenter);
  column->addLayout(gridRow, 1);

  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Filters the full list, not the one shown, so deleting a letter brings entries back.
    model_->setEmojis(filteredEmojis(text.toStdString(), allEmojis_, index_));
    grid_->scrollToTop();
  });
  connect(grid_, &QListView::clicked, this, [this, onChoose = std::move(onChoose)](const QModelIndex& cell) {
    if (!cell.isValid()) return;
    // Copied out before the callback runs, since a reference would point into the model's list and
    // break if that list were replaced.
    const std::string emoji = model_->emojis()[static_cast<std::size_t>(cell.row())];
    hide();
    if (onChoose) onChoose(emoji);
  });
}

void IconGridPopup::setSelectedIcon(const std::string& icon) { model_->setSelected(icon); }

const std::vector<std::string>& IconGridPopup::shownEmojis() const { return model_->emojis(); }

void IconGridPopup::showEvent(QShowEvent* event) {
  // Every opening starts with the whole grid.
  search_->clear();
  // clear() reaches the model only if the field held text, so the list is also set directly. If it
  // is already whole, setEmojis() returns without a reset.
  model_->setEmojis(allEmojis_);
  grid_->scrollToTop();
  search_->setFocus();
  QFrame::showEvent(event);
}

IconPicker::IconPicker(Binding<std::string> selectedIcon, QWidget* parent)
    : BoundView(parent), selectedIcon_(std::move(selectedIcon)) {
  setObjectName("iconPicker");
  // Built here, once per process, so the first opening does not wait for it.
  allIndexEmojis(EmojiSearchIndex::shared());
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  trigger_ = new QToolButton(this);
  trigger_->setObjectName("iconPickerButton");
  trigger_->setAutoRaise(true);
  trigger_->setToolTip(tr("Choose Icon"));
  auto* label = new QHBoxLayout(trigger_);
  label->setContentsMargins(6, 3, 6, 3);
  label->setSpacing(6);
  preview_ = new ProfileIconView(selectedIcon_(), 12, palette().color(QPalette::WindowText), trigger_);
  preview_->setObjectName("iconPreview");
  label->addWidget(preview_);
  auto* chevron = new QLabel(trigger_);
  chevron->setPixmap(tintedSymbol("chevron.down", 9, secondaryColor(palette()), devicePixelRatioF()));
  // Clicks on the chevron pass through to the button below it.
  chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->addWidget(chevron);
  // A tool button's own size hint counts its icon and text, not a layout placed inside it. Without
  // this minimum the preview and chevron could be cut off.
  trigger_->setMinimumSize(label->sizeHint());
  connect(trigger_, &QToolButton::clicked, this, &IconPicker::showIconGrid);
  row->addWidget(trigger_);
  row->addStretch(1);
}

void IconPicker::refresh() {
  const std::string icon = selectedIcon_();
  preview_->setIconSymbol(icon);
  // Before the first opening there is no popup to update; showIconGrid() passes the icon on when
  // it makes one.
  if (popup_) popup_->setSelectedIcon(icon);
}

void IconPicker::showIconGrid() {
  if (!popup_) {
    const EmojiSearchIndex& index = EmojiSearchIndex::shared();
    popup_ = new IconGridPopup(
        index, allIndexEmojis(index),
        [this](const std::string& emoji) {
          selectedIcon_.set(emoji);
          refresh();
        },
        this);
  }
  // Set on each opening, because the binding may have changed since the last one.
  popup_->setSelectedIcon(selectedIcon_());
  // A popup is a window of its own, so it needs screen coordinates: 4 pixels under the button's
  // lower left corner.
  popup_->move(trigger_->mapToGlobal(QPoint(0, trigger_->height() + 4)));
  popup_->show();
}

}  // namespace lw::EditorPickerViews
