// The conflict dialog offscreen: keys, buttons and the close button each answer once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "ui/launch/space_conflict_dialog.h"

namespace lw {
namespace {

using Outcome = SpaceConflictDecision::Outcome;

// Collects the answers of each dialog a test opens, so a test can tell one answer from a repeated
// one.
struct ConflictDialog : ::testing::Test {
  // Qt allows one application object per process, so an existing one is reused; the static
  // arguments stay valid for as long as it refers to them.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "space_conflict_dialog_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  std::vector<SpaceConflictDecision> answers;
  int stickyCalls = 0;
  SpaceConflict pinned = conflict("Editor", true);

  // A conflict for an app now on the second Desktop (ID 12) that belongs on the first (ID 11). The
  // random ID lets selections tell rows apart even when names match.
  static SpaceConflict conflict(std::string name, bool pinned) {
    SpaceConflict c;
    c.id = Uuid::random();
    c.appName = std::move(name);
    c.isUserPinned = pinned;
    c.currentSpaceID = 12;
    c.currentSpaceIndex = 2;
    c.targetSpaceID = 11;
    c.targetSpaceIndex = 1;
    return c;
  }

  // Opens a dialog whose decision is appended to answers. The callbacks capture the fixture, so
  // the returned dialog must not outlive the test.
  std::unique_ptr<SpaceConflictDialog> make(std::vector<SpaceConflict> conflicts) {
    auto model = std::make_unique<SpaceConflictSheetModel>(
        "Work", std::move(conflicts), 0, [this](SpaceConflictDecision d) { answers.push_back(std::move(d)); });
    auto dialog = std::make_unique<SpaceConflictDialog>(
        std::move(model),
        SpaceConflictDialog::Options{.cardScreen = {}, .makeSticky = [this](QWidget&) { ++stickyCalls; }});
    dialog->present();
    return dialog;
  }
};

TEST_F(ConflictDialog, EscapeCancelsOnce) {
  auto dialog = make({pinned, conflict("Terminal", false)});
  EXPECT_EQ(dialog->windowTitle(), "Move 2 apps to their Desktops?");
  EXPECT_EQ(dialog->width(), 520);
  EXPECT_EQ(stickyCalls, 1);
  // Of the two rows only one starts ticked. It is the pinned app's, as the test that unticks row 0
  // shows.
  EXPECT_EQ(dialog->moveButton()->text(), "Move 1");
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  // click() still reaches the button of a hidden dialog, so this checks that a different kind of
  // answer is ignored too once the first has been given.
  dialog->skipAllButton()->click();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (SpaceConflictDecision{Outcome::cancel, {}, false}));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConflictDialog, TakesTheKeyboardWhenShownSoReturnAndEscapeNeedNoClick) {
  // An earlier failed move outweighs the pin: the row starts unticked, so Return alone would move
  // nothing and Space has to tick it first.
  SpaceConflict unticked = pinned;
  unticked.previouslyFailedToMove = true;  // not ticked at first
  struct Case {
    const char* name;
    SpaceConflict conflict;
    std::vector<Qt::Key> keys;
    Outcome outcome;
  };
  const Case cases[] = {
      {"Escape", pinned, {Qt::Key_Escape}, Outcome::cancel},
      {"Return", pinned, {Qt::Key_Return}, Outcome::moveSelected},
      {"Space ticks the first row, then Return", unticked, {Qt::Key_Space, Qt::Key_Return}, Outcome::moveSelected}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    auto dialog = make({c.conflict});
    // focusWidget() may be null until the window is active, so the keys below must wait for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The keys go wherever the keyboard is now, not to the dialog by hand.
    for (Qt::Key key : c.keys) QTest::keyClick(QApplication::focusWidget(), key);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].outcome, c.outcome);
  }
}

TEST_F(ConflictDialog, ReturnMovesOnlyWhileARowIsTicked) {
  auto dialog = make({pinned, conflict("Terminal", false)});
  dialog->rowBoxes()[0]->setChecked(false);
  EXPECT_FALSE(dialog->moveButton()->isEnabled());
  EXPECT_EQ(dialog->moveButton()->text(), "Move");
  // With no row ticked, Return neither answers nor closes the dialog, so the same dialog can still
  // be used below.
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(answers.empty());
  dialog->rowBoxes()[1]->setChecked(true);
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].outcome, Outcome::moveSelected);
  // Only the second row's ID is reported; the row unticked earlier must not linger in the
  // selection.
  EXPECT_EQ(answers[0].selectedConflictIDs, std::set<Uuid>{dialog->model().conflicts()[1].id});
}

