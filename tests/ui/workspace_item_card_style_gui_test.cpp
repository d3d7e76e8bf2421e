// The editor's item card: a faint fill inside, a faint outline on the edge, nothing beyond it.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPalette>

#include "ui/editor/workspace_item_card_style.h"

namespace lw {
namespace {

QImage paintedCard(qreal radius) {
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPalette palette;
  palette.setColor(QPalette::WindowText, Qt::black);
  QPainter painter(&image);
  WorkspaceItemCardStyle{radius}.paint(painter, QRectF(5, 5, 30, 20), palette);
  return image;
}

TEST(WorkspaceItemCardStyle, FillsFaintlyAndOutlinesTheEdge) {
  const QImage card = paintedCard(6);
  const int inside = qAlpha(card.pixel(20, 15));
  EXPECT_NEAR(inside, qRound(0.04 * 255), 1);
  // The 1-point line is centred on the edge: half of it lies in the row just outside.
  EXPECT_GT(qAlpha(card.pixel(20, 5)), inside);
  EXPECT_GT(qAlpha(card.pixel(20, 4)), 0);
  EXPECT_EQ(qAlpha(card.pixel(20, 3)), 0);
  EXPECT_EQ(qAlpha(card.pixel(2, 15)), 0);
}

TEST(WorkspaceItemCardStyle, RoundsTheCornersByTheRadius) {
  EXPECT_EQ(qAlpha(paintedCard(6).pixel(5, 5)), 0);
  EXPECT_GT(qAlpha(paintedCard(0).pixel(5, 5)), 0);
}

}  // namespace
}  // namespace lw
