// The real main window with the workspace editor, offscreen: what happens between its pieces when
// the selection, the window's size or the palette change under them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <cmath>
#include <map>
#include <tuple>

#include "app/main_window.h"
#include "base/notification_center.h"
#include "platform/filemanager/file_manager.h"
#include "spaces/space_count_snapshot.h"
#include "store/store_fixture.h"
#include "support/fake_profile_lister.h"
#include "support/label_world.h"
#include "support/launch_fakes.h"
#include "support/qt_application.h"
#include "support/scripted_dialogs.h"
#include "support/view_texts.h"
#include "ui/common/profile_icon_view.h"
#include "ui/editor/profile_detail_view.h"
#include "ui/main/content_view.h"
#include "ui/main/profile_sidebar_row.h"
#include "ui/main/whats_new_manager.h"
#include "ui/main/workspace_list.h"
#include "ui/settings/qt_appearance_backend.h"

namespace lw::testing {
namespace {

// Fixture that puts the real window and editor on fake services. Its members are destroyed in
// reverse order, so editors goes before the store it refers to, and both go before the fakes
// declared above them. A window is a local of its test, so it is gone before any of these.
struct MainWindowWithEditor : StoreFixture {
  static void SetUpTestSuite() { ensureApplication(); }

  FakeProfileLister lister;
  ScriptedDialogs dialogs;
  NotificationCenter notifications;
  NoWhatsNew whatsNew;
  RecordingDeeplinkLauncher deeplinks;
  FakeFileManager fileManager;
  LabelWorld world;
  // Takes a callable, not the service itself, so world is looked up again at each call.
  SpaceCountSnapshot spaceCounts{[this]() -> SpacesService& { return world.service; }};
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<ProfileEditorDetailFactory> editors;
  // Raised by two callbacks handed to the window, one among its services and one among its
  // commands, so a request that reached both would count 2.
  int settingsOpened = 0;

  std::unique_ptr<MainWindow> openWindow(const std::vector<BrowserProfile>& profiles) {
    // The order matters: the profiles are written before the store that is to hold them is made,
    // and the editor factory binds to that store by reference. Call this once in a test and use
    // reopenWindow for a further window, because a second call would replace the store under the
    // first window.
    writeStore(profiles);
    store = makeStore();
    editors = std::make_unique<ProfileEditorDetailFactory>(
        WorkspaceEditorServices{*store,
                                launcher,
                                mainThread,
                                &notifications,
                                lister,
                                [] { return std::optional<LoadedFirefoxProfiles>(); },
                                [](BrowserType) { return true; },
                                dialogs,
                                {},
                                *world.monitors,
                                *world.labels,
                                spaceCounts,
                                [](const std::string&, const BrowserProfile&) {},
                                deeplinks,
                                analytics,
                                {}});
    return reopenWindow();
  }

  // Another window on the same store and settings, as the next start makes it.
  std::unique_ptr<MainWindow> reopenWindow() {
    // The window gets the factory as a plain pointer and the store by reference; the fixture goes
    // on owning both.
    auto window = std::make_unique<MainWindow>(
        MainWindowServices{*store, fileManager, *world.monitors, *settings, mainThread, launcher, whatsNew, [] {},
                           [] {}, [this] { ++settingsOpened; }, [](const std::string&) {}, deeplinks, editors.get()},
        MainWindow::Commands{[this] { store->createNewProfile(); }, {}, [this] { ++settingsOpened; }, {}});
    window->show();
    settle();
    return window;
  }

