// The deep-link picker sheet offscreen: its cards, the add confirmation and Save.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "base/clock.h"
#include "support/launch_fakes.h"
#include "support/qt_application.h"
#include "support/view_texts.h"
#include "ui/pickers/deeplink_picker_view.h"

namespace lw {
namespace {

// The services below know Spotify as installed and find nothing for Linear, which gives one card
// of each kind.
const std::string kSpotify = "com.spotify.client";
const std::string kLinear = "com.linear";

struct DeeplinkPickerViewTest : ::testing::Test {
  // Qt needs its application object before the first widget is made, and one serves the whole
  // suite.
  static void SetUpTestSuite() { ensureApplication(); }
  FakeClock clock;
  testing::RecordingDeeplinkLauncher launcher;
  // The third member is a factory that returns the lookup, not the lookup itself, hence the lambda
  // inside a lambda.
  DeeplinkPickerPresenter::Services services{launcher, clock,
                                             [] {
                                               return [](const std::string& id) -> std::optional<std::string> {
                                                 if (id == kSpotify) return "/apps/spotify.desktop";
                                                 return std::nullopt;
                                               };
                                             },
                                             [](const std::string& path) -> std::optional<std::string> {
                                               if (path == "/apps/spotify.desktop") return "spotify";
                                               return std::nullopt;
                                             }};
  std::vector<QuickLink> saved;
  std::vector<ApplicationInfo> added;

  // Opens the sheet with an empty workspace, so no card starts as already added. The tests need it
  // on screen because they click in it and ask what is visible. EXPECT is used since ASSERT cannot
  // return from a function that gives back a value.
  std::unique_ptr<DeeplinkPickerView> sheet() {
    auto view = std::make_unique<DeeplinkPickerView>(
        std::vector<ApplicationInfo>{}, [this](const QuickLink& link) { saved.push_back(link); },
        [this](const ApplicationInfo& app) { added.push_back(app); }, services);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
  }
  // findChildren also returns hidden widgets, so the first visible one with the name is taken. The
  // result is null when none is showing.
  static QPushButton* button(QWidget* in, const char* name) {
    for (auto* b : in->findChildren<QPushButton*>(name))
      if (b->isVisible()) return b;
    return nullptr;
  }
};

TEST_F(DeeplinkPickerViewTest, AMissingApplicationsCardIgnoresClicksAndAnInstalledOneAsksFirst) {
  auto view = sheet();
  EXPECT_EQ(view->size(), QSize(DeeplinkPickerView::kWidth, DeeplinkPickerView::kHeight));
  EXPECT_FALSE(view->backButton()->isVisible());
  EXPECT_EQ(view->trailingButton()->text(), "Cancel");

  PresetAppRow* linear = view->appRow(kLinear);
  ASSERT_TRUE(linear && linear->isVisible());
  EXPECT_EQ(linear->state(), PresetCardState::notInstalled);
  EXPECT_FALSE(linear->isEnabled());
  // Sent although the row is disabled: the model must neither change step nor open a confirmation.
  QTest::mouseClick(linear, Qt::LeftButton);
  EXPECT_EQ(view->model().step(), PickerStep::appList);
  EXPECT_EQ(view->model().confirmingAddAppIdentity(), std::nullopt);

  PresetAppRow* spotify = view->appRow(kSpotify);
  EXPECT_EQ(spotify->state(), PresetCardState::installedOnly);
  // The first click merely opens the confirmation; the application is added by the button inside
  // it.
  QTest::mouseClick(spotify, Qt::LeftButton);
  ASSERT_EQ(view->model().confirmingAddAppIdentity(), kSpotify);
  QPushButton* add = button(view.get(), "confirmAdd");
  ASSERT_NE(add, nullptr);
  add->click();
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(view->model().step(), PickerStep::actionList);
  EXPECT_TRUE(view->backButton()->isVisible());

  view->backButton()->click();
  // The row is fetched again, not read through the pointer taken before the add, so the check
  // holds even if the list was rebuilt.
  EXPECT_EQ(view->appRow(kSpotify)->state(), PresetCardState::inProfile);
  // Searching leaves only the matching cards and the custom row.
  QTest::keyClicks(view->searchField(), "spot");
  EXPECT_TRUE(view->appRow(kSpotify)->isVisible());
  EXPECT_FALSE(view->appRow(kLinear)->isVisible());
}

// The form's note says what its box does as the box stands, and the sheet speaks this desktop's
// words with every text whole.
TEST_F(DeeplinkPickerViewTest, TheRunOnLaunchNoteFollowsItsBoxAndEveryTextShowsWhole) {
  auto view = sheet();
  // Compared with an empty list, not just counted, so a failure prints the offending texts. Both
  // checks are repeated on the form at the end, because this first pass sees the application list.
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*view)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*view), testing::Texts{});
  QTest::mouseClick(view->findChild<CustomURLRow*>("customURLRow"), Qt::LeftButton);
  auto* box = view->findChild<QCheckBox*>("runOnLaunch");
  auto* note = view->findChild<QLabel*>("runOnLaunchNote");
  ASSERT_TRUE(box && note);
  // Three rounds see the box in its first state, in the other one and back again, so the test does
  // not depend on the default. The comparison also demands that the phrase is gone while the box
  // is off.
  for (int click = 0; click < 3; ++click) {
    SCOPED_TRACE(box->isChecked());
    EXPECT_EQ(note->text().contains("every time the workspace launches"), box->isChecked());
    box->click();
  }
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*view)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(*view), testing::Texts{});
}

TEST_F(DeeplinkPickerViewTest, SaveHandsBackOneLinkAndCloses) {
  auto view = sheet();
  int finished = 0;
  QObject::connect(view.get(), &QDialog::finished, [&] { ++finished; });
  QTest::mouseClick(view->findChild<CustomURLRow*>("customURLRow"), Qt::LeftButton);
  ASSERT_EQ(view->model().step(), PickerStep::fieldForm);
  // The same trailing button reads "Cancel" on the application list and becomes Save on the form.
  EXPECT_EQ(view->trailingButton()->text(), "Save");
  EXPECT_FALSE(view->trailingButton()->isEnabled());
  EXPECT_FALSE(view->testButton()->isEnabled());

  QTest::keyClicks(view->findChild<QLineEdit*>("label"), "Board");
  auto* url = view->findChild<QLineEdit*>("customURL");
  QTest::keyClicks(url, "board/7");
  EXPECT_FALSE(view->trailingButton()->isEnabled());  // not an absolute URL
  // Testing asks just for some URL, while saving needs an absolute one: "board/7" enables the
  // first and not the second.
  EXPECT_TRUE(view->testButton()->isEnabled());
  url->clear();
  QTest::keyClicks(url, "jira://board/7");
  ASSERT_TRUE(view->trailingButton()->isEnabled());

  view->testButton()->click();
  // The recording launcher completes at once here and the fake clock stands still, so the result
  // is there without waiting and the time is exactly zero.
  EXPECT_EQ(view->testResultLabel()->text(), "Opened in 0ms");

  view->trailingButton()->click();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].name, "Board");
  EXPECT_EQ(saved[0].url, "jira://board/7");
  EXPECT_FALSE(view->isVisible());
  // Saving closes the dialog, and its finished signal has to come once, not a second time from the
  // closing itself.
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace lw
