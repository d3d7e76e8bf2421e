/*
 * Builds the framed cards and placeholders of the editor's sections and keeps a column of row
 * widgets in step with a list of ids. A card creates its header and leaves an empty content layout
 * for its user to fill. KeyedRows::sync numbers repeated ids through occurrences, reuses or makes
 * a row for each, retires the rest and then puts the rows in order.
 */
#include "ui/editor/editor_section.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/common/symbol_icon.h"

namespace lw {

SectionHeader::SectionHeader(const char* symbol, const QString& title, bool showsCount, QWidget* trailing,
                             QWidget* parent)
    : QWidget(parent) {
  setObjectName("sectionHeader");
  setMinimumHeight(30);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 4);
  row->setSpacing(7);
  auto* icon = new QLabel(this);
  icon->setObjectName("sectionSymbol");
  icon->setPixmap(tintedSymbol(symbol, 13, palette().color(QPalette::Highlight)));
  icon->setFixedWidth(16);
  row->addWidget(icon);
  title_ = new QLabel(title.toUpper(), this);
  title_->setObjectName("sectionTitle");
  QFont font = title_->font();
  font.setPointSizeF(14);
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.2);
  title_->setFont(font);
  // A role, not a colour: it follows a light/dark switch.
  title_->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(title_);
  if (showsCount) {
    count_ = new QLabel(this);
    count_->setObjectName("sectionCount");
    QFont small = count_->font();
    small.setPointSizeF(11);
    small.setWeight(QFont::Medium);
    count_->setFont(small);
    count_->setContentsMargins(6, 2, 6, 2);
    count_->setStyleSheet("QLabel#sectionCount { background: rgba(128,128,128,38); border-radius: 4px; }");
    count_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(count_);
  }
  row->addStretch(1);
  if (trailing) {
    // The header becomes the owner of the trailing view; the stretch before it pushes it to the
    // far edge.
    trailing->setParent(this);
    row->addWidget(trailing);
  }
}

// Painted from the palette each time, so a light/dark switch shows at once.
void SectionCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(128, 128, 128, 31), 1));
  painter.setBrush(palette().color(QPalette::Base));
  // The half-pixel inset centres the 1-wide pen on pixel middles: on a card 100 wide the outline
  // runs from 0.5 to 99.5, so it stays sharp and is not clipped.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void SectionHeader::setCount(std::size_t count) {
  // Does nothing for a header built without a badge, where count_ stays null.
  if (count_) setTextIfChanged(count_, QString::number(count));
}

SectionCard::SectionCard(const char* symbol, const QString& title, bool showsCount, QWidget* trailing, QWidget* parent)
    : QFrame(parent) {
  setObjectName("sectionCard");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(8);
  header_ = new SectionHeader(symbol, title, showsCount, trailing, this);
  column->addWidget(header_);
  content_ = new QVBoxLayout;
  content_->setContentsMargins(2, 0, 0, 0);
  content_->setSpacing(12);
  column->addLayout(content_);
}

QWidget* sectionEmptyState(const char* symbol, const QString& title, const QString& subtitle, QWidget* parent) {
  auto* pane = new QFrame(parent);
  pane->setObjectName("emptyState");
  pane->setAttribute(Qt::WA_StyledBackground, true);
  // QLabel is a QFrame too, so without the object name in the selector the labels inside would get
  // the fill and the rounded corners as well.
  pane->setStyleSheet("QFrame#emptyState { background: rgba(128,128,128,13); border-radius: 8px; }");
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(8, 24, 8, 24);
  column->setSpacing(8);
  auto* icon = new QLabel(pane);
  icon->setPixmap(tintedSymbol(symbol, 32, QColor(128, 128, 128, 77)));
  icon->setAlignment(Qt::AlignCenter);
  column->addWidget(icon);
  for (const QString& text : {title, subtitle}) {
    auto* label = new QLabel(text, pane);
    label->setObjectName(text == title ? "emptyTitle" : "emptySubtitle");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label);
  }
  return pane;
}

void setTextIfChanged(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

std::vector<int> occurrences(const std::vector<Uuid>& ids) {
  std::map<Uuid, int> seen;
  std::vector<int> out;
  out.reserve(ids.size());
  // An id not seen before starts at 0; the post-increment yields this occurrence and stores the
  // number of the next.
  for (const auto& id : ids) out.push_back(seen[id]++);
  return out;
}

// The factory must not return null, since each row is shown at the end. With repeated ids the
// highest occurrence goes first: from [a, a] to [a], the row (a, 0) stays and (a, 1) is dropped.
void KeyedRows::sync(const std::vector<Uuid>& ids, const Factory& make) {
  const auto nth = occurrences(ids);
  std::vector<std::pair<Key, BoundView*>> next;
  next.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Key key{ids[i], nth[i]};
    auto kept = std::find_if(rows_.begin(), rows_.end(), [&](const auto& row) { return row.first == key; });
    BoundView* row = nullptr;
    if (kept != rows_.end()) {
      row = kept->second;
      // Taking matched rows out leaves in rows_ just those whose key is gone, which the next loop
      // removes.
      rows_.erase(kept);
      row->refresh();
    } else {
      row = make(ids[i], nth[i]);
    }
    next.emplace_back(key, row);
  }
  for (auto& [key, gone] : rows_) {
    column_->removeWidget(gone);
    // Deletion waits for the event loop, and leaving the layout does not hide a widget, so it
    // would stay visible until then.
    gone->hide();
    gone->deleteLater();
  }
  rows_ = std::move(next);
  // Runs after the removals, so stale rows cannot shift the positions. Going from [a, b] to [b, a]
  // moves only b: once it is inserted first, a already sits at its index.
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const int at = first_ + static_cast<int>(i);
    // A row that is not in the column yet has index -1 and so takes the same path as one out of
    // place.
    if (column_->indexOf(rows_[i].second) != at) {
      column_->removeWidget(rows_[i].second);
      column_->insertWidget(at, rows_[i].second);
    }
    // A child added to a parent that is already visible stays hidden until it is shown.
    rows_[i].second->show();
  }
}

std::vector<BoundView*> KeyedRows::rows() const {
  std::vector<BoundView*> out;
  for (const auto& row : rows_) out.push_back(row.second);
  return out;
}

}  // namespace lw
