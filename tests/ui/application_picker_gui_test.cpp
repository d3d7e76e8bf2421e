// The applications section on screen: rows that write nothing by being shown, drops of documents
// and folders, and the rows' option editing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "base/files.h"
#include "base/log.h"
#include "spaces/space_count_snapshot.h"
#include "support/label_world.h"
#include "support/scripted_dialogs.h"
#include "support/store_service_fakes.h"
#include "ui/common/confirming_delete_button.h"
#include "ui/editor/monitor_space_pickers.h"
#include "ui/pickers/application_option_row.h"
#include "ui/pickers/application_picker.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// The fixture's default application for .txt files. Its path is also what the first row test
// stores in its entry.
const OpeningApplication kEditor{"Text Editor", "/usr/share/applications/org.example.Editor.desktop",
                                 "org.example.Editor"};

// Puts a real ApplicationPicker into a window and surrounds it with fakes. The picker reads and
// writes the apps list through a binding, asks the first lambda for a default application and the
// second for the user's choice. Tests send Qt events to its widgets and then look at apps, writes
// and the lists of questions asked.
struct Section : ::testing::Test {
  static void SetUpTestSuite() {
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    // The application object is shared by the suite and left undeleted.
    static int argc = 1;
    static char name[] = "application_picker_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  files::TemporaryDirectory dir{"larchwise-drop"};
  testing::LabelWorld world{1};  // one display
  SpaceCountSnapshot spaceCounts{[this]() -> SpacesService& { return world.service; }};
  testing::RecordingAnalytics analytics;
  testing::ScriptedDialogs dialogs;
  std::vector<ApplicationInfo> apps;
  // Counts calls of the binding's setter, so even a write that stores an equal list shows up.
  int writes = 0;
  bool addRequest = false;
  std::vector<std::string> defaultsAsked;
  std::vector<std::string> chooserAsked;
  std::deque<std::optional<OpeningApplication>> choices;
  // Owns the picker as its child. It is declared after the state that the picker's callbacks use,
  // so it is destroyed before that state.
  std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
  ApplicationPicker* picker = nullptr;

  // Fill apps before calling this if rows should exist from the start. Later changes made through
  // the picker come back into apps through the setter.
  ApplicationPicker& open() {
    ApplicationPickerServices services{
        {*world.monitors, *world.labels, spaceCounts, analytics, dialogs, {}},
        [this](const std::string& item, std::function<void(std::optional<OpeningApplication>)> answer) {
          defaultsAsked.push_back(item);
          // The answer arrives inside the call, and only .txt items have a default. The
          // asynchronous case is covered by the model's tests.
          answer(fs::path(item).extension() == ".txt" ? std::optional(kEditor) : std::nullopt);
        },
        [this](QWidget*, const std::string& item) {
          chooserAsked.push_back(fs::path(item).filename().string());
          // An empty queue counts as a cancelled chooser, so a test that sets no choices never
          // adds an application this way.
          auto next = choices.empty() ? std::nullopt : choices.front();
          if (!choices.empty()) choices.pop_front();
          return next;
        },
        {}};
    picker = new ApplicationPicker(
        {[this] { return apps; },
         [this](const std::vector<ApplicationInfo>& value) {
           ++writes;
           apps = value;
         }},
        [] { return std::optional<std::vector<SpaceLayout>>(); }, Binding<bool>::to(addRequest), false, services,
        window.get());
    window->resize(700, 400);
    window->show();
    QApplication::processEvents();
    return *picker;
  }

  // A drag of these local files entering the section and dropped there; the drop is handled later.
  void drop(const std::vector<fs::path>& paths) {
    // The mime data lives only until this function returns. Since the drop is handled later, the
    // picker has to take the paths out while the drop event is being delivered.
    QMimeData data;
    QList<QUrl> urls;
    for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p.string())));
    data.setUrls(urls);
    // The enter event has to come first, because it is what accepts the drag and brings up the
    // overlay that the drop then hides.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(picker->dropOverlay()->isVisible());
    QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picker, &event);
    EXPECT_FALSE(picker->dropOverlay()->isVisible());
  }

  fs::path file(const std::string& name) {
    std::ofstream(dir.path() / name) << "x";
    return dir.path() / name;
  }
};

TEST_F(Section, ARowShownOnOneDisplayWithAnotherMonitorStoredWritesNothing) {
  ApplicationInfo app;
  app.name = "Text Editor";
  app.path = kEditor.path;
  // The world has one display, so this monitor cannot be among the choices shown. A row that
  // corrected its selection while being filled would overwrite the stored monitor or desktop.
  app.preferredMonitor = "Monitor 2";
  app.preferredDesktop = 3;
  apps = {app};
  open();
  ASSERT_EQ(picker->rows().size(), 1u);
  EXPECT_FALSE(picker->emptyRow()->isVisible());
  // Refreshing covers the second way of filling a row, after the one in open().
  picker->refresh();
  QApplication::processEvents();
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(apps[0], app);
  EXPECT_TRUE(analytics.events.empty());
}

