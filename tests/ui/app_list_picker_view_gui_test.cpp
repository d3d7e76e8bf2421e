// The installed-application sheets offscreen: loading, search, empty states, a pick, and a scan
// that ends after its sheet is gone.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <future>

#include "base/files.h"
#include "base/serial_queue.h"
#include "integrations/installed_applications.h"
#include "support/label_world.h"
#include "support/qt_application.h"
#include "support/view_texts.h"
#include "ui/pickers/app_list_picker_view.h"
#include "ui/pickers/picker_sheet_kit.h"

namespace lw {
namespace {

// Sheets share one set of services whose scan and delivery run only when a test calls
// finishScan(), so the loading state can be looked at for as long as needed.
struct AppListSheetTest : ::testing::Test {
  // Widgets cannot be created before the application object exists, so it is set up before the
  // first test of the suite.
  static void SetUpTestSuite() { ensureApplication(); }
  testing::LabelWorld world;
  ManualExecutor background{world.clock};
  // Declared before the scanned list, whose initializer writes a desktop file into this folder
  // through terminalEntry().
  files::TemporaryDirectory entries;
  // A terminal of the terminal table: it gets a "Startup Command" when added.
  std::string terminalEntry() {
    const auto path = entries.path() / "org.gnome.Terminal.desktop";
    EXPECT_TRUE(
        files::writeAtomically(path, "[Desktop Entry]\nType=Application\nName=Terminal\nExec=gnome-terminal\n"));
    return path.string();
  }
  std::vector<ApplicationInfo> scanned{makeInstalledApplicationInfo("Calculator", "/apps/calculator.desktop"),
                                       makeInstalledApplicationInfo("Files", "/apps/files.desktop"),
                                       makeInstalledApplicationInfo("Terminal", terminalEntry())};
  std::shared_ptr<const AppListServices> services = std::make_shared<const AppListServices>(
      AppListServices{[this] { return scanned; }, background, world.main, *world.labels});

  // Waits until the window is really on screen, so that the clicks and keys that follow reach a
  // sheet that has been laid out.
  template <class Sheet>
  void show(Sheet& sheet) {
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  }
  // The scan has to finish before the main executor has a result to deliver.
  void finishScan() {
    background.runUntilIdle();
    world.main.runUntilIdle();
  }
  static std::vector<std::string> rowNames(const AppListSheet& sheet) {
    std::vector<std::string> out;
    for (auto* row : sheet.rows()) out.push_back(row->app().name);
    return out;
  }
};

// The sheet, scanned, in this desktop's words with every text whole.
TEST_F(AppListSheetTest, SpeaksOfWorkspacesAndShowsItsTextsWhole) {
  std::vector<ApplicationInfo> workspace;
  AppListPickerView sheet(services, Binding<std::vector<ApplicationInfo>>::to(workspace));
  show(sheet);
  finishScan();
  // Lets the layout catch up with the rows that just arrived, as cut texts can be found only once
  // the labels have their final sizes.
  QApplication::processEvents();
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(sheet)), testing::Texts{});
  EXPECT_EQ(testing::cutTexts(sheet), testing::Texts{});
}

// Follows one sheet from the running scan to the pick. Files is in the workspace from the start;
// since it has no "a" in its name, only the two rows left after the search is cleared prove that
// it is hidden for being there.
TEST_F(AppListSheetTest, SearchesShowsItsEmptyStatesAndAddsTheClickedApp) {
  std::vector<ApplicationInfo> workspace{makeInstalledApplicationInfo("Files", "/apps/files.desktop")};
  AppListPickerView sheet(services, Binding<std::vector<ApplicationInfo>>::to(workspace));
  show(sheet);
  QTest::keyClicks(sheet.searchField(), "a");
  EXPECT_EQ(sheet.currentContent(), sheet.loadingView());  // still scanning, text or not
  finishScan();
  EXPECT_EQ(sheet.currentContent(), sheet.list());
  EXPECT_EQ(rowNames(sheet), (std::vector<std::string>{"Calculator", "Terminal"}));

  // Key clicks add to the text in the field, so without clearing it the search would be for
  // "axyz".
  sheet.searchField()->clear();
  QTest::keyClicks(sheet.searchField(), "xyz");
  ASSERT_EQ(sheet.currentContent(), sheet.emptyState());
  EXPECT_EQ(sheet.emptyState()->titleLabel()->text(), "No Matches");
  EXPECT_EQ(sheet.emptyState()->messageLabel()->text(), "No applications match 'xyz'");
  // The button is looked up by its object name, so renaming it in the view breaks this test.
  auto* clear = sheet.findChild<QToolButton*>("pickerClearSearch");
  ASSERT_TRUE(clear);
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_EQ(sheet.currentContent(), sheet.list());
  EXPECT_EQ(sheet.rows().size(), 2u);

  // Row 1 is Terminal, because Files is hidden, while in the scanned list it is entry 2. Clicking
  // a row both adds the app and closes the sheet as accepted.
  QTest::mouseClick(sheet.rows()[1], Qt::LeftButton);
  ASSERT_EQ(workspace.size(), 2u);
  EXPECT_EQ(workspace[1].name, "Terminal");
  EXPECT_EQ(workspace[1].id, scanned[2].id);
  EXPECT_EQ(workspace[1].customOptions.size(), 1u);  // its startup command
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
  EXPECT_FALSE(sheet.isVisible());
}

