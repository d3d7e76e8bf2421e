// The engine's settings file: export, import and what an import refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/window_calculation.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "platform/hotkeys/shortcut_binder.h"
#include "tiling-extras/config.h"

namespace lw {
namespace {

namespace fs = std::filesystem;

// A fresh engine setup for each test. Later members refer to earlier ones, so the order of
// declaration has to stay: the binder needs the backend, settings and executor, and watch must go
// before the center and the counter it uses.
struct ConfigFile : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  FakeHotkeyBackend backend;
  ShortcutBinder binder{backend, *settings, main};
  NotificationCenter center;
  int imported = 0;
  // Counts the notification of an applied import; a refused file must leave it at 0.
  Subscription watch = center.addObserver("configImported", [this](const json::Json&) { ++imported; });
  // The test's name is part of the path, so tests running side by side do not write to the same
  // file.
  fs::path dir = fs::temp_directory_path() /
                 ("larchwise-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());

  ConfigFile() { fs::create_directories(dir); }
  ~ConfigFile() override { fs::remove_all(dir); }

  bool import(const std::string& text) {
    auto file = dir / "TilvaneConfig.json";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // importFile reads it. Each call overwrites the previous file.
    std::ofstream(file) << text;
    return Config::importFile(file, defaults, *settings, center);
  }
  // The bundleId and version differ from what an export writes, and files built here are still
  // imported, so neither is a reason to refuse.
  std::string file(const std::string& shortcuts, const std::string& defaultsText) {
    return R"({"bundleId":"other","version":"9","shortcuts":)" + shortcuts + R"(,"defaults":)" + defaultsText + "}";
  }
};

TEST_F(ConfigFile, ExportListsSortedMembersAndRoundTrips) {
  settings->setJson("leftHalf", json::Json{{"keyCode", 4}, {"modifierFlags", 0x140000}});
  settings->setJson("toggleTodo", json::Json{{"keyCode", 11}, {"modifierFlags", 0xC0000}});
  settings->setJson("rightHalf", json::Json{{"keyCode", 37}, {"modifierFlags", 0x140000}});  // stored, not bound
  binder.bind("leftHalf", [] {});
  defaults.gapSize.setValue(12);
  defaults.todoApplication.setValue(std::nullopt);

  auto text = Config::exportString(defaults, *settings, binder);
  ASSERT_TRUE(text);
  auto j = json::parse(*text);
  std::vector<std::string> top;
  for (auto it = j.begin(); it != j.end(); ++it) top.push_back(it.key());
  EXPECT_EQ(top, (std::vector<std::string>{"bundleId", "defaults", "shortcuts", "version"}));
  EXPECT_EQ(j["bundleId"], "com.vaspreth.Tilvane");
  std::vector<std::string> keys;
  for (auto it = j["defaults"].begin(); it != j["defaults"].end(); ++it) keys.push_back(it.key());
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(keys.size(), defaults.array().size());
  EXPECT_EQ(j["defaults"]["todoApplication"], json::Json::object()) << "a string without a value is {}";
  EXPECT_EQ(j["shortcuts"].size(), 2u) << "bound actions and the stored todo shortcuts only";
  EXPECT_EQ(j["shortcuts"]["toggleTodo"], (json::Json{{"keyCode", 11}, {"modifierFlags", 0xC0000}}));
  EXPECT_NE(text->find("\n  \"defaults\": {"), std::string::npos) << "pretty-printed";

  ASSERT_TRUE(import(*text));
  // Runs what the import queued on the manual executor, so that the second export, which also asks
  // the binder, sees the settled state.
  main.runUntilIdle();
  // Comparing the full text covers each exported setting and shortcut at once, not only the ones
  // set above.
  EXPECT_EQ(Config::exportString(defaults, *settings, binder), text);
  EXPECT_EQ(defaults.gapSize.value(), 12);
  EXPECT_EQ(imported, 1);
}

TEST_F(ConfigFile, MissingDefaultsRejectsTheFileAndEmptyDefaultsAppliesShortcutsOnly) {
  // A missing "defaults" member refuses the file, whereas the empty object further down is
  // accepted.
  EXPECT_FALSE(import(R"({"bundleId":"x","version":"1","shortcuts":{}})"));
  EXPECT_FALSE(import("not json"));
  // Half a shortcut refuses the whole file, unlike an unknown action name, which is merely
  // skipped.
  EXPECT_FALSE(import(file(R"({"leftHalf":{"keyCode":4}})", "{}"))) << "a shortcut needs both members";
  EXPECT_EQ(imported, 0);

  defaults.gapSize.setValue(7);
  ASSERT_TRUE(import(
      file(R"({"leftHalf":{"keyCode":4,"modifierFlags":1310720},"nope":{"keyCode":1,"modifierFlags":256}})", "{}")));
  // 1310720 is 0x140000 in decimal, the same flags the export test stores.
  EXPECT_EQ(*settings->object("leftHalf"), (json::Json{{"keyCode", 4}, {"modifierFlags", 1310720}}));
  EXPECT_FALSE(settings->object("nope"));
  // Empty defaults mean "change nothing", not "reset", so the 7 set before the import stays.
  EXPECT_EQ(defaults.gapSize.value(), 7);
  EXPECT_EQ(imported, 1);
}

TEST_F(ConfigFile, SettingsRejectWhatTheyCannotHold) {
  defaults.todo.setEnabled(true);
  defaults.todoApplication.setValue("app.notes");
  defaults.gapSize.setValue(7);
  defaults.todoSidebarWidthUnit.setValue(TodoSidebarWidthUnit::pct);
  // Bad values are passed over one by one: the import still succeeds and snapEdgeMarginTop in the
  // same file is applied.
  ASSERT_TRUE(import(
      file("{}", R"({"todo":{"int":3},"todoApplication":{},"gapSize":{"float":1e39},)"
                 R"("snapEdgeMarginTop":{"float":9.5},"todoSidebarWidthUnit":{"int":1},"unknownKey":{"int":1}})")));
  EXPECT_EQ(defaults.todo.enabled(), true) << "tri-state 3 is refused";
  EXPECT_EQ(defaults.todoApplication.value(), std::nullopt) << "{} clears a string";
  EXPECT_FALSE(settings->object("todoApplication"));
  // A float ends near 3.4e38, so 1e39 would become infinity; the old value is kept instead.
  EXPECT_EQ(defaults.gapSize.value(), 7) << "out of single-precision range";
  EXPECT_EQ(defaults.snapEdgeMarginTop.value(), 9.5f);
  EXPECT_EQ(defaults.todoSidebarWidthUnit.value(), TodoSidebarWidthUnit::pct) << "not exported, not imported";
}

TEST_F(ConfigFile, AShortcutWithoutAModifierNeedsAllowAnyShortcut) {
  log::Capture capture;
  // With flags of 0 the shortcut has no modifier. The file is still accepted; only this entry is
  // left out, and the log names its action.
  ASSERT_TRUE(import(file(R"({"leftHalf":{"keyCode":4,"modifierFlags":0}})", "{}")));
  EXPECT_FALSE(settings->object("leftHalf"));
  EXPECT_TRUE(capture.contains("without a modifier for leftHalf"));
  // The file's own "allowAnyShortcut" counts: settings are applied first.
  ASSERT_TRUE(import(file(R"({"leftHalf":{"keyCode":4,"modifierFlags":0}})", R"({"allowAnyShortcut":{"bool":true}})")));
  // Stored now because the setting from the same file was already in force when the shortcut was
  // checked. Applying shortcuts first would refuse it.
  EXPECT_EQ(*settings->object("leftHalf"), (json::Json{{"keyCode", 4}, {"modifierFlags", 0}}));
}

TEST_F(ConfigFile, TheEngineCalculationsSeeImportedValuesAtOnce) {
  WindowCalculationFactory calculations{defaults};
  // Held for the whole test so the factory hears of the import, and declared after the factory so
  // that it ends before it.
  Subscription rebuild = rebuildAfterImport(calculations, center);
  // Asks the factory again on each call and keeps no pointer, because a rebuild may replace the
  // calculation objects.
  auto almostMaximizeWidth = [&] {
    RectParameters p{.window = {1, {0, 0, 100, 100}},
                     .visibleFrameOfScreen = {0, 0, 1000, 800},
                     .action = WindowAction::almostMaximize};
    return calculations.calculation(WindowAction::almostMaximize)->calculateRect(p).rect.size.width;
  };
  // The screen is 1000 wide, so the default share is 0.9.
  EXPECT_EQ(almostMaximizeWidth(), 900);
  ASSERT_TRUE(import(file("{}", R"({"almostMaximizeWidth":{"float":0.5}})")));
  // Half of 1000 is 500. The executor is not run in between, so the rebuild has to happen inside
  // the import call itself.
  EXPECT_EQ(almostMaximizeWidth(), 500);
}

}  // namespace
}  // namespace lw
