// The conflict dialog offscreen: keys, buttons and the close button each answer once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include "ui/launch/space_conflict_dialog.h"

namespace lw {
namespace {

using Outcome = SpaceConflictDecision::Outcome;

struct ConflictDialog : ::testing::Test {
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "space_conflict_dialog_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  std::vector<SpaceConflictDecision> answers;
  int stickyCalls = 0;
  SpaceConflict pinned = conflict("Editor", true);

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
  EXPECT_EQ(dialog->moveButton()->text(), "Move 1");
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  QTest::keyClick(dialog.get(), Qt::Key_Escape);
  dialog->skipAllButton()->click();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], (SpaceConflictDecision{Outcome::cancel, {}, false}));
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ConflictDialog, TakesTheKeyboardWhenShownSoReturnAndEscapeNeedNoClick) {
  const std::pair<Qt::Key, Outcome> cases[] = {{Qt::Key_Escape, Outcome::cancel},
                                               {Qt::Key_Return, Outcome::moveSelected}};
  for (const auto& [key, outcome] : cases) {
    SCOPED_TRACE(key == Qt::Key_Escape ? "Escape" : "Return");
    answers.clear();
    auto dialog = make({pinned});
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    // The key goes wherever the keyboard is now, not to the dialog by hand.
    QTest::keyClick(QGuiApplication::focusWindow(), key);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].outcome, outcome);
  }
}

TEST_F(ConflictDialog, ReturnMovesOnlyWhileARowIsTicked) {
  auto dialog = make({pinned, conflict("Terminal", false)});
  dialog->rowBoxes()[0]->setChecked(false);
  EXPECT_FALSE(dialog->moveButton()->isEnabled());
  EXPECT_EQ(dialog->moveButton()->text(), "Move");
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  EXPECT_TRUE(answers.empty());
  dialog->rowBoxes()[1]->setChecked(true);
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  QTest::keyClick(dialog.get(), Qt::Key_Return);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].outcome, Outcome::moveSelected);
  EXPECT_EQ(answers[0].selectedConflictIDs, std::set<Uuid>{dialog->model().conflicts()[1].id});
}

TEST_F(ConflictDialog, CloseButtonCancels) {
  auto dialog = make({pinned});
  dialog->close();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].outcome, Outcome::cancel);
}

TEST_F(ConflictDialog, PresenterAnswersOnceAndLetsTheDialogGo) {
  QtSpaceConflictPresenter presenter({});
  std::vector<SpaceConflictDecision> got;
  presenter.present("Work", {pinned}, 2, [&](SpaceConflictDecision d) { got.push_back(d); });
  ASSERT_NE(presenter.current(), nullptr);
  presenter.current()->skipAllButton()->click();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].outcome, Outcome::skipAll);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(presenter.current(), nullptr);
}

}  // namespace
}  // namespace lw
