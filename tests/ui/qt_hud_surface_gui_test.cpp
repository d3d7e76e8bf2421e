/*
 * Runs the HUD card's window through its life: shown, updated, clicked, asked to confirm a cancel,
 * faded out and shown again. The fixture replaces two desktop dependencies, answering whether a
 * compositor runs and counting the calls that would make a window sticky. Content is set first
 * because it yields the height the frame needs, and animations start after the window is up. Later
 * tests cover the cancel question's layout, the replacement of running animations, the dim windows
 * behind the card and the key monitor.
 */
#include "ui/hud/qt_hud_surface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include "ui/hud/launch_hud_views.h"

namespace lw {
namespace {

struct HudApp {
  static void ensure() {
    static int argc = 1;
    static char name[] = "qt_hud_surface_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

class QtHudSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { HudApp::ensure(); }

  // Returns a surface whose window is built but not shown. The compositor flag is captured by
  // value because the option is kept past this call; makeSticky captures the fixture, so the
  // surface must be gone before the fixture is.
  std::unique_ptr<QtHudSurface> makeSurface(bool compositor) {
    QtHudSurface::Options options;
    options.compositingManagerRunning = [compositor] { return compositor; };
    options.makeSticky = [this](QWidget&) { ++stickyCalls; };
    auto s = std::make_unique<QtHudSurface>(options);
    s->buildWindow();
    return s;
  }

  // The order LaunchHUD shows a card in.
  static void show(QtHudSurface& s, const HUDState& state) {
    // The height depends on the content, so setContent comes before setFrame. resetToRest clears
    // what an earlier exit left behind before the window appears, and animateIn then starts from a
    // shown card.
    const double h = s.setContent(state, false);
    s.setFrame(Rect(100, 100, 452, h), true);
    s.resetToRest();
    s.orderFront();
    s.animateIn();
  }

  int stickyCalls = 0;
};

// The numbers are the current step and the step count: 1 and 3 read as "(1 of 3)" in the subtitle.
const HUDState kLoading = HUDState::Loading{"Work", "Terminal", 1, 3};
const HUDState kSuccess = HUDState::Success{"Work", 3, std::nullopt, false};

TEST_F(QtHudSurfaceTest, ShowUpdateDismissHidesTheWindowAfterTheExit) {
  auto s = makeSurface(false);
  s->buildWindow();           // once per process
  EXPECT_EQ(stickyCalls, 0);  // a window manager takes a desktop only for a shown window
  const QWidget* w = s->window();
  // It comes up refusing the focus (some managers give a new window the focus whatever it asks);
  // only a click lets it take the keys.
  EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating));

  show(*s, kLoading);
  EXPECT_TRUE(s->isVisible());
  EXPECT_EQ(stickyCalls, 1);
  s->orderFront();  // already shown: nothing to renew
  EXPECT_EQ(stickyCalls, 1);
  EXPECT_EQ(s->hostView()->contentSubview()->model()->title, "Opening \"Work\"");
  s->setContent(kSuccess, false);
  s->playTerminalBeat();
  EXPECT_EQ(s->hostView()->contentSubview()->model()->title, "\"Work\" is ready");