TEST_F(Section, ADroppedDocumentAddsThenUpdatesItsApplication) {
  log::Capture log;
  open();
  EXPECT_TRUE(picker->emptyRow()->isVisible());
  drop({file("a.txt")});
  EXPECT_TRUE(apps.empty()) << "handled by a queued call, not inside the drop";
  QApplication::processEvents();
  ASSERT_EQ(apps.size(), 1u);
  EXPECT_EQ(apps[0].name, "Text Editor");
  // The option holds the full path, while its name and the log line use only the file name.
  EXPECT_EQ(apps[0].customOptions.at(0).value, (dir.path() / "a.txt").string());
  EXPECT_EQ(picker->rows().size(), 1u);
  EXPECT_FALSE(picker->emptyRow()->isVisible());

  // The same default application answers, so its path matches the existing entry: b.txt takes the
  // place of a.txt instead of adding a second entry or a second file option.
  drop({file("b.txt")});
  QApplication::processEvents();
  ASSERT_EQ(apps.size(), 1u);
  ASSERT_EQ(apps[0].customOptions.size(), 1u);
  EXPECT_EQ(apps[0].customOptions[0].name, "b.txt");
  EXPECT_TRUE(log.contains("\u2705 Added Text Editor \u2192 a.txt via drag-drop"));
  EXPECT_TRUE(log.contains("\u2705 Updated Text Editor \u2192 b.txt via drag-drop"));
  EXPECT_TRUE(chooserAsked.empty());
}

TEST_F(Section, ADroppedFolderOpensTheChooserWhoseCancelChangesNothing) {
  log::Capture log;
  open();
  fs::create_directories(dir.path() / "site");
  drop({dir.path() / "site"});
  QApplication::processEvents();
  // A plain folder goes straight to the chooser without a question about its default application.
  // No choice is queued, so the fixture answers as if cancelled.
  EXPECT_EQ(chooserAsked, std::vector<std::string>{"site"});
  EXPECT_TRUE(defaultsAsked.empty());
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(log.contains("via drag-drop"));
}

TEST_F(Section, ADragWithoutFilesIsRefused) {
  open();
  QMimeData data;
  // Text alone gives the mime data no URLs, so there is nothing the section could take.
  data.setText("just words");
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(picker, &enter);
  EXPECT_FALSE(enter.isAccepted());
  EXPECT_FALSE(picker->dropOverlay()->isVisible());
}

TEST_F(Section, RowEditsReachTheApplication) {
  ApplicationInfo app;
  app.name = "Text Editor";
  app.path = "/x/editor.desktop";
  app.customOptions = {{Uuid::random(), "Notes", AppOptionType::file, "/home/u/old.md", true},
                       {Uuid::random(), "TOKEN", AppOptionType::secretField, "s3cret", true}};
  apps = {app};
  open();
  // This row and its option rows are used again after several edits below, so an edit must update
  // the existing widgets and not replace them.
  auto* row = qobject_cast<ApplicationRow*>(picker->rows().at(0));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->deleteButton()->toolTip(), "Remove Text Editor");
  EXPECT_EQ(row->enableSwitch()->toolTip(), "Disable Text Editor");
  EXPECT_FALSE(row->arrangementBadge()->isVisible());
  ASSERT_EQ(row->optionRows().size(), 2u);
  auto* fileRow = qobject_cast<ApplicationOptionRow*>(row->optionRows()[0]);
  auto* secretRow = qobject_cast<ApplicationOptionRow*>(row->optionRows()[1]);
  // The field shows just the last part of the path, although the option stores all of
  // /home/u/old.md.
  EXPECT_EQ(fileRow->valueField()->text(), "old.md");
  EXPECT_EQ(secretRow->valueField()->echoMode(), QLineEdit::Password);

  // The answers are used in order: the first click gets the cancel and must keep old.md, the
  // second gets new.md. Both clicks open a panel, hence the two recorded panels.
  dialogs.answers = {std::nullopt, "/home/u/new.md"};
  QTest::mouseClick(fileRow->browseButton(), Qt::LeftButton);  // cancelled
  EXPECT_EQ(apps[0].customOptions[0].value, "/home/u/old.md");
  QTest::mouseClick(fileRow->browseButton(), Qt::LeftButton);
  EXPECT_EQ(apps[0].customOptions[0].value, "/home/u/new.md");
  ASSERT_EQ(dialogs.panels.size(), 2u);
  EXPECT_EQ(dialogs.panels[0].kind, "file");
  EXPECT_EQ(dialogs.panels[0].panel.title, "Select File");
  EXPECT_FALSE(dialogs.panels[0].panel.showsHiddenFiles);

  // Switching the application off leaves its options' own flags alone.
  QTest::mouseClick(row->enableSwitch(), Qt::LeftButton);
  EXPECT_FALSE(apps[0].isEnabled);
  EXPECT_TRUE(apps[0].customOptions[0].isEnabled);

  // Unchecking an option disables its value editor but not its delete button.
  QTest::mouseClick(fileRow->enabledBox(), Qt::LeftButton);
  EXPECT_FALSE(apps[0].customOptions[0].isEnabled);
  EXPECT_FALSE(fileRow->browseButton()->isEnabled());
  EXPECT_TRUE(fileRow->deleteButton()->isEnabled());

  // The click only opens the confirmation. The entry leaves apps when that box's Delete button is
  // pressed.
  QTest::mouseClick(row->deleteButton(), Qt::LeftButton);
  QMessageBox* box = row->deleteButton()->confirmation();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text(),
            "Are you sure you want to delete \"Text Editor\" from this workspace? This action cannot be undone.");
  // The button is found by its text, so the test does not depend on the order of the buttons.
  for (auto* b : box->buttons())
    if (b->text() == "Delete") QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_TRUE(apps.empty());
  // Objects released with deleteLater() go when their DeferredDelete event is delivered. No event
  // loop runs here, so the test delivers those events itself before looking at the empty row.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(picker->emptyRow()->isVisible());
}

}  // namespace
}  // namespace lw
