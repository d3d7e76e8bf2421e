/*
 * Paints a workspace's summary and hotkey on one line as a widget. setProfile caches the texts,
 * and sizeHint and paintEvent work from those copies, so a changed profile has to be set again to
 * show. Both measure with the same fonts and spacing: at the hinted width everything fits, and
 * below it the summary is shortened.
 */
#include "ui/main/workspace_subtitle_view.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "model/browser_profile.h"
#include "ui/main/workspace_subtitle.h"

namespace lw {

namespace {

constexpr int kSpacing = 4;
const QString kDot = QStringLiteral("\u00B7");

QFont sized(QFont font, qreal points, QFont::Weight weight) {
  font.setPointSizeF(points);
  font.setWeight(weight);
  return font;
}

}  // namespace

WorkspaceSubtitleView::WorkspaceSubtitleView(const BrowserProfile& profile, QWidget* parent) : QWidget(parent) {
  // Takes whatever width the layout offers but keeps the height of sizeHint, which is one summary
  // line.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setProfile(profile);
}

void WorkspaceSubtitleView::setProfile(const BrowserProfile& profile) {
  summary_ = QString::fromStdString(WorkspaceSubtitle::summaryText(profile));
  auto hotkey = WorkspaceSubtitle::hotkeyText(profile);
  // An empty string stands for no hotkey; sizeHint and paintEvent test for it before making room
  // for the dot.
  hotkey_ = hotkey ? QString::fromStdString(*hotkey) : QString();
  setAccessibleName(QString::fromStdString(WorkspaceSubtitle::accessibilityText(profile)));
  // New texts can change the size hint, so the layout is told as well as the widget repainted.
  // setSelected changes colours alone and needs just the repaint.
  updateGeometry();
  update();
}

void WorkspaceSubtitleView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  update();
}

QSize WorkspaceSubtitleView::sizeHint() const {
  QFontMetrics summary(sized(font(), 11, QFont::Normal));
  QFontMetrics hotkey(sized(font(), 10, QFont::Medium));
  int width = summary.horizontalAdvance(summary_);
  if (!hotkey_.isEmpty()) width += 2 * kSpacing + summary.horizontalAdvance(kDot) + hotkey.horizontalAdvance(hotkey_);
  return {width, summary.height()};
}

// Without a minimum width the layout may squeeze the line below its full text, and paintEvent then
// elides the summary.
QSize WorkspaceSubtitleView::minimumSizeHint() const { return {0, sizeHint().height()}; }

void WorkspaceSubtitleView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor secondary = palette().color(selected_ ? QPalette::HighlightedText : QPalette::PlaceholderText);
  QColor tertiary = secondary;
  tertiary.setAlphaF(0.6f);
  const QFont summaryFont = sized(font(), 11, QFont::Normal);
  const QFont hotkeyFont = sized(font(), 10, QFont::Medium);

  // The dot and the hotkey keep their width; only the summary gives way.
  int right = width();
  if (!hotkey_.isEmpty()) {
    const int hotkeyWidth = QFontMetrics(hotkeyFont).horizontalAdvance(hotkey_);
    const int dotWidth = QFontMetrics(summaryFont).horizontalAdvance(kDot);
    const int summaryWidth = QFontMetrics(summaryFont).horizontalAdvance(summary_);
    const int tail = 2 * kSpacing + dotWidth + hotkeyWidth;
    // With a width of 200, a dot of 4 and a hotkey of 30, the tail is 8 + 4 + 30 = 42 and leaves
    // 158: a summary of 180 is elided to that, and the dot starts at 162. A shorter summary keeps
    // its own width, so the dot follows it directly instead of sitting at the right edge.
    const int summaryRoom = std::max(0, std::min(summaryWidth, width() - tail));
    int x = summaryRoom + kSpacing;
    painter.setFont(summaryFont);
    painter.setPen(tertiary);
    painter.drawText(QRect(x, 0, dotWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, kDot);
    x += dotWidth + kSpacing;
    painter.setFont(hotkeyFont);
    painter.setPen(secondary);
    painter.drawText(QRect(x, 0, hotkeyWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, hotkey_);
    right = summaryRoom;
  }
  painter.setFont(summaryFont);
  painter.setPen(secondary);
  const QString shown = QFontMetrics(summaryFont).elidedText(summary_, Qt::ElideRight, right);
  painter.drawText(QRect(0, 0, right, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

}  // namespace lw
