/*
 * Drives the recovery view with mouse clicks and a key press, checking its texts, its buttons and
 * the actions they reach. One fixture feeds the view model hand-made load errors and records
 * start, quit and reveal calls in its own fields. The other writes broken JSON and lets a real
 * store produce the error, so the backup and the data file on disk can be checked too. Both build
 * a model first and then hand it to the view.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "platform/filemanager/file_manager.h"
#include "store/store_fixture.h"
#include "support/view_texts.h"
#include "ui/main/profile_load_recovery_view.h"
#include "ui/main/profile_load_recovery_view_model.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

const fs::path kFile = "/home/u/.local/share/Larchwise/syncable_profiles.json";
const fs::path kBackup = "/home/u/.local/share/Larchwise/syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";

// QApplication needs argc and argv for as long as it lives, hence the statics. Qt allows one
// application object per process, so the instance check lets both suites call this in either
// order.
struct RecoveryViewApp {
  static void ensure() {
    static int argc = 1;
    static char name[] = "recovery_view_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
};

struct RecoveryView : ::testing::Test {
  static void SetUpTestSuite() { RecoveryViewApp::ensure(); }

  int started = 0;
  int quits = 0;
  std::vector<fs::path> revealed;

  // The actions are positional: start empty, quit, reveal. The first two take no arguments, so
  // swapping them would still compile but count into the wrong field. They capture the fixture, so
  // the model must not outlive the test.
  std::unique_ptr<ProfileLoadRecoveryViewModel> makeModel(std::optional<ProfileLoadError> error) {
    return std::make_unique<ProfileLoadRecoveryViewModel>(
        std::move(error), ProfileLoadRecoveryViewModel::Actions{[this] { ++started; }, [this] { ++quits; },
                                                                [this](const fs::path& p) { revealed.push_back(p); }});
  }

  // The name must match the widget's object name and W its type. EXPECT records a miss without
  // ending the test, so the caller then gets null.
  template <class W>
  static W* child(QWidget& view, const char* name) {
    auto* w = view.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  static QMessageBox* confirmation(QWidget& view) { return view.findChild<QMessageBox*>("emptyConfirmation"); }
};

TEST_F(RecoveryView, UndecodableFileShowsErrorBackupAndTheThreeActions) {
  auto model = makeModel(ProfileLoadError::decodeFailedWithExistingData(kFile, kBackup, {"bad json", 0}));
  ProfileLoadRecoveryView view(*model);
  view.show();

  EXPECT_EQ(child<QLabel>(view, "title")->text(), "Workspace Data Could Not Be Loaded");
  EXPECT_EQ(
      child<QLabel>(view, "message")->text(),
      "Larchwise could not decode your workspace data (syncable_profiles.json). A timestamped backup was saved in "
      "the same folder.");
  EXPECT_EQ(child<QLabel>(view, "backupName")->accessibleName(),
            "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json");
  // The whole name shows in a main window 800 x 600, and so does every other text.
  view.resize(800, 560);
  // Lets pending resize and layout events run, so the text checks measure the 800 x 560 layout.
  QApplication::processEvents();
  EXPECT_EQ(testing::cutTexts(view), testing::Texts{});
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(view)), testing::Texts{});

  auto* show = child<QPushButton>(view, "showBackupButton");
  ASSERT_TRUE(show->isEnabled());
  QTest::mouseClick(show, Qt::LeftButton);
  EXPECT_EQ(revealed, std::vector<fs::path>{kBackup});

  // Cancel changes nothing; confirming starts empty once.
  auto* startEmpty = child<QPushButton>(view, "startEmptyButton");
  ASSERT_TRUE(startEmpty->isEnabled());
  QTest::mouseClick(startEmpty, Qt::LeftButton);
  ASSERT_NE(confirmation(view), nullptr);
  EXPECT_EQ(confirmation(view)->text(), "Start with empty workspaces?");
  QTest::mouseClick(child<QPushButton>(*confirmation(view), "cancelEmptyButton"), Qt::LeftButton);
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(model->showingEmptyConfirmation());
  QApplication::processEvents();

  QTest::mouseClick(startEmpty, Qt::LeftButton);
  // The cancelled box may still be a child of the view under the same name, so the search takes
  // the visible one instead of the first match.
  QMessageBox* box = nullptr;
  for (auto* b : view.findChildren<QMessageBox*>("emptyConfirmation"))
    if (b->isVisible()) box = b;
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(child<QPushButton>(*box, "confirmEmptyButton"), Qt::LeftButton);
  EXPECT_EQ(started, 1);

  QTest::mouseClick(child<QPushButton>(view, "quitButton"), Qt::LeftButton);
  EXPECT_EQ(quits, 1);
}

TEST_F(RecoveryView, UnreadableFileNamesNoBackupAndOffersOnlyQuit) {
  auto model = makeModel(ProfileLoadError::fileUnreadable(kFile, {"Permission denied", 13}));
  ProfileLoadRecoveryView view(*model);
  view.show();

  EXPECT_EQ(child<QLabel>(view, "message")->text(),
            "Larchwise could not read your workspace file (syncable_profiles.json).");
  EXPECT_EQ(view.findChild<QWidget*>("backupRow"), nullptr);
  EXPECT_FALSE(child<QPushButton>(view, "showBackupButton")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(view, "startEmptyButton")->isEnabled());
  EXPECT_EQ(child<QLabel>(view, "details")->text().indexOf("backup"), -1);

  // Goes past the disabled button straight to the model: request and confirm must have no effect
  // when the error names no backup.
  model->requestStartWithEmptyProfiles();
  model->confirmStartWithEmptyProfiles();
  EXPECT_EQ(started, 0) << "the unreadable data is in no backup, so starting empty would lose it";
}

// Differs from the first test's error just by nullopt for the copy, so for a decode failure the
// backup path decides whether reveal and start empty are offered.
TEST_F(RecoveryView, ADecodeFailureWithoutACopyClaimsNoBackup) {
  auto model = makeModel(ProfileLoadError::decodeFailedWithExistingData(kFile, std::nullopt, {"bad json", 0}));
  ProfileLoadRecoveryView view(*model);
  EXPECT_EQ(view.findChild<QWidget*>("backupRow"), nullptr);
  EXPECT_FALSE(child<QPushButton>(view, "showBackupButton")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(view, "startEmptyButton")->isEnabled());
  EXPECT_EQ(child<QLabel>(view, "message")->text().indexOf("backup was saved"), -1);
}

TEST_F(RecoveryView, ReturnQuits) {
  auto model = makeModel(ProfileLoadError::decodeFailedWithExistingData(kFile, kBackup, {"bad json", 0}));
  ProfileLoadRecoveryView view(*model);
  view.show();
  // The focus is put on the view rather than on a button, so Return has to reach quit through the
  // view and must not start empty.
  QApplication::setActiveWindow(&view);
  view.setFocus();
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(started, 0);
}

}  // namespace

namespace testing {
namespace {

struct RecoveryOverStore : StoreFixture {
  static void SetUpTestSuite() { RecoveryViewApp::ensure(); }
};

TEST_F(RecoveryOverStore, ShowsTheRealBackupAndStartingEmptyWritesNothing) {
  // The broken file must be in place before makeStore, whose load already sets the failed status
  // read below.
  write(syncableFile(), "[{\"id\": broken");
  auto store = makeStore();
  ASSERT_TRUE(store->lastLoadStatus().isFailed());
  FakeFileManager fileManager;
  int quits = 0;
  auto model = ProfileLoadRecoveryViewModel::forStore(*store, fileManager, [&] { ++quits; });
  ProfileLoadRecoveryView view(model);
  view.show();

  // The stamp is a time with hyphens for colons: 14-05-09Z is 14:05:09 UTC. Expecting the exact
  // name relies on the fixture's store using that fixed time.
  const fs::path backup = dataDir() / "syncable_profiles.decode-failed-2025-03-07T14-05-09Z.json";
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_EQ(view.findChild<QLabel*>("backupName")->accessibleName().toStdString(), backup.filename().string());
  QTest::mouseClick(view.findChild<QPushButton*>("showBackupButton"), Qt::LeftButton);
  EXPECT_EQ(fileManager.revealed, std::vector<fs::path>{backup});

  QTest::mouseClick(view.findChild<QPushButton*>("startEmptyButton"), Qt::LeftButton);
  auto* box = view.findChild<QMessageBox*>("emptyConfirmation");
  ASSERT_NE(box, nullptr);
  QTest::mouseClick(box->findChild<QPushButton*>("confirmEmptyButton"), Qt::LeftButton);
  // Confirming changes the store in memory alone: the status becomes success and the profiles are
  // empty, while the broken text stays on disk.
  EXPECT_TRUE(store->lastLoadStatus().isSuccess());
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_EQ(read(syncableFile()), "[{\"id\": broken") << "unchanged until the next save";
  EXPECT_EQ(quits, 0);
}

}  // namespace
}  // namespace testing
}  // namespace lw