  // Runs the event loop by hand, since no test calls exec. The second pass picks up events that
  // handlers of the first may have left queued, such as a layout that follows a resize.
  static void settle() {
    QApplication::processEvents();
    QApplication::processEvents();
  }
  static ContentView* contentOf(MainWindow& window) { return window.findChild<ContentView*>(); }
  // Null when the detail pane is some other kind of widget, which is why tests that rely on the
  // editor assert it first.
  static ProfileDetailView* editorOf(MainWindow& window) {
    return qobject_cast<ProfileDetailView*>(contentOf(window)->detailPane());
  }
  // Changes the selection in the store, as a link or hotkey would, and not by a click on the row.
  // It returns after the events have run, so the next line can look at the pane for the new
  // workspace.
  void select(const Uuid& id) {
    store->setSelectedProfileId(id);
    settle();
  }
};

TEST_F(MainWindowWithEditor, CtrlCommaOpensTheSettingsOnce) {
  auto window = openWindow({workspace("Work")});
  window->activateWindow();
  // Key shortcuts go to the active window, so the key press has to wait for the activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  QTest::keyClick(window.get(), Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_EQ(window->settingsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
}

TEST_F(MainWindowWithEditor, ASheetOpenedForOneWorkspaceNeverAnswersForAnother) {
  auto a = workspace("A"), b = workspace("B");
  auto window = openWindow({a, b});
  select(a.id);
  ProfileDetailView* editor = editorOf(*window);
  ASSERT_NE(editor, nullptr);

  // The environment list, opened for A, is still up when a link or hotkey shows B.
  editor->selectSection(WorkspaceDetailSection::settings);
  auto* environment = editor->findChild<QWidget*>("environmentSection");
  ASSERT_NE(environment, nullptr);
  QTest::mouseClick(environment->findChild<QAbstractButton*>("sectionAddButton"), Qt::LeftButton);
  settle();
  // The guarded pointer turns null if the dialog is deleted, so the check after the switch can
  // accept either a deleted sheet or a hidden one.
  QPointer<QDialog> sheet = editor->findChild<QDialog*>("environmentListPicker");
  ASSERT_TRUE(sheet && sheet->isVisible());
  select(b.id);
  EXPECT_EQ(editorOf(*window), editor) << "the editor stays; its sheet goes";
  EXPECT_TRUE(!sheet || !sheet->isVisible());

  // A folder panel answered after B was shown adds the folder to neither.
  select(a.id);
  editor->selectSection(WorkspaceDetailSection::overview);
  dialogs.answers = {"/home/u/Projects"};
  // Runs while the scripted panel counts as open, so the answer meant for A comes back when B is
  // already selected. Both this and the answer must be in place before the click.
  dialogs.whileOpen = [&] { select(b.id); };
  QTest::mouseClick(editor->findChild<QWidget*>("folderSection")->findChild<QAbstractButton*>("sectionAddButton"),
                    Qt::LeftButton);
  settle();
  // Shows that the panel was really asked for; without this, the two empty folder lists would
  // prove nothing.
  EXPECT_EQ(dialogs.asked, 1);
  EXPECT_TRUE(store->profile(a.id)->folders.empty());
  EXPECT_TRUE(store->profile(b.id)->folders.empty());
}

TEST_F(MainWindowWithEditor, TheSidebarKeepsItsPlaceOverAnEditAndShowsANewWorkspace) {
  std::vector<BrowserProfile> many;
  // Thirty rows make the list taller than its viewport, which the assertion on the scroll bar's
  // maximum confirms.
  for (int i = 0; i < 30; ++i) many.push_back(workspace("Workspace " + std::to_string(i)));
  auto window = openWindow(many);
  QListView* list = contentOf(*window)->workspaceList();
  QAbstractItemModel* rows = list->model();
  select(many[12].id);
  ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
  // Set after the selection, which may scroll by itself. From halfway, a jump to the top or the
  // bottom would both change the value.
  list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
  const int scrolled = list->verticalScrollBar()->value();
  int resets = 0;
  // A reset makes a view drop its selection and row state, so the rename has to arrive as a change
  // to one row.
  QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++resets; });

  // An edit of the selected workspace through the store.
  store->renameProfile(many[12].id, "Renamed");
  settle();
  EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
  EXPECT_EQ(resets, 0) << "the row is updated in place";
  EXPECT_EQ(rows->index(12, 0).data().toString(), "Renamed");

  // A new workspace is selected at the end of the list and scrolled into view.
  list->verticalScrollBar()->setValue(0);
  window->newProfileAction()->trigger();
  settle();
  ASSERT_EQ(rows->rowCount(), 31);
  EXPECT_TRUE(list->selectionModel()->isRowSelected(30, {}));
  EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(rows->index(30, 0))));
}

TEST_F(MainWindowWithEditor, AtItsSmallestSizeANewWorkspaceFitsItsWindow) {
  auto window = openWindow({});
  window->resize(MainWindow::kMinimumWidth, MainWindow::kMinimumHeight);
  window->newProfileAction()->trigger();
  settle();
  // The window would have grown past the size asked for if its contents needed more room, so this
  // checks the layout's minimum as well as the two constants.
  ASSERT_EQ(window->size(), QSize(800, 600));
  ProfileDetailView* editor = editorOf(*window);
  ASSERT_NE(editor, nullptr);
  const QRect inside = window->rect();
  // Maps the widget's top left corner into window coordinates, then asks whether its whole
  // rectangle lies inside the window.
  const auto shownWhole = [&](QWidget* w) {
    return inside.contains(QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()));
  };
  EXPECT_TRUE(shownWhole(editor->launchButton()));
  const auto adds =
      editor->scrollArea(WorkspaceDetailSection::overview)->findChildren<QAbstractButton*>("sectionAddButton");
  ASSERT_FALSE(adds.isEmpty());
  // Checked across but not down, as the section scrolls vertically. A button 24 wide at x 776 ends
  // at 800 and fits; at 777 it would not.
  for (QAbstractButton* add : adds) {
    const QPoint at = add->mapTo(window.get(), QPoint(0, 0));
    EXPECT_LE(at.x() + add->width(), inside.width()) << add->parentWidget()->objectName().toStdString();
  }

  // A long name ends in "…" before the launch button.
  store->renameProfile(store->profiles()[0].id, std::string(60, 'W'));
  settle();
  const QString shown = editor->nameLabel()->text();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_LT(editor->nameLabel()->mapTo(window.get(), QPoint(editor->nameLabel()->width(), 0)).x(),
            editor->launchButton()->mapTo(window.get(), QPoint(0, 0)).x());
  EXPECT_TRUE(shownWhole(editor->launchButton()));
}

