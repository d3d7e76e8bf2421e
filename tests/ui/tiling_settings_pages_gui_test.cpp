// The tiling engine's general and snap-area pages, offscreen: bindings, the alerts' answers, the row
// animations' end states, the file panels and an import reaching every page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "platform/autostart/fake_login_item.h"
#include "platform/autostart/linux/xdg_login_item.h"
#include "support/update_fake.h"
#include "tiling-extras/config.h"
#include "tiling-extras/launch_on_login.h"
#include "ui/settings/update_manager.h"
#include "ui/shortcuts/hotkey_recorder_view.h"
#include "ui/tiling-extras/engine_settings_page.h"
#include "ui/tiling-extras/shortcut_prefs_page.h"
#include "ui/tiling-extras/snap_area_page.h"
#include "ui/tiling-extras/tiling_shortcut_recorder.h"

namespace lw {
namespace {

// Answers the next modal message box with the button titled `answer`, keeping its texts.
struct AlertAnswer {
  QString text, informative;
  QStringList buttons;
  // Call this before the click that opens the box. The modal box blocks inside that click, and the
  // zero timer fires in the box's own event loop. The object must outlive the click, as the timer
  // writes into it.
  void arm(const QString& answer) {
    QTimer::singleShot(0, [this, answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_TRUE(box);
      text = box->text();
      informative = box->informativeText();
      buttons.clear();
      QAbstractButton* chosen = nullptr;
      for (auto* b : box->buttons()) {
        buttons << b->text();
        if (b->text() == answer) chosen = b;
      }
      // If no button has the title, the test fails here and the box is left unanswered, so the
      // title must match the button's text exactly.
      ASSERT_TRUE(chosen);
      chosen->click();
    });
  }
};

// Answers the next file panel with `file`, or cancels it; keeps the name it proposed.
struct PanelAnswer {
  QString proposed;
  // Works like AlertAnswer::arm(): arm it first, then click. An empty optional cancels the panel,
  // but the proposed name is recorded either way.
  void arm(const std::optional<std::filesystem::path>& file) {
    QTimer::singleShot(0, [this, file] {
      auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(panel);
      proposed = panel->selectedFiles().value(0);
      if (!file) return panel->reject();
      panel->selectFile(QString::fromStdString(file->string()));
      // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
      // file dialog's own version still runs.
      static_cast<QDialog*>(panel)->accept();
    });
  }
};

struct TilingPages : ::testing::Test {
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "tiling_settings_pages_gui_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }
  std::unique_ptr<Settings> settings = Settings::inMemory();
  // Left empty until the first settingsPage(), so that a test can store settings before Defaults
  // is built on them.
  std::unique_ptr<Defaults> defaults;
  NotificationCenter center;
  FakeClock clock;
  ManualExecutor main{clock};
  platform::FakeLoginItem loginItem;
  LaunchOnLogin launchOnLogin{loginItem};
  // Pointers, so that a test can put in another login item or an updater. Their values are copied
  // when settingsPage() builds the page, so a swap has to come before that call.
  LaunchOnLogin* login = &launchOnLogin;
  UpdateManager* updates = nullptr;
  std::optional<std::string> exportText = std::string("{\"gapSize\":1}");
  int reflows = 0;
  // The four notifications watched below, with their payloads, in the order in which they were
  // posted.
  std::vector<std::pair<std::string, json::Json>> posts;
  // Declared after the center, so the subscriptions are destroyed before it.
  std::vector<Subscription> watches;
  files::TemporaryDirectory folder{"larchwise-tiling-pages"};

  TilingPages() {
    for (const char* n : {"windowSnapping", "changeDefaults", "defaultSnapAreas", "windowTitleBar"})
      watches.push_back(center.addObserver(n, [this, n](const json::Json& p) { posts.emplace_back(n, p); }));
  }

