// The workspace colour picker and a section's add button, offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "support/qt_application.h"
#include "ui/common/profile_icon_view.h"
#include "ui/editor/profile_color_picker.h"
#include "ui/editor/section_add_button.h"

namespace lw {
namespace {

// The widget alone, on a transparent image.
QImage rendered(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  // DrawWindowBackground is left out of the flags. With it, the window's own background would
  // cover the transparent image and the alpha values read by the tests would be useless.
  widget.render(&image, {}, {}, QWidget::DrawChildren);
  return image;
}

// Drives the picker through a binding to `stored`. `picker` is declared last, so it is destroyed
// before the values its callbacks use.
struct ProfileColorPickerTest : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }

  ProfileColor stored = ProfileColor::blue;
  std::vector<std::pair<ProfileColor, bool>> writes;  // colour, popup still open when written
  std::unique_ptr<ProfileColorPicker> picker;

  void SetUp() override {
    picker = std::make_unique<ProfileColorPicker>(
        Binding<ProfileColor>{[this] { return stored; },
                              [this](const ProfileColor& color) {
                                // The popup's state is taken inside the setter, which is what
                                // makes the order testable: a write that came after closing would
                                // be recorded with false.
                                writes.emplace_back(color, picker->popover() && picker->popover()->isVisible());
                                stored = color;
                              }});
    picker->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
  }

  // Uses EXPECT because ASSERT macros need a function returning void. After a failure the result
  // can therefore be null or a hidden popup.
  ProfileColorPopover* open() {
    QTest::mouseClick(picker->swatch(), Qt::LeftButton);
    ProfileColorPopover* popover = picker->popover();
    EXPECT_TRUE(popover && popover->isVisible());
    return popover;
  }
  QRgb swatchCentre() { return rendered(*picker->swatch()).pixel(10, 10); }
};

TEST_F(ProfileColorPickerTest, AChoiceIsWrittenWhileThePopupIsOpenThenThePopupCloses) {
  EXPECT_EQ(swatchCentre(), qColor(ProfileColor::blue).rgb());
  ProfileColorPopover* popover = open();
  ASSERT_EQ(popover->swatches().size(), 12u);
  EXPECT_TRUE(popover->windowFlags().testFlag(Qt::Popup));
  QTest::mouseClick(popover->findChild<ColorSwatchButton*>("colorGreen"), Qt::LeftButton);

  EXPECT_EQ(writes, (std::vector<std::pair<ProfileColor, bool>>{{ProfileColor::green, true}}));
  // The popup may be already deleted or only hidden at this point, and both count as closed.
  EXPECT_TRUE(!picker->popover() || !picker->popover()->isVisible());
  EXPECT_EQ(swatchCentre(), qColor(ProfileColor::green).rgb());
}

TEST_F(ProfileColorPickerTest, ChoosingTheColourAlreadySetWritesItAgainAndCloses) {
  // Brown is the last of the twelve colours, index 11, which is the swatch clicked below.
  stored = ProfileColor::brown;
  ProfileColorPopover* popover = open();
  // The grid keeps the declared order, six to a row.
  EXPECT_EQ(popover->swatches()[6]->accessibleName(), "Yellow");
  // Indexes 0 to 5 form the first row and 6 to 11 the second, so 6 and 11 share a y position and 6
  // lies below 5.
  EXPECT_EQ(popover->swatches()[6]->y(), popover->swatches()[11]->y());
  EXPECT_GT(popover->swatches()[6]->y(), popover->swatches()[5]->y());
  QTest::mouseClick(popover->swatches()[11], Qt::LeftButton);
  EXPECT_EQ(writes, (std::vector<std::pair<ProfileColor, bool>>{{ProfileColor::brown, true}}));
  EXPECT_TRUE(!picker->popover() || !picker->popover()->isVisible());

  // It opens again after a choice.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Deferred deletions were delivered just above, so a closed popup waiting to be deleted is gone
  // before the picker is asked for one again.
  open()->close();
}

TEST_F(ProfileColorPickerTest, TheSwatchFollowsTheBoundValueItKeepsNoCopy) {
  // The value changes behind the picker's back, without its setter, so it needs refresh() to
  // repaint and must not write anything itself.
  stored = ProfileColor::red;
  picker->refresh();
  EXPECT_EQ(swatchCentre(), qColor(ProfileColor::red).rgb());
  EXPECT_TRUE(writes.empty());
}

struct SectionAddButtonTest : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
};

TEST_F(SectionAddButtonTest, TheWholeBoxClicksAndADisabledButtonIgnoresClicksAtHalfOpacity) {
  int pressed = 0;
  // The second argument is the disabled flag. Both buttons raise the same counter, so a click
  // accepted by the disabled one would make it 2.
  SectionAddButton enabled([&] { ++pressed; }, false);
  SectionAddButton disabled([&] { ++pressed; }, true);
  for (auto* button : {&enabled, &disabled}) {
    button->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button));
  }
  EXPECT_EQ(enabled.size(), QSize(72, 30));
  // A corner, far from the symbol and the text.
  QTest::mouseClick(&enabled, Qt::LeftButton, {}, QPoint(3, 27));
  EXPECT_EQ(pressed, 1);
  // This is the centre of the 72 by 30 box, so the click is ignored because of the state and not
  // because of the position.
  QTest::mouseClick(&disabled, Qt::LeftButton, {}, QPoint(36, 15));
  EXPECT_EQ(pressed, 1);

  // The fill is read through its alpha: 0.1 * 255 rounds to 26 and half of that opacity to 13.
  // With a tolerance of 1 the two ranges, 25 to 27 and 12 to 14, cannot overlap.
  const int full = qAlpha(rendered(enabled).pixel(4, 15));
  const int half = qAlpha(rendered(disabled).pixel(4, 15));
  EXPECT_NEAR(full, qRound(0.1 * 255), 1);
  EXPECT_NEAR(half, qRound(0.05 * 255), 1);
}

}  // namespace
}  // namespace lw
