// The capture window's widgets over a real store, offscreen: keys, the workspace pop-up, the
// Firefox sheet in place of the card, and the result notice on injected time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "store/store_fixture.h"
#include "support/qt_application.h"
#include "ui/capture/capture_controls.h"
#include "ui/capture/capture_notice_toast.h"
#include "ui/capture/capture_setup_view.h"
#include "ui/capture/firefox_capture_setup_sheet.h"

namespace lw {
namespace {

using testing::workspace;
using Choice = FirefoxCaptureBridge::Choice;

struct CaptureWindow : testing::StoreFixture {
  static void SetUpTestSuite() { ensureApplication(); }

  ManualExecutor captureQueue{clock};
  std::unique_ptr<ProfileManager> store = makeStore();
  std::vector<bool> captures;  // includeFirefoxTabs of each capture
  bool needsCompanion = false;
  int closeRequests = 0;

  std::unique_ptr<CaptureSetupView> open() {
    CaptureSetupController::Dependencies controller{*store,
                                                    *settings,
                                                    mainThread,
                                                    captureQueue,
                                                    [this](const std::string& name, bool tabs) {
                                                      captures.push_back(tabs);
                                                      return CapturedSetup{workspace(name), {}};
                                                    },
                                                    [this] { return needsCompanion; },
                                                    {},
                                                    {},
                                                    [] { return true; },
                                                    [this] { ++closeRequests; }};
    FirefoxSetupSheetModel::Dependencies sheet{
        *settings, mainThread, [] { return 1; }, [this] { return needsCompanion; }, {}, {}, "", {}};
    auto view = std::make_unique<CaptureSetupView>(CaptureSetupView::Dependencies{controller, sheet});
    view->show();
    QApplication::setActiveWindow(view.get());
    mainThread.advanceBy(Seconds(CaptureSetupView::kNameFocusDelaySeconds));
    return view;
  }
  BrowserProfile saved(const std::string& name) {
    BrowserProfile p = workspace(name);
    store->addProfile(p, WorkspaceCreationSource::manual);
    return p;
  }
};

TEST_F(CaptureWindow, ReturnInTheNameFieldStartsTheCaptureAndTheButtonKeepsItsWidth) {
  auto view = open();
  EXPECT_TRUE(view->nameField()->hasFocus()) << "the name field takes the focus when the card is shown";
  EXPECT_FALSE(view->primaryButton()->isEnabled());
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  EXPECT_EQ(view->noticeTexts(), (std::vector<QString>{"Please enter a workspace name."}));

  QTest::keyClicks(view->nameField(), "Focus");
  EXPECT_TRUE(view->primaryButton()->isEnabled());
  EXPECT_EQ(view->primaryButton()->text(), "Create Workspace");
  const int width = view->primaryButton()->width();
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  EXPECT_TRUE(view->controller().isCapturing());
  EXPECT_TRUE(view->noticeTexts().empty()) << "the error is cleared when the capture starts";
  EXPECT_EQ(view->primaryButton()->text(), "Capturing\u2026");
  EXPECT_EQ(view->primaryButton()->accessibleName(), "Capturing current setup");
  EXPECT_FALSE(view->primaryButton()->isEnabled());
  EXPECT_FALSE(view->nameField()->isEnabled());
  EXPECT_TRUE(view->cancelButton()->isEnabled());
  QApplication::processEvents();
  EXPECT_EQ(view->primaryButton()->width(), width);

  captureQueue.runUntilIdle();
  mainThread.runUntilIdle();
  ASSERT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(store->profiles()[0].name, "Focus");
  EXPECT_EQ(closeRequests, 1);
}

TEST_F(CaptureWindow, ThePopUpKeepsItsMenuWhileTheNamesStayAndFollowsTheIdWhenTheyChange) {
  BrowserProfile a = saved("Alpha");
  BrowserProfile b = saved("Beta");
  BrowserProfile twin = saved("Beta");
  store->setSelectedProfileId(b.id);
  auto view = open();
  view->modeControl()->segment(CaptureDestinationMode::replaceExisting)->click();
  CaptureWorkspacePopUpButton* popUp = view->workspacePopUp();
  EXPECT_TRUE(popUp->isVisible());
  EXPECT_FALSE(view->nameField()->isVisible());
  EXPECT_EQ(popUp->count(), 3);
  EXPECT_EQ(popUp->currentIndex(), 1) << "starts on the selected workspace";
  EXPECT_EQ(view->primaryButton()->text(), "Replace Workspace");

  const int rebuilds = popUp->rebuildCount();
  store->setSelectedProfileId(a.id);  // the window re-renders; the names are unchanged
  EXPECT_EQ(popUp->rebuildCount(), rebuilds);
  EXPECT_EQ(popUp->currentIndex(), 1);

  popUp->setCurrentIndex(2);
  emit popUp->activated(2);  // the second "Beta"
  EXPECT_EQ(view->controller().replacementTargetID(), twin.id);

  store->renameProfile(a.id, "Zulu");
  EXPECT_EQ(popUp->rebuildCount(), rebuilds + 1);
  EXPECT_EQ(popUp->currentIndex(), 2) << "the selection follows the id";
  EXPECT_EQ(popUp->itemText(0), "Zulu");

  view->modeControl()->segment(CaptureDestinationMode::newWorkspace)->click();
  EXPECT_TRUE(view->nameField()->isVisible());
  EXPECT_EQ(view->primaryButton()->text(), "Create Workspace");
}

TEST_F(CaptureWindow, TheSheetTakesTheCardsPlaceAndHandsBackItsChoice) {
  needsCompanion = true;
  auto view = open();
  QTest::keyClicks(view->nameField(), "Tabs");
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  ASSERT_NE(view->sheet(), nullptr);
  EXPECT_TRUE(view->sheet()->isVisible());
  EXPECT_FALSE(view->card()->isVisible());
  EXPECT_EQ(view->sheet()->primaryButton()->text(), "Set Up Extension");

  view->sheet()->primaryButton()->click();  // no companion address in this build
  EXPECT_EQ(view->sheet()->primaryButton()->text(), "Check Connection");
  EXPECT_EQ(view->sheet()->model().message(), FirefoxSetupSheetModel::kNotAvailable);
  EXPECT_EQ(view->sheet()->height(), 720 + 48);

  view->sheet()->withoutTabsButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(view->sheet(), nullptr);
  EXPECT_TRUE(view->card()->isVisible());
  captureQueue.runUntilIdle();
  EXPECT_EQ(captures, (std::vector<bool>{false}));
}

TEST_F(CaptureWindow, TheNoticeClosesAfterEightSecondsAndANewOneReplacesTheOld) {
  CaptureNoticeToast toast(mainThread);
  toast.showSaved("first");
  ASSERT_NE(toast.panel(), nullptr);
  QPointer<QWidget> first = toast.panel();
  EXPECT_EQ(first->width(), CaptureNoticeToast::kWidth);
  EXPECT_EQ(first->windowTitle(), "Workspace saved");
  EXPECT_EQ(toast.lastAnnouncement(), "Workspace saved. first");
  EXPECT_TRUE(first->testAttribute(Qt::WA_ShowWithoutActivating));

  mainThread.advanceBy(Seconds(5));
  toast.showReplaced("w1\nw2");
  QPointer<QWidget> second = toast.panel();
  QApplication::processEvents();
  EXPECT_TRUE(!first || !first->isVisible()) << "the first closes at once";
  EXPECT_EQ(toast.lastAnnouncement(), "Workspace replaced. w1\nw2");
  mainThread.advanceBy(Seconds(3.5));
  EXPECT_EQ(toast.panel(), second) << "the first one's timer does not close the second";
  mainThread.advanceBy(Seconds(4.5));
  EXPECT_EQ(toast.panel(), nullptr);
}

TEST_F(CaptureWindow, OnceClickedTheNoticeClosesOnEscape) {
  CaptureNoticeToast toast(mainThread);
  toast.showSaved("first");
  QPointer<QWidget> panel = toast.panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating)) << "showing it takes no focus";

  // A click into the notice makes it the active window, as the window manager does.
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.data()));
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
  EXPECT_EQ(toast.panel(), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(!panel || !panel->isVisible());
}

}  // namespace
}  // namespace lw