TEST_F(ConflictDialog, CloseButtonCancels) {
  auto dialog = make({pinned});
  dialog->close();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].outcome, Outcome::cancel);
}

// The lightest against the darkest pixel inside a rendered label, as a contrast ratio.
double contrastInside(QWidget& label) {
  // grab() renders the widget into an image, so the measurement covers what is really painted,
  // style and palette included.
  const QImage image = label.grab().toImage();
  // Clear of the rounded corners, where the dialog's own background shows.
  const QRect inside = image.rect().adjusted(5, 2, -5, -2);
  // Both start at the opposite extreme, so the first pixel sets them. If the label were too small
  // to leave an inner area, the result would be 0.05 / 1.05, about 0.05, and the check would fail.
  double darkest = 1, lightest = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const double luminance = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
      darkest = std::min(darkest, luminance);
      lightest = std::max(lightest, luminance);
    }
  // The 0.05 terms avoid a division by zero: white on black gives 1.05 / 0.05 = 21, and a single
  // flat colour gives 1.
  return (lightest + 0.05) / (darkest + 0.05);
}

TEST_F(ConflictDialog, TheMoveChipsTextStandsOutFromItsBackgroundInLightAndDarkPalettes) {
  // The palette in force serves as the light case and is kept so that it can be put back at the
  // end.
  const QPalette light = QApplication::palette();
  QPalette dark = light;
  dark.setColor(QPalette::Window, QColor(40, 40, 44));
  dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
  dark.setColor(QPalette::PlaceholderText, QColor(235, 235, 235, 128));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  dark.setColor(QPalette::HighlightedText, Qt::white);
  for (const auto& [name, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
    SCOPED_TRACE(name);
    // Set before the dialog is made, so that colours chosen during construction come from this
    // palette too.
    QApplication::setPalette(palette);
    auto dialog = make({pinned});
    for (const char* chip : {"fromChip", "toChip"}) {
      auto* label = dialog->findChild<QLabel*>(chip);
      ASSERT_NE(label, nullptr) << chip;
      EXPECT_GE(contrastInside(*label), 3.0) << chip << " \"" << label->text().toStdString() << "\"";
    }
  }
  // The palette belongs to the whole application, so leaving the dark one in place would carry
  // over into later tests.
  QApplication::setPalette(light);
}

TEST_F(ConflictDialog, ACancelledLaunchTakesItsQuestionBackAnsweredAsCancel) {
  QtSpaceConflictPresenter presenter({});
  std::vector<SpaceConflictDecision> got;
  // Withdrawing with no question open does nothing, and the second withdraw after the answer below
  // must not answer again.
  presenter.withdraw();  // nothing asked yet
  presenter.present("Work", {pinned}, 0, [&](SpaceConflictDecision d) { got.push_back(d); });
  ASSERT_NE(presenter.current(), nullptr);
  ASSERT_TRUE(presenter.current()->isVisible());
  presenter.withdraw();
  presenter.withdraw();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].outcome, Outcome::cancel);
  // Deferred deletions normally wait for an event loop, which is not running here; sending them by
  // hand destroys the dialog now, so current() can be checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(presenter.current(), nullptr);
}

TEST_F(ConflictDialog, PresenterAnswersOnceAndLetsTheDialogGo) {
  QtSpaceConflictPresenter presenter({});
  std::vector<SpaceConflictDecision> got;
  presenter.present("Work", {pinned}, 2, [&](SpaceConflictDecision d) { got.push_back(d); });
  ASSERT_NE(presenter.current(), nullptr);
  // The answer arrives during the click itself, while the dialog is only released by the deferred
  // deletion sent further down.
  presenter.current()->skipAllButton()->click();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].outcome, Outcome::skipAll);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(presenter.current(), nullptr);
}

}  // namespace
}  // namespace lw