  bool finished = false;
  // Hiding is left to the completion callback, so the window is still visible right after the
  // call. The wait below keeps the event loop turning, without which the exit could not advance.
  s->animateOut([&] {
    finished = true;
    s->orderOut();
  });
  EXPECT_TRUE(s->isVisible());  // the exit plays first
  QTRY_VERIFY_WITH_TIMEOUT(finished, 5000);
  EXPECT_FALSE(s->isVisible());
  EXPECT_EQ(s->hostView()->cardOpacity(), 0);
  show(*s, kLoading);  // the hidden card's desktop was forgotten: asked for again
  EXPECT_EQ(stickyCalls, 2);
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject {
 public:
  explicit PaintCounter(QObject* watched) { watched->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    // The comparison adds 1 for a paint event and 0 for others. Returning false passes the event
    // on, so the widget still paints while it is counted.
    paints += e->type() == QEvent::Paint;
    return false;
  }
};

// The card's title beside the Cancel button wraps rather than cutting a name it has room for, and the
// step's label reads as the application's name, not its desktop entry's id.
TEST_F(QtHudSurfaceTest, TheTitleWrapsBeforeItIsCutAndTheStepNamesTheApplication) {
  QtHudSurface::Options options;
  options.compositingManagerRunning = [] { return false; };
  options.itemName = [](const std::string& label) { return label == "debian-xterm" ? "XTerm" : label; };
  QtHudSurface s(options);
  s.buildWindow();
  const double h = s.setContent(HUDState::Loading{"Dev Server Setup", "debian-xterm", 1, 2}, false);
  s.setFrame(Rect(100, 100, 452, h), true);
  auto* content = s.hostView()->contentSubview();
  // Joining the lines with spaces must give back the full title, which proves that it broke at a
  // space and lost no words.
  EXPECT_EQ(content->titleLines().join(' ').toStdString(), "Opening \"Dev Server Setup\"");
  EXPECT_FALSE(content->titleLines().join(' ').contains(QChar(0x2026)));
  EXPECT_EQ(content->model()->subtitle, "Launching XTerm\u2026 (1 of 2)");
  EXPECT_GT(h, s.setContent(HUDState::Loading{"Dev", "debian-xterm", 1, 2}, false)) << "a second line, more room";
}

TEST_F(QtHudSurfaceTest, TheLoadingRingRepaintsTheCardBetweenSteps) {
  auto s = makeSurface(false);
  show(*s, kLoading);
  // The entrance repaints the card as well, so counting starts once its fade has left the slot;
  // the paints that follow come from the ring.
  QTRY_COMPARE_WITH_TIMEOUT(animationsInSlot(s->hostView(), "hud.opacity"), 0, 5000);  // the entrance is over
  PaintCounter counter(s->window());
  QTRY_VERIFY_WITH_TIMEOUT(counter.paints >= 5, 5000);
}

TEST_F(QtHudSurfaceTest, TheCardsButtonsAnswerAsTheirKeysDo) {
  auto s = makeSurface(false);
  std::vector<HudControl> controls;
  int clicks = 0;
  s->setHandlers({.control = [&](HudControl c) { controls.push_back(c); }, .click = [&] { ++clicks; }});
  show(*s, kLoading);
  s->resetToRest();
  auto* content = s->hostView()->contentSubview();
  // The rectangle is in the content's coordinates but is clicked as a window position, so the test
  // relies on both sharing an origin.
  const auto cancel = content->cancelControlRect();
  ASSERT_TRUE(cancel);
  EXPECT_TRUE(content->cardRect().contains(*cancel));
  // Reads the flags of the native window, which exists once the card has been shown, and reads
  // them afresh at each call.
  const auto acceptsFocus = [&] { return !(s->window()->windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus); };
  EXPECT_FALSE(acceptsFocus());
  QTest::mouseClick(s->window(), Qt::LeftButton, {}, cancel->center().toPoint());
  EXPECT_EQ(controls, std::vector<HudControl>{HudControl::cancel});
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(acceptsFocus()) << "a click lets the card take the keys";
  // 30 right of and 10 above the card's bottom left corner: on the card but off the Cancel button,
  // so it counts as a plain click.
  QTest::mouseClick(s->window(), Qt::LeftButton, {}, content->cardRect().bottomLeft().toPoint() + QPoint(30, -10));
  EXPECT_EQ(clicks, 1);
  s->orderOut();
  s->orderFront();
  EXPECT_FALSE(acceptsFocus()) << "shown again, the card refuses the focus until the next click";

  // The question has no Cancel button but its two answers.
  s->setFrame(Rect(100, 100, 452, s->setContent(kLoading, true)), true);
  EXPECT_FALSE(content->cancelControlRect());
  const auto question = content->questionLayout();
  ASSERT_TRUE(question);
  controls.clear();
  QTest::mouseClick(s->window(), Qt::LeftButton, {}, question->keepOpening.center().toPoint());
  QTest::mouseClick(s->window(), Qt::LeftButton, {}, question->confirmCancel.center().toPoint());
  EXPECT_EQ(controls, (std::vector<HudControl>{HudControl::keepOpening, HudControl::confirmCancel}));
  EXPECT_EQ(clicks, 1);
  EXPECT_LT(question->keepOpening.right(), question->confirmCancel.left());

  s->setContent(kSuccess, false);
  EXPECT_FALSE(content->cancelControlRect());
  EXPECT_FALSE(content->questionLayout());
}

// The whole question, every key and both answers lie on the card, whatever the name and the font.
TEST_F(QtHudSurfaceTest, TheCancelQuestionIsWholeOnTheCard) {
  auto s = makeSurface(false);
  const QFont appFont = QApplication::font();
  const std::string spaced = "Monday morning with the whole team and its reports";
  // 48 letters without a space cannot wrap between words, unlike the spaced name, so the title has
  // to break inside the word.
  const std::string solid(48, 'W');
  for (const double points : {appFont.pointSizeF(), 13.0}) {
    QFont bigger = appFont;
    bigger.setPointSizeF(points);
    QApplication::setFont(bigger);
    for (const std::string& name : {std::string("Work"), spaced, solid}) {
      SCOPED_TRACE(name + " at " + std::to_string(points) + " pt");
      const HUDState state = HUDState::Loading{name, "Terminal", 1, 3};
      const double height = s->setContent(state, true);
      s->setFrame(Rect(100, 100, 452, height), true);
      auto* content = s->hostView()->contentSubview();
      ASSERT_EQ(content->height(), static_cast<int>(std::ceil(height)));
      const auto layout = content->questionLayout();
      ASSERT_TRUE(layout);
      const QRectF card = content->cardRect();
      // A line break may swallow a space, so both sides are compared without whitespace; any cut
      // character would still show as a difference.
      auto withoutSpaces = [](QString text) { return text.remove(QRegularExpression("\\s")); };
      EXPECT_EQ(withoutSpaces(layout->titleLines.join("")),
                withoutSpaces(QString::fromStdString("Cancel opening " + state.quotedProfileName() + "?")));
      QFont titleFont;
      titleFont.setPointSizeF(14);
      titleFont.setWeight(QFont::DemiBold);
      // The width left for the title, from its own left edge to 22 short of the card's right edge.
      // With a right edge at 420 and an origin at 60 that is 420 - 22 - 60 = 338. The extra 0.5
      // below absorbs rounding.
      const double column = card.right() - 22 - layout->titleOrigin.x();
      for (const auto& line : layout->titleLines)
        EXPECT_LE(QFontMetricsF(titleFont).horizontalAdvance(line), column + 0.5) << line.toStdString();
      QStringList keys;
      for (const auto& piece : layout->keys) {
        keys << piece.text;
        EXPECT_TRUE(card.contains(piece.rect)) << piece.text.toStdString();
      }
      EXPECT_EQ(keys.join(" ").remove(QStringLiteral("\u00B7 ")), "Y or Return to cancel N or Esc to continue");
      EXPECT_TRUE(card.contains(layout->keepOpening));
      EXPECT_TRUE(card.contains(layout->confirmCancel));
      EXPECT_LE(layout->bottom, card.bottom());
    }
  }
  // The font belongs to the whole application, so without this later tests would measure with the
  // 13 point one.
  QApplication::setFont(appFont);
}

TEST_F(QtHudSurfaceTest, WithoutACompositorTheCardIsOpaqueAndShapedToItself) {
  auto plain = makeSurface(false);
  show(*plain, kLoading);
  EXPECT_FALSE(plain->window()->testAttribute(Qt::WA_TranslucentBackground));
  // Without translucency the mask gives the window the card's outline. Aligning the card to whole
  // pixels can widen it, hence the tolerance of 1.
  const QRect shape = plain->window()->mask().boundingRect();
  const QRect card = plain->hostView()->contentSubview()->cardRect().toAlignedRect();
  EXPECT_LE(std::abs(shape.width() - card.width()), 1);
  EXPECT_LE(std::abs(shape.height() - card.height()), 1);
  EXPECT_LT(shape.width(), plain->window()->width());  // the shadow margin is cut away

  auto composited = makeSurface(true);
  show(*composited, kLoading);
  EXPECT_TRUE(composited->window()->testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(composited->window()->mask().isEmpty());
}

TEST_F(QtHudSurfaceTest, ASecondShowDuringTheExitKeepsTheCardAtRest) {
  auto s = makeSurface(false);
  show(*s, kSuccess);
  int generation = 1;
  // shown is a copy, 1, while generation is read when the callback runs. After the increment it is
  // 2, so a late callback from the first exit does not hide the card shown since.
  s->animateOut([&, shown = generation] {
    if (shown == generation) s->orderOut();
  });
  ++generation;
  show(*s, kLoading);
  QTest::qWait(400);  // longer than any fade
  EXPECT_TRUE(s->isVisible());
  EXPECT_DOUBLE_EQ(s->hostView()->cardOpacity(), 1);
  EXPECT_EQ(s->hostView()->cardTransform(), hud::CardTransform{});
}

TEST_F(QtHudSurfaceTest, ANewAnimationReplacesTheOneInItsSlot) {
  auto s = makeSurface(false);
  show(*s, kLoading);
  // With the one in show this makes three entrances in a row, yet each slot must hold a single
  // animation.
  s->animateIn();
  s->animateIn();
  EXPECT_EQ(animationsInSlot(s->hostView(), "hud.opacity"), 1);
  EXPECT_EQ(animationsInSlot(s->hostView(), "hud.transform"), 1);
  s->playTerminalBeat();
  s->playTerminalBeat();
  EXPECT_EQ(animationsInSlot(s->hostView(), "hud.transform"), 1);
  EXPECT_EQ(animationsInSlot(s->hostView(), "hud.opacity"), 1);  // the beat leaves the fade alone
  s->resetToRest();
  EXPECT_EQ(animationsInSlot(s->hostView(), "hud.opacity"), 0);
  EXPECT_EQ(animationsInSlot(s->hostView(), "hud.transform"), 0);
}

TEST_F(QtHudSurfaceTest, DimsNeedACompositorAndCoverEveryScreen) {
  auto plain = makeSurface(false);
  show(*plain, kLoading);
  plain->updateDim(kLoading, true, Seconds(0.3), Seconds(0.1));
  EXPECT_TRUE(plain->dimWindows().empty());

  auto s = makeSurface(true);
  show(*s, kLoading);
  // Showing the card has already counted one call; from zero, the count can be compared with the
  // number of dims.
  stickyCalls = 0;
  s->updateDim(kLoading, false, Seconds(0.2), Seconds(0));
  ASSERT_EQ(s->dimWindows().size(), static_cast<std::size_t>(QGuiApplication::screens().size()));
  EXPECT_EQ(stickyCalls, static_cast<int>(s->dimWindows().size()));  // the dims go on every desktop too
  auto* dim = s->dimWindows().front();
  // Read straight after the call, without waiting out the 0.2 second fade, so this is the opacity
  // the dim is heading for.
  EXPECT_DOUBLE_EQ(dim->dimOpacity(), 0.35);
  EXPECT_EQ(dim->purpose(), DimPurpose::loading);
  EXPECT_EQ(dim->cursor().shape(), Qt::ForbiddenCursor);

  s->updateDim(HUDState::TotalError{"Work", "Broken"}, false, Seconds(0.2), Seconds(0));
  EXPECT_EQ(s->dimWindows().front(), dim);  // kept, only its purpose and opacity change
  EXPECT_DOUBLE_EQ(dim->dimOpacity(), 0.30);
  EXPECT_EQ(dim->purpose(), DimPurpose::totalError);

  int clicks = 0;
  s->setHandlers({.click = [&] { ++clicks; }});
  QTest::mouseClick(dim, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);

  bool gone = false;
  s->fadeOutDims([&] { gone = true; });
  // The list empties at once, while the callback arrives when the fade is over.
  EXPECT_TRUE(s->dimWindows().empty());
  QTRY_VERIFY_WITH_TIMEOUT(gone, 5000);
}

// Keys belong to the window that has the keyboard: another window of the application keeps its
// Escape and Return, and the card hears its own keys only while its monitor is installed.
TEST_F(QtHudSurfaceTest, KeysReachTheControllerOnlyFromTheCardWhileTheMonitorIsInstalled) {
  auto s = makeSurface(false);
  std::vector<HudKey> keys;
  s->setHandlers({.keyDown = [&](HudKey k) {
    keys.push_back(k);
    return true;
  }});
  show(*s, kLoading);
  QWidget appWindow;
  appWindow.show();
  QTest::keyClick(s->window(), Qt::Key_Escape);
  EXPECT_TRUE(keys.empty());
  s->installKeyMonitor();
  QTest::keyClick(&appWindow, Qt::Key_Escape);
  QTest::keyClick(&appWindow, Qt::Key_Return);
  EXPECT_TRUE(keys.empty()) << "a key of another window reached the card";
  QTest::keyClick(s->window(), Qt::Key_Escape);
  QTest::keyClick(s->window(), Qt::Key_Y);
  s->removeKeyMonitor();
  QTest::keyClick(s->window(), Qt::Key_N);
  // The first Escape came before the monitor was installed and N after it was removed, so just the
  // two keys between them are recorded, in order.
  EXPECT_EQ(keys, (std::vector<HudKey>{HudKey::escape, HudKey::y}));
}

}  // namespace
}  // namespace lw
