#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "base/json.h"
#include "model/arrangement.h"
#include "model/browser_type.h"
#include "support/qt_application.h"
#include "ui/common/profile_icon_view.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/common/symbol_icon.h"
#include "ui/main/compact_settings_model.h"

namespace lw {
namespace {

TEST(ProfileIconView, EmojiAsTextKnownSymbolAsImageAnythingElseEmpty) {
  ensureApplication();
  EXPECT_EQ(ProfileIconView("\U0001F680", 21, Qt::red).content(), ProfileIconView::Content::emoji);
  EXPECT_EQ(ProfileIconView("7", 21, Qt::red).content(), ProfileIconView::Content::emoji);
  EXPECT_EQ(ProfileIconView("folder", 20, Qt::red).content(), ProfileIconView::Content::symbol);
  EXPECT_EQ(ProfileIconView("\u2764\uFE0F", 20, Qt::red).content(), ProfileIconView::Content::emoji);
  EXPECT_EQ(ProfileIconView("\U0001F1EB\U0001F1F7", 20, Qt::red).content(), ProfileIconView::Content::emoji);
  EXPECT_EQ(ProfileIconView("\U0001F680\U0001F680", 20, Qt::red).content(), ProfileIconView::Content::empty);
  EXPECT_EQ(ProfileIconView("no.such.symbol", 20, Qt::red).content(), ProfileIconView::Content::empty);
}

// Qt caches an icon's drawings per icon: a new icon for every row that shows a symbol kept a new
// copy of the same drawing in the pixmap cache at every workspace switch.
TEST(SymbolCatalogue, ASymbolIsOneIconHoweverOftenItIsAskedFor) {
  ensureApplication();
  EXPECT_EQ(symbolIcon("folder").cacheKey(), symbolIcon("folder").cacheKey());
  EXPECT_NE(symbolIcon("folder").cacheKey(), symbolIcon("app").cacheKey());
  EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
}

TEST(SymbolCatalogue, EveryEntryDrawsInTheAskedColourWithoutATheme) {
  ensureApplication();
  for (const auto& entry : symbolCatalogue()) {
    SCOPED_TRACE(std::string(entry.name));
    QImage image = tintedSymbol(entry.name, 24, QColor(0, 128, 255)).toImage();
    ASSERT_FALSE(image.isNull());
    bool drawn = false;
    for (int y = 0; y < image.height() && !drawn; ++y)
      for (int x = 0; x < image.width() && !drawn; ++x) {
        QColor c = image.pixelColor(x, y);
        if (c.alpha() > 200) {
          drawn = true;
          EXPECT_EQ(c.rgb(), QColor(0, 128, 255).rgb());
        }
      }
    EXPECT_TRUE(drawn);
  }
  EXPECT_TRUE(symbolIcon("no.such.symbol").isNull());
  EXPECT_TRUE(tintedSymbol("no.such.symbol", 24, Qt::red).isNull());
}

// Every row of every workspace shown asks for the same few tinted symbols: each is drawn once, and
// another colour or size is another drawing.
TEST(SymbolCatalogue, ATintedSymbolIsDrawnOncePerColourAndSize) {
  ensureApplication();
  const QPixmap blue = tintedSymbol("folder", 16, QColor(0, 0, 255));
  EXPECT_EQ(tintedSymbol("folder", 16, QColor(0, 0, 255)).cacheKey(), blue.cacheKey());
  const auto ink = [](const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).alpha() > 200) return image.pixelColor(x, y).rgb();
    return QRgb(0);
  };
  EXPECT_EQ(ink(blue), QColor(0, 0, 255).rgb());
  EXPECT_EQ(ink(tintedSymbol("folder", 16, QColor(255, 0, 0))), QColor(255, 0, 0).rgb());
  EXPECT_EQ(tintedSymbol("folder", 32, QColor(0, 0, 255)).width(), 32);
  EXPECT_EQ(tintedSymbol("folder", 16, QColor(0, 0, 255), 2.0).width(), 32);
}

// A name outside the catalogue draws an empty spot: every name the models hand the views is in it.
TEST(SymbolCatalogue, HoldsEverySymbolTheModelsName) {
  std::vector<std::string> named;
  for (auto arrangement : json::allEnumValues<WindowArrangement>()) named.emplace_back(symbolName(arrangement));
  for (auto type : json::allEnumValues<BrowserType>()) named.emplace_back(symbolName(type));
  using Tab = CompactSettingsModel::Tab;
  for (auto tab : {Tab::general, Tab::shortcuts, Tab::accounts, Tab::advanced})
    named.emplace_back(CompactSettingsModel::symbol(tab));
  for (const auto& row : CompactSettingsModel::kAccountRows) named.emplace_back(row.symbol);
  for (const auto& name : named) {
    if (!name.empty()) {
      EXPECT_TRUE(findSymbol(name)) << name;
    }
  }
}

}  // namespace
}  // namespace lw
