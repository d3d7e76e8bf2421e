/*
 * Checks that the shortcuts page, its row recorders and the settings agree on each row's value. A
 * page is built with empty recorders and then shown, which loads the stored shortcuts and fills in
 * defaults. User changes enter through a recorder's coordinator and reach the model later, when
 * the manual executor runs. The tests therefore drain that executor before comparing, except where
 * a report is deliberately left waiting to see how it mixes with a reset.
 */
#include "ui/settings/shortcuts_settings_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/settings.h"
#include "ui/shortcuts/shortcut_recorder_coordinator.h"

namespace lw {
namespace {

namespace flag = app_shortcut_flag;
using Model = ShortcutsSettingsModel;
using Value = Model::Value;

// Each row's recorder is the real one without its widget; its reports reach the page on the main
// executor, as in the window.
class Recorder final : public ShortcutRecorderPort {
 public:
  // The callback captures the model by reference and the row by value, so the model must outlive
  // each report still queued on the executor.
  Recorder(Settings& settings, Executor& main, Model& model, std::size_t row)
      : coordinator(settings, main, std::string(Model::rows()[row].key),
                    [&model, row](const Value& v) { model.recorderReported(row, v); }) {}
  Value shown() const override { return coordinator.current(); }
  void bindingChanged(const Value& value) override { coordinator.bindingChanged(value); }
  void keyRemoved() override { coordinator.keyRemoved(); }
  ShortcutRecorderCoordinator coordinator;
};

// One settings page with its own clock and executor. Members are initialised in declaration order,
// and main and model are built from clock and settings, so those must stay above them.
struct Page {
  explicit Page(std::unique_ptr<Settings> stored = Settings::inMemory()) : settings(std::move(stored)) {}
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings;
  Model model{*settings};
  std::vector<std::unique_ptr<Recorder>> recorders;

