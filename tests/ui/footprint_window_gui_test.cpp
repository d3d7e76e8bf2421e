// The snap footprint window, offscreen: it never takes input, sits outside the window manager,
// is a border ring without a compositor, and a fade-out overtaken by a new show keeps it shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "base/log.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "ui/tiling-extras/footprint_window.h"

namespace lw {
namespace {

struct FootprintWindowTest : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for its whole life, so these are static
    // rather than locals of the set-up function.
    static int argc = 1;
    static char name[] = "footprint_window_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  std::unique_ptr<Settings> settings = Settings::inMemory();
  // Built from *settings, so it has to stay below that member: members are initialised in the
  // order they are declared.
  Defaults defaults{*settings};
};

TEST_F(FootprintWindowTest, TakesNoInputAndBypassesTheWindowManager) {
  // The callback answers whether a compositor runs; true selects the fading look, which is why
  // alpha is 0 before the first show.
  FootprintWindow box(defaults, [] { return true; });
  EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(box.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
  EXPECT_TRUE(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(box.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_EQ(box.alphaValue(), 0) << "a fading footprint starts transparent";
}

TEST_F(FootprintWindowTest, ScreenRectsFlipAboutThePrimaryScreen) {
  FootprintWindow box(defaults, [] { return true; });
  const QRect primary = QGuiApplication::primaryScreen()->geometry();
  box.setFrame(Rect{0, 0, 400, 300}, true);
  // The rect's y counts up from the screen's bottom edge, Qt's counts down from the top. On a
  // screen 800 high at y 0, a rect 300 high at y 0 gets its top at 500.
  EXPECT_EQ(box.geometry(), QRect(primary.x(), primary.y() + primary.height() - 300, 400, 300));
}

TEST_F(FootprintWindowTest, WithoutCompositorItIsOnlyItsBorderAndDoesNotFade) {
  // The capture has to exist before the window, because the line is logged while the window is
  // constructed.
  log::Capture logs;
  FootprintWindow box(defaults, [] { return false; });
  EXPECT_TRUE(logs.contains("no compositing manager"));
  box.setFrame(Rect{0, 0, 400, 300}, true);
  EXPECT_FALSE(box.fades());
  const QRegion mask = box.mask();
  ASSERT_FALSE(mask.isEmpty());
  // The points are the middle of the top edge, the middle of the left edge and the centre of the
  // 400 by 300 frame.
  EXPECT_TRUE(mask.contains(QPoint(200, 0)));
  EXPECT_TRUE(mask.contains(QPoint(0, 150)));
  EXPECT_FALSE(mask.contains(QPoint(200, 150))) << "the inside stays see-through";

  box.orderFront();
  EXPECT_TRUE(box.isVisible());
  box.orderOut();
  EXPECT_FALSE(box.isVisible()) << "hidden at once";
}

TEST_F(FootprintWindowTest, AFadeOutOvertakenByANewShowKeepsTheFootprint) {
  FootprintWindow box(defaults, [] { return true; });
  box.setFrame(Rect{0, 0, 400, 300}, true);
  box.orderFront();
  box.finishAnimations();
  EXPECT_TRUE(box.footprintVisible());

  // The new show arrives while the fade-out is still running. When the animations end, the older
  // fade must not hide the window, and the alpha must be back at the configured value.
  box.orderOut();
  box.orderFront();
  box.finishAnimations();
  EXPECT_TRUE(box.isVisible());
  EXPECT_TRUE(box.footprintVisible());
  EXPECT_EQ(box.alphaValue(), static_cast<double>(defaults.footprintAlpha.value()));

  box.orderOut();
  EXPECT_TRUE(box.isVisible()) << "it fades first";
  box.finishAnimations();
  EXPECT_FALSE(box.isVisible());
  EXPECT_FALSE(box.footprintVisible());
}

}  // namespace
}  // namespace lw
