// The capture window's widgets over a real store, offscreen: keys, the workspace pop-up, the
// Firefox sheet in place of the card, and the result notice on injected time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "base/files.h"
#include "store/store_fixture.h"
#include "support/qt_application.h"
#include "support/view_texts.h"
#include "ui/capture/capture_controls.h"
#include "ui/capture/capture_notice_toast.h"
#include "ui/capture/capture_setup_view.h"
#include "ui/capture/firefox_capture_setup_sheet.h"

namespace lw {
namespace {

using testing::workspace;
using Choice = FirefoxCaptureBridge::Choice;

// Each test gets a new fixture, and every view it opens calls back into it through lambdas that
// capture this. A view must therefore go before the fixture does, which holds because the tests
// keep their views in local variables. The flags are read at the moment of the call, so a test can
// change one while a sheet is open and have the sheet's next check see it.
struct CaptureWindow : testing::StoreFixture {
  static void SetUpTestSuite() { ensureApplication(); }

  // A queue apart from mainThread but on the same clock. A capture waits here until the test
  // drains it, which lets a test look at the window while the capture is still running.
  ManualExecutor captureQueue{clock};
  std::unique_ptr<ProfileManager> store = makeStore();
  std::vector<bool> captures;  // includeFirefoxTabs of each capture
  bool needsCompanion = false;
  bool needsChromiumCompanion = false;
  // Counts the calls to the controller's close callback, so a test can tell one request from
  // several.
  int closeRequests = 0;
  files::TemporaryDirectory dir;
  std::filesystem::path shipped;  // the companion file the build ships, when it ships one
  // Paths handed to the sheet's offer callback, in call order. Repeats are kept, so offering the
  // same file twice shows as two entries.
  std::vector<std::filesystem::path> offered;
  // Must stay below dir, because its initialiser reads dir.path(). Only the path is made here; the
  // Chromium test creates the folder by writing a manifest into it.
  std::filesystem::path chromiumFolder = dir.path() / "share/larchwise/ChromiumCompanion";

  // Opens the view as its own window, or inside the given one, which must already have a layout.
  // In the second case the layout makes the view a child of the window while the returned pointer
  // still owns it, so the caller has to declare the window first: the view is then destroyed first
  // and takes itself off its parent.
  std::unique_ptr<CaptureSetupView> open(QWidget* window = nullptr) {
    CaptureSetupController::Dependencies controller{*store,
                                                    *settings,
                                                    mainThread,
                                                    captureQueue,
                                                    [this](const std::string& name, bool tabs) {
                                                      // Records only the flag; the name typed into the
                                                      // card comes back as the name of the captured
                                                      // workspace.
                                                      captures.push_back(tabs);
                                                      return CapturedSetup{workspace(name), {}};
                                                    },
                                                    [this] { return needsCompanion; },
                                                    {},
                                                    {},
                                                    [] { return true; },
                                                    [this] { ++closeRequests; },
                                                    [this] { return needsChromiumCompanion; }};
    // Used as it stands for Firefox and as the starting point for Chromium below. Its lambdas hold
    // the fixture rather than copies of its fields, so shipped and needsCompanion may be set after
    // the fixture is built.
    FirefoxSetupSheetModel::Dependencies sheet{*settings,
                                               mainThread,
                                               [] { return 1; },
                                               [this] { return needsCompanion; },
                                               [this]() -> Result<std::filesystem::path> { return shipped; },
                                               {},
                                               "",
                                               {},
                                               [this](const std::filesystem::path& f) { offered.push_back(f); }};
    // Builds the Chromium dependencies on each call from a copy of the Firefox ones and overrides
    // what differs. The offer callback is kept from the copy, so a file offered from the Chromium
    // sheet would also land in offered.
    auto chromium = [this, sheet] {
      FirefoxSetupSheetModel::Dependencies d = sheet;
      d.runningBrowserCount = [] { return 1; };
      // Without its own flag here, the Chromium sheet would follow needsCompanion and the two
      // browsers could not be set up separately.
      d.needsCompanionSetup = [this] { return needsChromiumCompanion; };
      d.browser = CompanionBrowser::chromium;
      d.browserName = "Chromium";
      d.extensionsPage = "chrome://extensions";
      d.chromiumCompanionFolder = chromiumFolder;
      return d;
    };
    auto view = std::make_unique<CaptureSetupView>(CaptureSetupView::Dependencies{controller, sheet, chromium});
    if (window) {
      window->layout()->addWidget(view.get());
      window->show();
    } else {
      view->show();
    }
    // A widget has keyboard focus only inside the active window, so the window is activated before
    // the delayed focus is due. view->window() is the view itself when it stands alone and the
    // outer window otherwise.
    QApplication::setActiveWindow(view->window());
    // The name field takes the focus only after this delay. It passes on the manual clock, so no
    // real time is spent waiting.
    mainThread.advanceBy(Seconds(CaptureSetupView::kNameFocusDelaySeconds));
    return view;
  }
  // Adds a workspace as if made by hand and returns it, so that the test can compare ids. Names
  // need not be unique: the pop-up test saves "Beta" twice.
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
  // With an empty name the button is disabled, but Return in the field still reaches the check and
  // gives the user a reason instead of doing nothing.
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  EXPECT_EQ(view->noticeTexts(), (std::vector<QString>{"Please enter a workspace name."}));

