/*
 * Backs the workspace list in two halves. The model turns each profile into a record of ready
 * texts and a colour; the delegate measures and paints rows from the model's roles alone, without
 * touching a profile. ids_ and rows_ run in parallel, so whatever inserts, clears or reorders one
 * must do the same to the other. setWorkspaces rebuilds or patches them, and moveRows reorders
 * them at once and then hands the move to the callback. sizeHint, wholeWidth and paint repeat the
 * same fonts and spacings, so a change in one belongs in the others.
 */
#include "ui/main/workspace_list.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "model/browser_profile.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/single_emoji.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/common/symbol_icon.h"
#include "ui/main/workspace_subtitle.h"

namespace lw {

namespace {

QString qtext(const std::string& text) { return QString::fromStdString(text); }

QFont sized(QFont font, qreal points, QFont::Weight weight) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

constexpr int kIconSide = 24;
constexpr int kSpacing = 10;  // between the icon and the texts
constexpr int kLineSpacing = 2;
constexpr int kSubtitleSpacing = 4;
const QString kDot = QStringLiteral("\u00B7");

}  // namespace

// ---------------------------------------------------------------- the model

WorkspaceListModel::Row WorkspaceListModel::rowFor(const BrowserProfile& profile) {
  Row row;
  row.name = qtext(profile.name);
  row.icon = profile.iconSymbol;
  row.color = qColor(profile.profileColor);
  row.summary = qtext(WorkspaceSubtitle::summaryText(profile));
  if (auto hotkey = WorkspaceSubtitle::hotkeyText(profile)) row.hotkey = qtext(*hotkey);
  row.accessible = row.name + ", " + qtext(WorkspaceSubtitle::accessibilityText(profile));
  return row;
}

void WorkspaceListModel::setWorkspaces(const std::vector<BrowserProfile>& profiles) {
  // Compares ids position by position. A reset makes views drop their selection and current row,
  // so it is kept for added, removed or reordered workspaces; a rename or a new colour goes
  // through the loop below.
  const bool sameRows =
      profiles.size() == ids_.size() && std::equal(profiles.begin(), profiles.end(), ids_.begin(),
                                                   [](const BrowserProfile& p, const Uuid& id) { return p.id == id; });
  if (!sameRows) {
    beginResetModel();
    ids_.clear();
    rows_.clear();
    ids_.reserve(profiles.size());
    rows_.reserve(profiles.size());
    for (const BrowserProfile& p : profiles) {
      ids_.push_back(p.id);
      rows_.push_back(rowFor(p));
    }
    endResetModel();
    return;
  }
  for (std::size_t i = 0; i < profiles.size(); ++i) {
    Row row = rowFor(profiles[i]);
    // An equal record emits nothing, so setting the same profiles again causes no repaint.
    if (row == rows_[i]) continue;
    rows_[i] = std::move(row);
    const QModelIndex changed = index(static_cast<int>(i));
    emit dataChanged(changed, changed);
  }
}

std::optional<Uuid> WorkspaceListModel::idAt(int row) const {
  // Accepts the -1 that rowOf returns for an unknown id and answers with none.
  if (row < 0 || row >= static_cast<int>(ids_.size())) return std::nullopt;
  return ids_[static_cast<std::size_t>(row)];
}

int WorkspaceListModel::rowOf(const Uuid& id) const {
  auto it = std::find(ids_.begin(), ids_.end(), id);
  return it == ids_.end() ? -1 : static_cast<int>(it - ids_.begin());
}

int WorkspaceListModel::rowCount(const QModelIndex& parent) const {
  // A flat list: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(ids_.size());
}

QVariant WorkspaceListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return row.name;
    case Qt::AccessibleTextRole:
      return row.accessible;
    case IdRole:
      return qtext(ids_[static_cast<std::size_t>(index.row())].str());
    case IconRole:
      return qtext(row.icon);
    case ColorRole:
      return row.color;
    case SummaryRole:
      return row.summary;
    case HotkeyRole:
      return row.hotkey;
    default:
      return {};
  }
}