// The kept list names all three scanned apps, so nothing is left to show. The search field is
// empty, which is why the title speaks of no applications and not of no matches. Done closes the
// sheet as rejected and leaves the list as it was.
TEST_F(AppListSheetTest, DoneAndAnEmptyListChangeNothing) {
  std::vector<std::string> kept{"Calculator", "Files", "Terminal"};
  WhitelistAppListPickerView sheet(services, Binding<std::vector<std::string>>::to(kept));
  show(sheet);
  finishScan();
  ASSERT_EQ(sheet.currentContent(), sheet.emptyState());
  EXPECT_EQ(sheet.emptyState()->titleLabel()->text(), "No Applications Found");
  EXPECT_EQ(sheet.emptyState()->messageLabel()->text(), "No applications are available to add");
  QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
  EXPECT_EQ(sheet.result(), QDialog::Rejected);
  EXPECT_EQ(kept.size(), 3u);
}

// The title is ready before the sheet is shown or the scan has run. With no list to add to, the
// answer is read from the sheet after it has closed.
TEST_F(AppListSheetTest, TheChooserListsEverythingAndAnswersThePick) {
  AppChooserView sheet(services, "notes.txt");
  EXPECT_EQ(sheet.windowTitle(), "Choose an app to open notes.txt");
  show(sheet);
  finishScan();
  ASSERT_EQ(sheet.rows().size(), 3u);
  QTest::mouseClick(sheet.rows()[1], Qt::LeftButton);
  ASSERT_TRUE(sheet.chosen());
  EXPECT_EQ(sheet.chosen()->path, "/apps/files.desktop");
  EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// The order is forced by two promises: one tells the test that the scan has begun, the other keeps
// the scan waiting until the sheet has been destroyed. Without the first, the sheet could close
// before the scan started and the test would check something else.
TEST_F(AppListSheetTest, ASheetClosedMidScanTakesNoLateResult) {
  // A real worker thread, held inside the scan until the sheet is gone.
  SerialQueue worker("test.app-scan", world.clock);
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  std::promise<void> started;
  // The gate is a shared future, so the scan holds its own copy. The started promise can be set
  // only once, so this scan must not run twice.
  auto slow = std::make_shared<const AppListServices>(AppListServices{[&, gate] {
                                                                        started.set_value();
                                                                        gate.wait();
                                                                        return scanned;
                                                                      },
                                                                      worker, world.main, *world.labels});
  std::vector<ApplicationInfo> workspace;
  {
    auto sheet = std::make_unique<AppListPickerView>(slow, Binding<std::vector<ApplicationInfo>>::to(workspace));
    show(*sheet);
    started.get_future().wait();
    // Closing only hides the sheet; it is destroyed at the end of this block, with the worker
    // still inside the scan.
    sheet->close();
  }
  release.set_value();
  // Waits for the worker to finish, so the answer is already queued on the main executor when that
  // runs. At least one task there shows that the result did arrive and the empty workspace is no
  // accident of timing.
  worker.drain();
  EXPECT_GE(world.main.runUntilIdle(), 1u);  // the answer arrives, and is dropped
  EXPECT_TRUE(workspace.empty());
}

}  // namespace
}  // namespace lw