  QTest::keyClicks(view->nameField(), "Focus");
  EXPECT_TRUE(view->primaryButton()->isEnabled());
  EXPECT_EQ(view->primaryButton()->text(), "Create Workspace");
  // Taken while the longer label is showing, for comparison once the shorter "Capturing" label has
  // replaced it.
  const int width = view->primaryButton()->width();
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  // The capture is queued but has not run, so the window stays in its busy state for the checks
  // that follow.
  EXPECT_TRUE(view->controller().isCapturing());
  EXPECT_TRUE(view->noticeTexts().empty()) << "the error is cleared when the capture starts";
  EXPECT_EQ(view->primaryButton()->text(), "Capturing\u2026");
  EXPECT_EQ(view->primaryButton()->accessibleName(), "Capturing current setup");
  EXPECT_FALSE(view->primaryButton()->isEnabled());
  EXPECT_FALSE(view->nameField()->isEnabled());
  EXPECT_TRUE(view->cancelButton()->isEnabled());
  // Lets any pending layout pass happen first; otherwise the old width could be read before the
  // new label had a chance to change it.
  QApplication::processEvents();
  EXPECT_EQ(view->primaryButton()->width(), width);

  // The capture queue goes first, then the main thread, where the result is picked up and saved.
  // Draining only the first would leave the outcome undelivered.
  captureQueue.runUntilIdle();
  mainThread.runUntilIdle();
  ASSERT_EQ(store->profiles().size(), 1u);
  EXPECT_EQ(store->profiles()[0].name, "Focus");
  EXPECT_EQ(closeRequests, 1);
}

TEST_F(CaptureWindow, ThePopUpKeepsItsMenuWhileTheNamesStayAndFollowsTheIdWhenTheyChange) {
  BrowserProfile a = saved("Alpha");
  BrowserProfile b = saved("Beta");
  // Has the same name as b, so only the id tells the two entries apart.
  BrowserProfile twin = saved("Beta");
  // The entries are Alpha at 0, Beta at 1 and the twin at 2, so selecting b makes the pop-up start
  // at 1.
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
  // Selecting another workspace in the store must not move a replacement target already set in the
  // window: the index stays at 1 although a sits at 0.
  store->setSelectedProfileId(a.id);  // the window re-renders; the names are unchanged
  EXPECT_EQ(popUp->rebuildCount(), rebuilds);
  EXPECT_EQ(popUp->currentIndex(), 1);

  // Setting the index from code does not emit activated, which Qt reserves for a user's choice, so
  // the signal is emitted by hand on the next line.
  popUp->setCurrentIndex(2);
  emit popUp->activated(2);  // the second "Beta"
  EXPECT_EQ(view->controller().replacementTargetID(), twin.id);

  // A changed name does rebuild the menu, exactly once. Zulu keeps position 0 since the entries
  // are not sorted by name, and the twin is found again at 2 by its id, where a lookup by name
  // could have landed on the first Beta.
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
  // With the companion still needed, Return brings up the sheet and the capture waits for the
  // choice made there.
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  ASSERT_NE(view->sheet(), nullptr);
  EXPECT_TRUE(view->sheet()->isVisible());
  EXPECT_FALSE(view->card()->isVisible());
  EXPECT_EQ(view->sheet()->primaryButton()->text(), "Set Up Extension");

  view->sheet()->primaryButton()->click();  // no companion address in this build
  EXPECT_EQ(view->sheet()->primaryButton()->text(), "Check Connection");
  EXPECT_EQ(view->sheet()->model().message(), FirefoxSetupSheetModel::kNotAvailable);
  // The height is 768 or the screen's free height, whichever is smaller: 768 on a screen with 1000
  // free, 600 on one with 600 free.
  EXPECT_EQ(view->sheet()->height(), std::min(720 + 48, view->screen()->availableGeometry().height()));

  view->sheet()->withoutTabsButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(view->sheet(), nullptr);
  EXPECT_TRUE(view->card()->isVisible());
  captureQueue.runUntilIdle();
  // The choice alone carries on with the capture begun by Return, once and without the tabs; no
  // second press in the card is needed.
  EXPECT_EQ(captures, (std::vector<bool>{false}));
}

// The window sits low on the screen, as a centred capture window does when the sheet grows to 768
// with its message: the window moves up into the screen's free area (the sheet shrinking to it on a
// shorter screen, its body scrolling), and both buttons stay on the screen.
TEST_F(CaptureWindow, TheSheetFitsTheScreenWithItsButtonsInSight) {
  needsCompanion = true;
  // Without a frame, frameGeometry() is the area of the panel itself and the checks below need no
  // allowance for a title bar.
  QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
  new QVBoxLayout(&panel);
  // With no margins the panel is as tall as the view, so the sheet's height is the window's
  // height.
  panel.layout()->setContentsMargins(0, 0, 0, 0);
  panel.move(100, 380);
  // Declared after the panel so that it is destroyed before it; the other way round the panel
  // would delete a child that this pointer still owns.
  auto view = open(&panel);
  QTest::keyClicks(view->nameField(), "Tabs");
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  ASSERT_NE(view->sheet(), nullptr);
  view->sheet()->primaryButton()->click();
  ASSERT_TRUE(view->sheet()->model().message());
  QApplication::processEvents();

  const QRect free = panel.screen()->availableGeometry();
  // A sheet of 768 starting at 380 would end at 1148. With 800 free from the top the last row is
  // 799, so the window has to move. On a screen tall enough to hold it where it is, the test stops
  // here, as the checks below would prove nothing.
  ASSERT_GT(380 + 720 + 48, free.bottom()) << "the case this test is for";
  EXPECT_TRUE(free.contains(panel.frameGeometry()))
      << "window " << panel.frameGeometry().y() << "+" << panel.frameGeometry().height() << " in " << free.y() << "+"
      << free.height() << ", sheet " << view->sheet()->height();
  for (QPushButton* button : {view->sheet()->primaryButton(), view->sheet()->withoutTabsButton()}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_TRUE(button->isVisible());
    // Global coordinates, since the screen's free area is given in them.
    const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(free.contains(onScreen));
    // Lying on the screen is not enough: a button could still be cut off by a shrunken sheet, so
    // its place inside the sheet is checked as well.
    EXPECT_TRUE(view->sheet()->rect().contains(QRect(button->mapTo(view->sheet(), QPoint(0, 0)), button->size())));
  }
  // Only a sheet cut below 768 has to scroll. With 600 free the body must have a scroll range;
  // with 800 the sheet fits and nothing is asked of it.
  if (free.height() < 720 + 48) {
    EXPECT_GT(view->sheet()->body()->verticalScrollBar()->maximum(), 0) << "the rest scrolls";
  }
}

// The packed companion is unsigned: after the user allows unsigned add-ons, "Try Again" hands the
// same file to Firefox once more.
TEST_F(CaptureWindow, TryAgainOffersTheUnsignedCompanionOnceMore) {
  needsCompanion = true;
  // Set before the sheet is opened; the sheet asks for the path through a lambda that reads this
  // field.
  shipped = dir.path() / "larchwise-companion.xpi";
  ASSERT_TRUE(files::writeAtomically(shipped, "PK"));
  auto view = open();
  QTest::keyClicks(view->nameField(), "Tabs");
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  ASSERT_NE(view->sheet(), nullptr);
  EXPECT_FALSE(view->sheet()->tryAgainButton()->isVisible()) << "nothing offered yet";
  view->sheet()->primaryButton()->click();
  EXPECT_EQ(offered, (std::vector<std::filesystem::path>{shipped}));
  EXPECT_EQ(view->sheet()->model().message(), FirefoxSetupSheetModel::kUnsignedCompanion);
  ASSERT_TRUE(view->sheet()->tryAgainButton()->isVisible());
  view->sheet()->tryAgainButton()->click();
  // The second entry is the same path again, which shows that the retry does not look for another
  // file.
  EXPECT_EQ(offered, (std::vector<std::filesystem::path>{shipped, shipped}));

  // Nothing tells the sheet about the change. Its check, repeated each second, finds it when the
  // clock moves on.
  needsCompanion = false;  // the companion connected
  mainThread.advanceBy(Seconds(1));
  EXPECT_EQ(view->sheet()->model().state(), FirefoxSetupSheetModel::State::ready);
  EXPECT_FALSE(view->sheet()->tryAgainButton()->isVisible());
}

// A running Chromium without its companion gets the same sheet: the steps of "Load unpacked" with
// the folder to choose (copied on request), and the connection checked every second.
TEST_F(CaptureWindow, ChromiumGetsTheSheetWithTheLoadUnpackedStepsAndAConnectionCheck) {
  needsChromiumCompanion = true;
  // Written before the sheet opens, because the sheet shows no message only when the folder is
  // there.
  ASSERT_TRUE(files::writeAtomically(chromiumFolder / "manifest.json", "{}"));
  auto view = open();
  QTest::keyClicks(view->nameField(), "Tabs");
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  ASSERT_NE(view->sheet(), nullptr);
  // The reference, like steps below, is good only until the sheet closes. After the last click on
  // its button only view->sheet() may be asked.
  FirefoxCaptureSetupSheet& sheet = *view->sheet();
  EXPECT_EQ(sheet.withoutTabsButton()->accessibleName(), "Capture without Chromium tabs");
  sheet.primaryButton()->click();
  EXPECT_EQ(sheet.findChild<QLabel*>("firefoxSetupTitle")->text(), "Connect Chromium");
  EXPECT_FALSE(sheet.model().message()) << "the folder is there; nothing to warn about";
  auto* steps = sheet.findChild<QWidget*>("loadUnpackedSteps");
  ASSERT_NE(steps, nullptr);
  EXPECT_TRUE(steps->isVisible());
  QStringList texts;
  // The labels are joined, so the check does not depend on which of them carries the words or on
  // their order.
  for (auto* label : steps->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.join('\n').contains("Load unpacked")) << texts.join(" | ").toStdString();
  EXPECT_EQ(sheet.findChild<QLabel*>("chromiumCompanionFolder")->accessibleName(),
            QString::fromStdString(chromiumFolder.string()));
  sheet.findChild<QPushButton*>("copyCompanionFolder")->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(chromiumFolder.string()));
  EXPECT_TRUE(offered.empty()) << "nothing is handed to Firefox";