Qt::ItemFlags WorkspaceListModel::flags(const QModelIndex& index) const {
  // Rows are dropped between rows, never onto one.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

bool WorkspaceListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                                  const QModelIndex& destinationParent, int destinationChild) {
  const int size = static_cast<int>(ids_.size());
  // Besides bad ranges this refuses moves that change nothing: for rows 2 and 3 (sourceRow 2,
  // count 2), the destinations 2, 3 and 4 all leave the order as it is. beginMoveRows does not
  // allow those either.
  if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
      sourceRow + count > size || destinationChild < 0 || destinationChild > size ||
      (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
    return false;
  // Has to come before the lists change, so that Qt can carry persistent indexes, and with them
  // the selection, over to the new positions. Its last row is inclusive, hence the - 1, and the
  // destination counts positions before the move.
  if (!beginMoveRows({}, sourceRow, sourceRow + count - 1, {}, destinationChild)) return false;
  auto move = [&](auto& list) {
    auto first = list.begin() + sourceRow, last = first + count, to = list.begin() + destinationChild;
    // Moving up rotates the block in front of the rows from the destination on; moving down
    // rotates the rows in between in front of the block. From A B C D, row 3 to destination 1
    // gives A D B C, and row 0 to destination 3 gives B C A D.
    if (destinationChild < sourceRow)
      std::rotate(to, first, last);
    else
      std::rotate(first, last, to);
  };
  move(ids_);
  move(rows_);
  endMoveRows();
  // Sent after the model has its new order. If the receiver then calls setWorkspaces with the
  // profiles in that order, the ids match and the list is not reset.
  if (moveRequest_) moveRequest_(sourceRow, sourceRow + count - 1, destinationChild);
  return true;
}

// ---------------------------------------------------------------- the painter

QPixmap WorkspaceRowDelegate::symbol(const std::string& name, int side, const QColor& color, qreal ratio) const {
  // Every input of the drawing is in the key. The colour includes its alpha, and the pixel ratio
  // keeps screens of different density from sharing a pixmap. Entries stay for the delegate's
  // lifetime.
  const QString key =
      qtext(name) + '|' + QString::number(side) + '|' + color.name(QColor::HexArgb) + '|' + QString::number(ratio);
  auto it = symbols_.find(key);
  if (it == symbols_.end()) it = symbols_.insert(key, tintedSymbol(name, side, color, ratio));
  return *it;
}

QSize WorkspaceRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  const QFontMetrics name(sized(option.font, 13, QFont::Medium));
  const QFontMetrics summary(sized(option.font, 11, QFont::Normal));
  // Width 0 keeps long names from asking for a wider list. The height is at least kRowHeight: text
  // heights of 17 and 14 make 33 with the gap, so the row stays at 48, and only taller fonts raise
  // it.
  return {0, std::max(kRowHeight, name.height() + kLineSpacing + summary.height())};
}

int WorkspaceRowDelegate::wholeWidth(const QFont& font, const QModelIndex& index) {
  // Measures the name in the medium weight it has when selected, so that selecting a row does not
  // cut it off.
  const QFontMetrics name(sized(font, 13, QFont::Medium)), summary(sized(font, 11, QFont::Normal));
  const QString hotkey = index.data(WorkspaceListModel::HotkeyRole).toString();
  int subtitle = summary.horizontalAdvance(index.data(WorkspaceListModel::SummaryRole).toString());
  if (!hotkey.isEmpty())
    subtitle += 2 * kSubtitleSpacing + summary.horizontalAdvance(kDot) +
                QFontMetrics(sized(font, 10, QFont::Medium)).horizontalAdvance(hotkey);
  const int text = std::max(name.horizontalAdvance(index.data(Qt::DisplayRole).toString()), subtitle);
  // The fixed part is 2 * 12 + 24 + 10 = 58 pixels; the wider of the two text lines is added to
  // it.
  return 2 * kMargin + kIconSide + kSpacing + text;
}

void WorkspaceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  QStyleOptionViewItem panel = option;
  initStyleOption(&panel, index);
  // The style gets the option for the background alone; icon and texts are painted below with
  // their own fonts and places.
  panel.text.clear();
  panel.icon = QIcon();
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The selection and hover background, as the style draws it for any row.
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, painter, widget);

  const bool selected = option.state & QStyle::State_Selected;
  const QRect area = option.rect.adjusted(kMargin, 0, -kMargin, 0);
  const qreal ratio = widget ? widget->devicePixelRatioF() : qApp->devicePixelRatio();
  painter->save();

  // Emoji at 21 points, symbols at 20, in a 24 × 24 frame.
  const QRect icon(area.left(), area.center().y() - kIconSide / 2 + 1, kIconSide, kIconSide);
  const std::string iconText = index.data(WorkspaceListModel::IconRole).toString().toStdString();
  const QColor color = index.data(WorkspaceListModel::ColorRole).value<QColor>();
  // Text that is neither a single emoji nor a known symbol draws no icon, but its frame stays
  // reserved, so the names still line up.
  if (isSingleEmoji(iconText)) {
    QFont font = option.font;
    font.setPointSizeF(21);
    painter->setFont(font);
    painter->setPen(color);
    painter->drawText(icon, Qt::AlignCenter, qtext(iconText));
  } else if (findSymbol(iconText)) {
    const QPixmap pixmap = symbol(iconText, 20, color, ratio);
    const QRect target(QPoint(0, 0), QSize(20, 20));
    // Centres the 20-pixel symbol in the 24-pixel frame, which leaves 2 pixels on each side.
    painter->drawPixmap(target.translated(icon.center() - target.center()), pixmap);
  }

  const QFont nameFont = sized(option.font, 13, selected ? QFont::Medium : QFont::Normal);
  const QFont summaryFont = sized(option.font, 11, QFont::Normal);
  const QFont hotkeyFont = sized(option.font, 10, QFont::Medium);
  const QFontMetrics nameMetrics(nameFont), summaryMetrics(summaryFont);
  // QRect::right() is the last pixel inside, hence the + 1 here and in the next line. In a row 200
  // wide starting at 0, the icon covers 12 to 35, the text starts at 46 and gets 142 pixels,
  // ending at the right margin.
  const int textLeft = icon.right() + 1 + kSpacing;
  const int width = std::max(0, area.right() + 1 - textLeft);
  const int block = nameMetrics.height() + kLineSpacing + summaryMetrics.height();
  // Centres both lines as one block. In a 48-pixel row starting at 0, center().y() is 23, so a
  // block of 40 starts at 23 - 20 + 1 = 4 and leaves 4 pixels above and below.
  const QRect nameRect(textLeft, option.rect.center().y() - block / 2 + 1, width, nameMetrics.height());
  const QRect subtitle(textLeft, nameRect.bottom() + 1 + kLineSpacing, width, summaryMetrics.height());

  // A long name ends in "…" rather than widening the sidebar.
  painter->setFont(nameFont);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                    nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));

  // The dot and the hotkey keep their width; only the summary gives way. On the selection grey does
  // not read: the selection's own text colour does.
  const QColor secondary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
  QColor tertiary = secondary;
  tertiary.setAlphaF(0.6f);
  const QString summary = index.data(WorkspaceListModel::SummaryRole).toString();
  const QString hotkey = index.data(WorkspaceListModel::HotkeyRole).toString();
  int summaryRight = subtitle.width();
  if (!hotkey.isEmpty()) {
    const int hotkeyWidth = QFontMetrics(hotkeyFont).horizontalAdvance(hotkey);
    const int dotWidth = summaryMetrics.horizontalAdvance(kDot);
    const int tail = 2 * kSubtitleSpacing + dotWidth + hotkeyWidth;
    // The summary takes its own width or what the tail leaves, whichever is less. With 142 pixels,
    // a dot of 4 and a hotkey of 30, the tail is 42: a summary of 130 is cut to 100, while one of
    // 60 stays whole and the dot follows at 64. In a row narrower than the tail the summary gets
    // 0, not a negative width.
    summaryRight = std::max(0, std::min(summaryMetrics.horizontalAdvance(summary), subtitle.width() - tail));
    int x = subtitle.left() + summaryRight + kSubtitleSpacing;
    painter->setFont(summaryFont);
    painter->setPen(tertiary);
    painter->drawText(QRect(x, subtitle.top(), dotWidth, subtitle.height()), Qt::AlignVCenter | Qt::AlignLeft, kDot);
    x += dotWidth + kSubtitleSpacing;
    painter->setFont(hotkeyFont);
    painter->setPen(secondary);
    painter->drawText(QRect(x, subtitle.top(), hotkeyWidth, subtitle.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      hotkey);
  }
  painter->setFont(summaryFont);
  painter->setPen(secondary);
  painter->drawText(QRect(subtitle.left(), subtitle.top(), summaryRight, subtitle.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, summaryMetrics.elidedText(summary, Qt::ElideRight, summaryRight));
  painter->restore();
}

}  // namespace lw