TEST_F(MainWindowWithEditor, TheWindowKeepsItsSizeAndPlaceAcrossStarts) {
  auto window = openWindow({workspace("Work")});
  window->setGeometry(60, 70, 1000, 720);
  settle();
  // Compared with pos and not with the 60 and 70 given above, since setGeometry leaves out the
  // window frame and pos includes it.
  const QPoint place = window->pos();
  // The first window must be gone before the next is built, so that whatever it saves on closing
  // is there to be read.
  window.reset();
  auto next = reopenWindow();
  EXPECT_EQ(next->size(), QSize(1000, 720));
  EXPECT_EQ(next->pos(), place);
}

// The most common opaque colour of a widget's picture that is not its background.
QColor inkOf(QWidget* widget, const QColor& background) {
  const QImage image = widget->grab().toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Adds up the differences of the three channels. On white, (240, 240, 235) differs by 50 and
      // is passed over, while (230, 230, 230) differs by 75 and counts.
      if (c.alpha() > 200 && std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                                     std::abs(c.blue() - background.blue()) >
                                 60)
        ++counts[c.rgb()];
    }
  // Stays 0 when no pixel qualifies, so a blank picture yields black.
  QRgb best = 0;
  int most = 0;
  // Smoothed edges spread over many shades, so the full text colour gathers the highest count. On
  // a tie the lower colour value wins, as the map is sorted and the comparison strict.
  for (const auto& [rgb, count] : counts)
    if (count > most) std::tie(best, most) = std::tie(rgb, count);
  return QColor::fromRgb(best);
}

// A workspace of everything a capture brings: a browser with tabs, applications, folders, a quick
// link, a hotkey. At 800 x 600 every text of the window shows whole; at 1400 the sidebar's subtitles
// too, which may give way only when the window is narrow.
TEST_F(MainWindowWithEditor, AtEightHundredBySixHundredAndWiderEveryTextShowsWhole) {
  auto full = workspace("Development Server Setup");
  BrowserGroup firefox(Uuid::random(), {"https://a.example/", "https://b.example/", "https://c.example/"});
  firefox.browserType = BrowserType::firefox;
  firefox.profileDirectory = "default-release";
  full.browsers = {firefox};
  for (const char* name : {"Terminal", "Text Editor", "Files"}) {
    ApplicationInfo app;
    app.name = name;
    app.path = std::string("/usr/share/applications/") + name + ".desktop";
    full.applications.push_back(app);
  }
  for (const char* path : {"/home/you/projects", "/home/you/Documents/reports"}) {
    FolderItem folder;
    folder.id = Uuid::random();
    folder.path = path;
    full.folders.push_back(folder);
  }
  QuickLink link;
  link.id = Uuid::random();
  link.name = "Board";
  link.url = "https://board.example/";
  full.quickLinks = {link};
  full.hotkeyEnabled = true;
  // The Mac's signs for Control, Option, Shift and Command, followed by the key.
  full.hotkeyShortcut = "\u2303\u2325\u21E7\u2318K";
  auto window = openWindow({full, workspace("Other")});
  select(full.id);

  window->resize(800, 600);
  settle();
  // Compared with an empty list, not just tested for emptiness, so a failure prints the texts that
  // were cut.
  EXPECT_EQ(testing::cutTexts(*window), testing::Texts{});
  EXPECT_EQ(testing::foreignWords(testing::readableTexts(*window)), testing::Texts{});

  window->resize(1400, 900);
  settle();
  EXPECT_EQ(testing::cutTexts(*window), testing::Texts{});
  QListView* list = contentOf(*window)->workspaceList();
  for (int i = 0; i < list->model()->rowCount(); ++i) {
    const QModelIndex row = list->model()->index(i, 0);
    SCOPED_TRACE(row.data(WorkspaceListModel::SummaryRole).toString().toStdString());
    // Compares the width the row needs for its full text with the width the list gives it.
    EXPECT_LE(WorkspaceRowDelegate::wholeWidth(list->font(), row), list->visualRect(row).width()) << "elided at 1400";
  }
}