  needsChromiumCompanion = false;
  mainThread.advanceBy(Seconds(1));
  EXPECT_EQ(sheet.findChild<QLabel*>("firefoxSetupTitle")->text(), "Chromium is ready");
  EXPECT_FALSE(steps->isVisible());
  // In the ready state the main button goes on with the capture and includes the tabs, hence the
  // true in captures, where the button for going without them gives false.
  sheet.primaryButton()->click();
  QApplication::processEvents();
  EXPECT_EQ(view->sheet(), nullptr);
  captureQueue.runUntilIdle();
  EXPECT_EQ(captures, (std::vector<bool>{true}));
}

// The card in both modes and the sheet in each state, Firefox's and Chromium's: this desktop's words,
// every text whole.
TEST_F(CaptureWindow, EveryCardAndSheetSpeaksLinuxAndShowsItsTextsWhole) {
  // Both checks compare with an empty list instead of testing for emptiness, so a failure prints
  // the offending texts.
  const auto walk = [](QWidget& shown) {
    QApplication::processEvents();
    EXPECT_EQ(testing::foreignWords(testing::readableTexts(shown)), testing::Texts{});
    EXPECT_EQ(testing::cutTexts(shown), testing::Texts{});
  };
  // Gives the replace mode a workspace to list when the card is switched to it.
  saved("Existing");
  needsCompanion = true;
  auto view = open();
  walk(*view);
  view->modeControl()->segment(CaptureDestinationMode::replaceExisting)->click();
  walk(*view);
  view->modeControl()->segment(CaptureDestinationMode::newWorkspace)->click();
  QTest::keyClicks(view->nameField(), "Tabs");
  QTest::keyClick(view->nameField(), Qt::Key_Return);
  ASSERT_NE(view->sheet(), nullptr);
  walk(*view->sheet());  // Intro
  view->sheet()->primaryButton()->click();
  walk(*view->sheet());  // Connecting, with its message
  needsCompanion = false;
  mainThread.advanceBy(Seconds(1));
  walk(*view->sheet());  // Ready
  view->sheet()->withoutTabsButton()->click();
  QApplication::processEvents();

  // needsCompanion is false by now, so the sheet that opens next is Chromium's.
  needsChromiumCompanion = true;
  auto chromium = open();
  QTest::keyClicks(chromium->nameField(), "Tabs");
  QTest::keyClick(chromium->nameField(), Qt::Key_Return);
  ASSERT_NE(chromium->sheet(), nullptr);
  chromium->sheet()->primaryButton()->click();
  walk(*chromium->sheet());
}

TEST_F(CaptureWindow, TheNoticeClosesAfterEightSecondsAndANewOneReplacesTheOld) {
  // The toast takes its time from mainThread, so the eight seconds pass only when the test
  // advances the clock.
  CaptureNoticeToast toast(mainThread);
  toast.showSaved("first");
  ASSERT_NE(toast.panel(), nullptr);
  // A QPointer turns null when its widget is deleted, so the panel can still be asked about after
  // the toast has dropped it.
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
  // The clock is now at 8.5, past the first notice's end at 8, while the second, shown at 5, is
  // due at 13.
  mainThread.advanceBy(Seconds(3.5));
  EXPECT_EQ(toast.panel(), second) << "the first one's timer does not close the second";
  // 8.5 and 4.5 make 13, exactly eight seconds after the second notice was shown.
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
  // Activation arrives through the event loop, so the test waits for it; a key sent earlier could
  // find no focused window.
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel.data()));
  // Sent to whichever window has the focus, not straight to the panel, so it also proves that the
  // click gave the notice the keyboard.
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
  // The toast lets go of its panel at once, while the widget itself may be hidden or deleted a
  // little later; the last check accepts either.
  EXPECT_EQ(toast.panel(), nullptr);
  QApplication::processEvents();
  EXPECT_TRUE(!panel || !panel->isVisible());
}

}  // namespace
}  // namespace lw