  // Builds the page on the fixture's members and shows it, because isVisible() is false for every
  // child of a hidden window. The callbacks refer to the fixture, so the page must not outlive it.
  std::unique_ptr<SettingsViewController> settingsPage() {
    if (!defaults) defaults = std::make_unique<Defaults>(*settings);
    EngineSettingsModel::Dependencies deps{
        .defaults = *defaults,
        .settings = *settings,
        .center = center,
        .launchOnLogin = login,
        .updates = updates,
        .exportText = [this] { return exportText; },
        .importFile =
            [this](const std::filesystem::path& p) { return Config::importFile(p, *defaults, *settings, center); },
        .todoScreenWidth = [] { return std::optional<double>(1440); },
        .moveTodoWindows = [this] { ++reflows; }};
    auto page = std::make_unique<SettingsViewController>(std::move(deps), main);
    page->show();
    return page;
  }
  // Names the missing widget in the failure message before returning null.
  template <class T>
  static T* child(QWidget& page, const char* name) {
    auto* w = page.findChild<T*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  std::vector<std::string> postNames() const {
    std::vector<std::string> out;
    for (auto& [n, p] : posts) out.push_back(n);
    return out;
  }
};

TEST_F(TilingPages, ControlsShowTheStoredSettings) {
  settings->setDouble("gapSize", 12.7);
  settings->setInteger("subsequentExecutionMode", 2);
  settings->setInteger("doubleClickTitleBar", 1);
  settings->setBool("allowAnyShortcut", true);
  auto page = settingsPage();
  // 12.7 becomes 12, so the fraction is cut off; rounding would have given 13.
  EXPECT_EQ(child<QSlider>(*page, "gapSlider")->value(), 12);
  EXPECT_EQ(child<QLabel>(*page, "gapLabel")->text(), "12 px");
  // No stage size was stored, so 190 is the default.
  EXPECT_EQ(child<QLabel>(*page, "stageLabel")->text(), "190 px");
  EXPECT_EQ(child<QComboBox>(*page, "subsequentExecutionPopUpButton")->currentData().toInt(), 2);
  EXPECT_TRUE(child<QCheckBox>(*page, "doubleClickTitleBarCheckbox")->isChecked());
  EXPECT_TRUE(child<QCheckBox>(*page, "allowAnyShortcutCheckbox")->isChecked());
  EXPECT_FALSE(child<QWidget>(*page, "cycleSizesView")->isVisible()) << "hidden for 'do nothing'";
  EXPECT_FALSE(child<QPushButton>(*page, "checkForUpdatesButton")->isEnabled()) << "no update manager";
  EXPECT_EQ(child<QPushButton>(*page, "checkForUpdatesButton")->text(), "Check for Updates…");
  EXPECT_TRUE(child<QLabel>(*page, "versionLabel")->text().startsWith("v"));
  EXPECT_TRUE(settings->object("toggleTodo")) << "the default todo shortcuts are registered";
  EXPECT_EQ(page->findChild<TilingShortcutRecorder*>("toggleTodoShortcutView")->view()->field()->text(), "Ctrl+Alt+B");
  EXPECT_FALSE(child<QWidget>(*page, "todoView")->isVisible()) << "todo unset";
}

TEST_F(TilingPages, AllowAnyShortcutReachesTheTodoRecorders) {
  auto page = settingsPage();
  auto* toggle = page->findChild<TilingShortcutRecorder*>("toggleTodoShortcutView");
  // The cast yields null for any other validator type, so this proves which one is in use before
  // the click.
  EXPECT_TRUE(dynamic_cast<const StandardShortcutValidator*>(toggle->model().validator().get()));
  child<QCheckBox>(*page, "allowAnyShortcutCheckbox")->click();
  EXPECT_TRUE(settings->boolValue("allowAnyShortcut"));
  for (const char* name : {"toggleTodoShortcutView", "reflowTodoShortcutView"})
    EXPECT_TRUE(dynamic_cast<const PassthroughShortcutValidator*>(
        page->findChild<TilingShortcutRecorder*>(name)->model().validator().get()))
        << name;
}

TEST_F(TilingPages, SlidersStoreOnReleaseOrKeyOnly) {
  auto page = settingsPage();
  auto* gap = child<QSlider>(*page, "gapSlider");
  // Stands in for a mouse drag: while the slider is down, the label follows the value but the
  // setting is untouched.
  gap->setSliderDown(true);
  gap->setValue(15);
  EXPECT_EQ(child<QLabel>(*page, "gapLabel")->text(), "15 px");
  EXPECT_FALSE(settings->contains("gapSize")) << "a drag stores nothing";
  gap->setSliderDown(false);  // the release
  EXPECT_EQ(settings->doubleValue("gapSize"), 15);
  // A key step has no release to wait for, so it stores straight away: 15 becomes 16.
  QTest::keyClick(gap, Qt::Key_Right);
  EXPECT_EQ(settings->doubleValue("gapSize"), 16);

  auto* stage = child<QSlider>(*page, "stageSlider");
  stage->setSliderDown(true);
  stage->setValue(0);
  stage->setSliderDown(false);
  // Zero at the slider is stored as -1, while the label still reads 0 px.
  EXPECT_EQ(settings->doubleValue("stageSize"), -1);
  EXPECT_EQ(child<QLabel>(*page, "stageLabel")->text(), "0 px");
}

TEST_F(TilingPages, CycleSizeRowAnimatesToItsEndState) {
  auto page = settingsPage();
  auto* row = child<QWidget>(*page, "cycleSizesView");
  auto* mode = child<QComboBox>(*page, "subsequentExecutionPopUpButton");
  ASSERT_TRUE(row->isVisible());
  ASSERT_EQ(page->cycleSizeCheckboxes().size(), 4u);
  std::vector<QString> titles;
  for (auto* b : page->cycleSizeCheckboxes()) titles.push_back(b->text());
  EXPECT_EQ(titles, (std::vector<QString>{"⅔", "¾", "¼", "⅓"}));
  EXPECT_TRUE(page->cycleSizeCheckboxes()[0]->isChecked());
  EXPECT_FALSE(page->cycleSizeCheckboxes()[2]->isChecked());

  // The signal is emitted by hand because activated() reports a user's choice and is not sent when
  // code changes the index.
  emit mode->activated(mode->findData(static_cast<int>(SubsequentExecutionMode::none)));
  // A QPointer turns null if the animation is deleted, so a finished one is not left as a dangling
  // pointer.
  QPointer<QPropertyAnimation> hiding = page->cycleSizesAnimation();
  ASSERT_TRUE(hiding);
  EXPECT_EQ(hiding->duration(), 300);
  // Jumps to the end of the 300 ms, which finishes the animation without real waiting.
  hiding->setCurrentTime(hiding->duration());
  EXPECT_FALSE(row->isVisible());

  page->cycleSizeCheckboxes()[2]->click();  // ¼ on while hidden still stores
  EXPECT_EQ(settings->integer("selectedCycleSizes"), 15);
  // Changes the value behind the page's back, leaving only two thirds selected. The box at index
  // 3, ⅓, must therefore be unchecked when the row returns.
  defaults->selectedCycleSizes.setValue({CycleSize::twoThirds});  // changed elsewhere
  emit mode->activated(mode->findData(static_cast<int>(SubsequentExecutionMode::resize)));
  EXPECT_FALSE(page->cycleSizeCheckboxes()[3]->isChecked()) << "the boxes are refreshed before showing";
  QPointer<QPropertyAnimation> showing = page->cycleSizesAnimation();
  ASSERT_TRUE(showing);
  showing->setCurrentTime(showing->duration());
  EXPECT_TRUE(row->isVisible());
  // The height limit has to be lifted at the end; one left over from the animation would keep the
  // row from growing in a later layout.
  EXPECT_EQ(row->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST_F(TilingPages, TodoSectionShowsAndSavesTheWidthAfterAPause) {
  auto page = settingsPage();
  auto* todo = child<QWidget>(*page, "todoView");
  child<QCheckBox>(*page, "todoCheckbox")->click();
  ASSERT_TRUE(page->todoAnimation());
  // Moves to the end of the animation, so that the section has reached its final visibility.
  page->todoAnimation()->setCurrentTime(300);
  EXPECT_TRUE(todo->isVisible());
  EXPECT_EQ(settings->integer("todo"), 1);

  settings->setBool("todoMode", true);
  defaults->todoMode.setEnabled(true);
  auto* width = child<QLineEdit>(*page, "todoAppWidthField");
  EXPECT_EQ(width->text(), "400.0");
  width->clear();
  // Each keystroke alters the text, but the save waits for a pause. Moving the fake clock on by
  // half a second brings about the one save and its single reflow.
  QTest::keyClicks(width, "300");
  main.advanceBy(Seconds(0.5));
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 300);
  EXPECT_EQ(reflows, 1) << "three keystrokes, one save";
  width->selectAll();
  QTest::keyClicks(width, "abc");
  main.advanceBy(Seconds(0.5));
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 300);
  EXPECT_EQ(width->text(), "300.0") << "bad text gives way to the stored width";

  auto* unit = child<QComboBox>(*page, "todoAppWidthUnitPopUpButton");
  emit unit->activated(unit->findData(2));
  // 300 / 1440 is 0.2083, or 20.83 percent, which is rounded to 21 and shown with one decimal.
  EXPECT_EQ(width->text(), "21.0");  // 300 of 1440

  child<QPushButton>(*page, "todoHelpButton")->click();
  ASSERT_TRUE(page->aboutTodoWindow());
  EXPECT_TRUE(page->aboutTodoWindow()->isVisible());
}

TEST_F(TilingPages, RestoreDefaultsFollowsTheAnswer) {
  settings->setBool("alternateDefaultShortcuts", true);
  // A shortcut of the user's own, there to show whether the defaults were restored: it survives
  // Cancel and is gone after Classic.
  settings->setJson("leftHalf", Shortcut{4, 0x140000}.toJson());
  auto page = settingsPage();
  auto* restore = child<QPushButton>(*page, "restoreDefaultsButton");
  AlertAnswer alert;
  alert.arm("Cancel");
  restore->click();
  EXPECT_EQ(alert.text, "Default Shortcuts");
  // Follows from alternateDefaultShortcuts being true; choosing Classic below sets it to false.
  EXPECT_EQ(alert.informative, "Currently using: Tilvane");
  EXPECT_EQ(alert.buttons, (QStringList{"Tilvane", "Classic", "Cancel"}));
  EXPECT_TRUE(settings->object("leftHalf"));
  EXPECT_TRUE(posts.empty());

  alert.arm("Classic");
  restore->click();
  EXPECT_FALSE(settings->object("leftHalf"));
  EXPECT_FALSE(settings->boolValue("alternateDefaultShortcuts"));
  EXPECT_EQ(postNames(), (std::vector<std::string>{"changeDefaults", "defaultSnapAreas"}));
}

TEST_F(TilingPages, TitleBarAlertOffersOnlyCloseAndStillStores) {
  auto page = settingsPage();
  AlertAnswer alert;
  alert.arm("Close");
  child<QCheckBox>(*page, "doubleClickTitleBarCheckbox")->click();
  EXPECT_EQ(alert.buttons, QStringList{"Close"});
  // Switching on stores 3, though the page also shows a stored 1 as checked. Switching off stores
  // 0.
  EXPECT_EQ(settings->integer("doubleClickTitleBar"), 3);
  // Nothing is armed for this click. If it did open an alert, the test would hang in the modal
  // box.
  child<QCheckBox>(*page, "doubleClickTitleBarCheckbox")->click();  // off: no alert
  EXPECT_EQ(settings->integer("doubleClickTitleBar"), 0);
  EXPECT_EQ(postNames(), (std::vector<std::string>{"windowTitleBar", "windowTitleBar"}));
}

TEST_F(TilingPages, ExportWritesThroughThePanelAndCancelWritesNothing) {
  auto page = settingsPage();
  auto* button = child<QPushButton>(*page, "exportConfigButton");
  PanelAnswer panel;
  panel.arm(std::nullopt);
  button->click();
  EXPECT_TRUE(panel.proposed.endsWith("/TilvaneConfig.json")) << panel.proposed.toStdString();
  auto file = folder.path() / "mine.json";
  panel.arm(file);
  button->click();
  EXPECT_EQ(files::readWholeFile(file).value(), *exportText);
  std::vector<json::Json> snapping;
  for (auto& [n, p] : posts)
    if (n == "windowSnapping") snapping.push_back(p);
  // Snapping is posted as off before each panel and on after it. The cancelled panel does so too,
  // so two panels give four posts.
  EXPECT_EQ(snapping, (std::vector<json::Json>{false, true, false, true}));
}

TEST_F(TilingPages, AnImportRefreshesAllThreePages) {
  // Has to come first: it creates the Defaults object that the snap area model below is built on.
  auto settingsView = settingsPage();
  PrefsViewController shortcuts(*settings, center, main, false);
  SnapAreaModel snapAreas(*defaults);
  SnapAreaViewController snaps({*defaults, center, snapAreas, {}});
  auto* left = snaps.landscapeSelect(Directional::l);
  // Fixes the starting value, so that the change to maximize at the end can only come from the
  // import.
  ASSERT_EQ(left->currentData().toInt(), static_cast<int>(CompoundSnapArea::leftTopBottomHalf));

  SnapAreaTable table{{Directional::l, SnapAreaConfig{std::nullopt, WindowAction::maximize}}};
  // The snap area table is itself JSON, but is stored as text inside the outer file, hence the
  // separate dump for it.
  json::Json file{{"bundleId", "x"},
                  {"version", "1"},
                  {"shortcuts", {{"leftHalf", {{"keyCode", 4}, {"modifierFlags", 1310720}}}}},
                  {"defaults",
                   {{"gapSize", {{"float", 9}}},
                    {"landscapeSnapAreas", {{"string", json::dumpCompact(encodeSnapAreaTable(table))}}}}}};
  auto path = folder.path() / "in.json";
  ASSERT_TRUE(files::writeAtomically(path, file.dump()));
  PanelAnswer panel;
  panel.arm(path);
  child<QPushButton>(*settingsView, "importConfigButton")->click();
  // Lets the refreshes that the import has queued reach the widgets before the three pages are
  // checked.
  QCoreApplication::processEvents();

  EXPECT_EQ(child<QSlider>(*settingsView, "gapSlider")->value(), 9);
  // Key code 4 with modifier flags 1310720, which is 0x140000, reads as Ctrl+Super+H.
  EXPECT_EQ(shortcuts.actionsToViews().at(WindowAction::leftHalf)->view()->field()->text(), "Ctrl+Super+H");
  EXPECT_EQ(left->currentData().toInt(), rawValue(WindowAction::maximize));
}

TEST_F(TilingPages, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
  files::TemporaryDirectory config("larchwise-autostart");
  // The entry goes into a temporary folder, so the test leaves the user's own autostart folder
  // alone.
  platform::XdgLoginItem item(config.path(), "/opt/larchwise/bin/larchwise");
  LaunchOnLogin xdg(item);
  login = &xdg;
  auto page = settingsPage();
  auto* box = child<QCheckBox>(*page, "launchOnLoginCheckbox");
  box->click();
  EXPECT_TRUE(std::filesystem::exists(item.entryPath()));
  EXPECT_TRUE(box->isChecked());
  box->click();
  EXPECT_FALSE(std::filesystem::exists(item.entryPath()));
  EXPECT_FALSE(box->isChecked());

  // Uses a new page, because the first one keeps the login item it was built with.
  loginItem.failWith = "read-only";  // a failed write reverts the box
  login = &launchOnLogin;
  auto failing = settingsPage();
  auto* failingBox = child<QCheckBox>(*failing, "launchOnLoginCheckbox");
  failingBox->click();
  EXPECT_FALSE(failingBox->isChecked());
  EXPECT_FALSE(settings->boolValue("launchOnLogin"));
}

TEST_F(TilingPages, UpdateButtonFollowsTheUpdater) {
  testing::RecordingUpdateBackend backend;
  UpdateManager manager(
      UpdateManager::Dependencies{*settings, clock, main, backend, "1.0", "1", "larchwise", "12", std::nullopt});
  // Must be set before the page is built; with a null updater the button stays disabled.
  updates = &manager;
  main.runUntilIdle();
  auto page = settingsPage();
  auto* check = child<QPushButton>(*page, "checkForUpdatesButton");
  ASSERT_TRUE(check->isEnabled());
  check->click();
  EXPECT_EQ(backend.calls.back(), "interactive");

  auto* automatic = child<QCheckBox>(*page, "checkForUpdatesAutomaticallyCheckbox");
  ASSERT_TRUE(automatic->isEnabled());
  automatic->click();
  EXPECT_TRUE(settings->boolValue("automaticallyChecksForUpdates"));
  EXPECT_TRUE(automatic->isChecked());

  backend.canCheck = false;  // read again after the next report
  // Changing canCheck alone does not reach the button. The report makes the state be read again,
  // and the drained executor carries it to the page.
  backend.delegate->didFindValidUpdate(AppcastItem{"1.1", "11"});
  main.runUntilIdle();
  EXPECT_FALSE(check->isEnabled());
}

TEST_F(TilingPages, SnapPageFillsPopUpsAndFollowsScreensAndSnapping) {
  // This test never calls settingsPage(), so it has to create the Defaults object itself.
  defaults = std::make_unique<Defaults>(*settings);
  SnapAreaModel snapAreas(*defaults);
  bool portrait = false;
  // Captures the flag by reference, so each call describes the screen as it is at that moment:
  // higher than wide once portrait is true.
  auto screens = [&portrait] {
    ScreenContext c;
    Rect frame = portrait ? Rect{0, 0, 1080, 1920} : Rect{0, 0, 1920, 1080};
    c.screens.push_back(Screen{"a", frame, frame, 0});
    return c;
  };
  SnapAreaViewController page({*defaults, center, snapAreas, {}}, screens);
  page.show();
  EXPECT_FALSE(page.portraitStackView()->isVisible());
  portrait = true;
  // The page asks for the screens again on this notification, which is how the portrait section
  // comes into view.
  center.post("appWillBecomeActive");
  EXPECT_TRUE(page.portraitStackView()->isVisible());

  auto* left = page.landscapeSelect(Directional::l);
  EXPECT_EQ(left->itemText(0), "-");
  int maximize = left->findData(rawValue(WindowAction::maximize));
  ASSERT_GE(maximize, 0);
  EXPECT_FALSE(left->itemIcon(maximize).isNull());
  EXPECT_FALSE(left->itemIcon(maximize).pixmap(QSize(18, 12)).isNull()) << "the bundled drawing loads";
  // Entry 0, '-', stands for no area. Reloading then shows that the choice was stored in the model
  // and not merely displayed.
  emit left->activated(0);
  page.loadSnapAreas();
  EXPECT_EQ(left->currentText(), "-");
  EXPECT_FALSE(snapAreas.snapAreas(DisplayOrientation::landscape).contains(Directional::l));

  auto* snapping = child<QCheckBox>(page, "windowSnappingCheckbox");
  EXPECT_TRUE(snapping->isChecked());
  // The setting and the notification are separate steps; the page updates its box when the
  // notification arrives.
  defaults->windowSnapping.setEnabled(false);
  center.post("windowSnapping", json::Json(false));
  EXPECT_FALSE(snapping->isChecked());

  auto* haptic = child<QCheckBox>(page, "hapticFeedbackCheckbox");
  EXPECT_FALSE(haptic->isEnabled());
  EXPECT_FALSE(haptic->toolTip().isEmpty());
  EXPECT_FALSE(child<QCheckBox>(page, "missionControlDraggingCheckbox")->isVisible());
}

}  // namespace
}  // namespace lw