// The contrast of two colours as the web's accessibility guidelines reckon it (1 to 21).
double contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    // Undoes the sRGB gamma of one channel, with a straight line near black. It maps 0 to 0 and 1
    // to 1.
    const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
  };
  const double x = luminance(a), y = luminance(b);
  // The lighter colour goes on top, so the order of the arguments is irrelevant. White on black
  // gives 1.05 / 0.05 = 21, and two equal colours give 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// The strongest contrast any pixel of a picture has against its background: that of its ink.
double inkContrast(const QImage& image, const QColor& background) {
  // 1 is the lowest possible ratio, so a picture of plain background returns 1 and fails a 3:1
  // check.
  double best = 1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) best = std::max(best, contrast(image.pixelColor(x, y), background));
  return best;
}

// Dark mode: a check box's box shows against the window, and the selected row's subtitle against the
// selection's blue (both at least 3:1, what a control's outline and a large text need).
TEST_F(MainWindowWithEditor, InTheDarkCheckBoxesAndTheSelectedRowsSubtitleStandOut) {
  // The palette belongs to the whole application and would carry over into later tests, so it is
  // kept here and put back at the end.
  const QPalette before = QApplication::palette();
  QtAppearanceBackend appearance;
  appearance.setApplicationAppearance(ColorScheme::dark);
  auto work = workspace("Work");
  auto window = openWindow({work, workspace("Other")});
  select(work.id);
  settle();

  // The selected row's summary line: the lower part of the row, right of its icon.
  QListView* list = contentOf(*window)->workspaceList();
  const QModelIndexList selected = list->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  ASSERT_FALSE(selected.front().data(WorkspaceListModel::SummaryRole).toString().isEmpty());
  const QRect row = list->visualRect(selected.front());
  // For a row 260 wide and 48 high at the origin, the centre is y 23 and the bottom 47, so the
  // area covers x 50 to 249 and y 27 to 44. That leaves out the icon and the line above, whose ink
  // could pass the check in the subtitle's place.
  const QRect area(row.left() + 50, row.center().y() + 4, row.width() - 60, row.bottom() - row.center().y() - 6);
  const QColor selection = list->palette().color(QPalette::Highlight);
  EXPECT_GE(inkContrast(list->viewport()->grab(area).toImage(), selection), 3.0);

  auto* box = new QCheckBox(QStringLiteral("Example"), window.get());
  // A child added to a window already on screen stays hidden until it is shown itself.
  box->show();
  settle();
  QStyleOptionButton option;
  option.initFrom(box);
  // Narrows the picture to the indicator; otherwise the label's text would supply the contrast
  // even if the box could not be seen.
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  EXPECT_GE(inkContrast(box->grab(indicator).toImage(), box->palette().color(QPalette::Window)), 3.0);

  appearance.setApplicationAppearance(std::nullopt);
  QApplication::setPalette(before);
}

TEST_F(MainWindowWithEditor, TheTitleTakesEachWorkspacesColour) {
  auto red = workspace("Red"), teal = workspace("Teal");
  red.profileColor = ProfileColor::red;
  teal.profileColor = ProfileColor::teal;
  auto window = openWindow({red, teal});
  // Red comes round again, so a colour left over from teal would show too.
  for (const auto& p : {red, teal, red}) {
    SCOPED_TRACE(p.name);
    select(p.id);
    QLabel* title = editorOf(*window)->nameLabel();
    EXPECT_EQ(inkOf(title, title->palette().color(QPalette::Window)), qColor(p.profileColor));
    // A style sheet on the editor would send every row below it through the style sheet engine.
    EXPECT_TRUE(editorOf(*window)->styleSheet().isEmpty());
  }
}

TEST_F(MainWindowWithEditor, ALightDarkSwitchRestylesTheOpenEditor) {
  const QPalette before = QApplication::palette();
  auto window = openWindow({workspace("Work")});
  select(store->profiles()[0].id);
  QWidget* card = editorOf(*window)->findChild<QWidget*>("sectionCard");
  ASSERT_NE(card, nullptr);
  // Takes a fresh picture at each call and reads one pixel in the middle column near the bottom
  // edge, row 97 of a card 100 high.
  const auto middle = [&] { return card->grab().toImage().pixelColor(card->width() / 2, card->height() - 3); };
  // The window is already open and nothing is selected again, so the palette change alone has to
  // restyle the card.
  QApplication::setPalette(QtAppearanceBackend::darkPalette());
  settle();
  const QColor dark = middle();
  QApplication::setPalette(QtAppearanceBackend::lightPalette());
  settle();
  const QColor light = middle();
  QApplication::setPalette(before);
  // Lightness runs from 0 to 255. The gap between the two limits means a card that kept one colour
  // through both switches fails at least one check.
  EXPECT_LT(dark.lightness(), 100);
  EXPECT_GT(light.lightness(), 180);
}

}  // namespace
}  // namespace lw::testing