  // The page is built: every recorder starts from its row's empty value.
  void build() {
    for (std::size_t row = 0; row < Model::kRowCount; ++row) {
      recorders.push_back(std::make_unique<Recorder>(*settings, main, model, row));
      // The recorder gets its starting value before it is attached, so from the moment the model
      // knows it, both hold the same one.
      recorders.back()->coordinator.initialLoad(model.value(row));
      model.attach(row, *recorders.back());
    }
  }
  // Builds the recorders only on the first call, so a test can call build() itself and look at the
  // settings before anything is loaded.
  void show() {
    if (recorders.empty()) build();
    model.loadShortcuts();
    main.runUntilIdle();
  }
  Value stored(std::string_view key) const { return Model::storedShortcut(*settings, key); }
  // Returns kRowCount for an unknown key. expectEverywhere uses the result as an index, so the
  // keys given to it must name existing rows.
  std::size_t row(std::string_view key) const {
    for (std::size_t i = 0; i < Model::kRowCount; ++i)
      if (Model::rows()[i].key == key) return i;
    return Model::kRowCount;
  }
  // Everything the page, its recorders and the settings say about one key.
  void expectEverywhere(std::string_view key, const Value& value) const {
    const auto r = row(key);
    EXPECT_EQ(stored(key), value) << key;
    EXPECT_EQ(model.value(r), value) << key;
    EXPECT_EQ(recorders[r]->shown(), value) << key;
  }
};

const Value kQuickSwitch = AppShortcut{0x3b, flag::command};
const Value kSwitcher = AppShortcut{0xff53, flag::control | flag::command};
const Value kNewProfile = AppShortcut{'n', flag::shift | flag::command};
const Value kCapture = AppShortcut{'c', flag::option | flag::command};
const Value kSettings = AppShortcut{',', flag::command};

void expectDefaults(const Page& page) {
  page.expectEverywhere("quickSwitch", kQuickSwitch);
  page.expectEverywhere("workspaceSwitcher", kSwitcher);
  page.expectEverywhere("newProfile", kNewProfile);
  page.expectEverywhere("captureCurrentSetup", kCapture);
  page.expectEverywhere("openSettings", kSettings);  // reserved for recording, but the page may store it
  page.expectEverywhere("hideApp", std::nullopt);
  page.expectEverywhere("quitApp", std::nullopt);
}

TEST(ShortcutsSettingsModel, NothingIsStoredUntilThePageIsFirstShownThenTheFiveDefaults) {
  Page page;
  page.build();
  // Building and attaching the recorders must write nothing; the defaults are stored only by the
  // load in show().
  for (const auto& row : Model::rows()) EXPECT_FALSE(page.settings->contains(row.key)) << row.key;
  page.show();
  expectDefaults(page);
  // Pins the stored format: the modifiers are kept as one number, and control with command gives
  // 0x140000.
  EXPECT_EQ(page.settings->snapshot()["workspaceSwitcher"],
            (json::Json{{"KeyCode", 0xff53}, {"ModifierFlags", 0x140000}}));
}

TEST(ShortcutsSettingsModel, ARecordedShortcutSurvivesAndUnreadableDataIsReplacedByTheDefault) {
  Page page;
  const AppShortcut recorded{'k', flag::control | flag::command};
  page.settings->setJson("quickSwitch", recorded.toJson());
  page.settings->setString("captureCurrentSetup", "not a shortcut");
  // Well-formed JSON that still does not count as a usable shortcut, so it is replaced just like
  // the plain string above.
  page.settings->setJson("workspaceSwitcher", json::Json{{"KeyCode", 0xff53}, {"ModifierFlags", 0x1}});
  page.show();
  page.expectEverywhere("quickSwitch", recorded);
  page.expectEverywhere("captureCurrentSetup", kCapture);
  page.expectEverywhere("workspaceSwitcher", kSwitcher);

  // Shown again later (a new page), the recorded value is still the one shown and stored.
  Page again;
  again.settings->setJson("quickSwitch", recorded.toJson());
  again.show();
  again.expectEverywhere("quickSwitch", recorded);
}

TEST(ShortcutsSettingsModel, ClearingARowWithADefaultBringsItBackNextTimeAndHideStaysEmpty) {
  Page page;
  page.show();
  // userChanged stands for the user editing the field; the model hears of it only once the
  // executor runs.
  page.recorders[page.row("workspaceSwitcher")]->coordinator.userChanged(std::nullopt);
  page.recorders[page.row("hideApp")]->coordinator.userChanged(AppShortcut{'h', flag::shift | flag::command});
  page.main.runUntilIdle();
  page.expectEverywhere("workspaceSwitcher", std::nullopt);
  page.recorders[page.row("hideApp")]->coordinator.userChanged(std::nullopt);
  page.main.runUntilIdle();

  // Moving the pointer hands the same stored values to a new page, as if the window were opened
  // again. The old page's settings pointer is null from here on, so its helpers must not be used
  // any more.
  Page next(std::move(page.settings));
  next.show();
  // A cleared row is not remembered as deliberately empty: loading finds nothing stored and writes
  // the default again. The hide row has no default, so it stays empty.
  next.expectEverywhere("workspaceSwitcher", kSwitcher);
  next.expectEverywhere("hideApp", std::nullopt);
}

TEST(ShortcutsSettingsModel, ResetEndsAtTheDefaultsWhicheverWayTheClearedReportsArrive) {
  const AppShortcut other{'j', flag::option | flag::command};
  const AppShortcut hide{'h', flag::shift | flag::command};
  for (bool reportsBeforeReset : {true, false}) {
    SCOPED_TRACE(reportsBeforeReset ? "cleared reports before the reset" : "cleared reports after the reload");
    Page page;
    page.show();
    page.recorders[page.row("quickSwitch")]->coordinator.userChanged(other);
    page.recorders[page.row("hideApp")]->coordinator.userChanged(hide);
    page.main.runUntilIdle();
    // The user clears the switcher row; its report is still on its way when the reset runs.
    page.recorders[page.row("workspaceSwitcher")]->coordinator.userChanged(std::nullopt);
    // In the first round the model has already seen the cleared value when it resets. In the
    // second, the empty report is still queued and runs after the reset, where it must not wipe
    // the restored switcher default.
    if (reportsBeforeReset) page.main.runUntilIdle();
    page.model.resetToDefaults();
    page.main.runUntilIdle();
    expectDefaults(page);

    page.model.resetToDefaults();  // a second press changes nothing
    page.main.runUntilIdle();
    expectDefaults(page);
  }
}

}  // namespace
}  // namespace lw
