/*
 * Checks that the compact settings model reads and writes the right keys of an in-memory settings
 * store, and leaves the others alone. Most tests put raw values into the store, act through the
 * model, then read the store directly, so a wrong key cannot hide behind the model's own getters.
 * The colour scheme takes a different path: it passes through the appearance manager, which shares
 * the same store.
 */
#include "ui/main/compact_settings_model.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/settings.h"
#include "support/appearance_fake.h"

namespace lw {
namespace {

using Model = CompactSettingsModel;

// The order of the fields matters: the executor needs the clock, the manager needs settings,
// executor and backend, and the model needs settings and manager.
struct CompactSettings : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  testing::RecordingAppearanceBackend backend;
  AppearanceManager appearance{*settings, main, backend};
  Model model{*settings, appearance};
};

TEST_F(CompactSettings, NothingStoredReadsEveryDefaultWithoutWriting) {
  for (const auto& s : {Model::kLaunchAtLogin, Model::kShowMenuBarIcon, Model::kShowAppPreviews, Model::kSoundEffects,
                        Model::kContextSwitching, Model::kDebugMode, Model::kBetaFeatures, Model::kAnalytics})
    EXPECT_EQ(model.value(s), s.defaultValue) << s.key;
  EXPECT_EQ(model.value(Model::kAppSwitcherStyle), "Modern");
  EXPECT_EQ(model.value(Model::kSyncFrequency), "Every 15 min");
  EXPECT_EQ(model.value(Model::kPerformanceMode), "Balanced");
  EXPECT_EQ(model.value(Model::kAnimationSpeed), 1.0);
  std::vector<std::string> shortcuts;
  // Collected in row order, so the comparison also fixes the order in which the shortcuts are
  // listed.
  for (const auto& row : Model::kShortcutRows) shortcuts.push_back(model.value(row.setting));
  EXPECT_EQ(shortcuts, (std::vector<std::string>{"\u2318Tab", "\u2318;", "\u2303\u2318\u2192", "\u2318,"}));
  EXPECT_EQ(model.colorSchemeMode(), AppearanceManager::ColorSchemeMode::system);
  // Still an empty object: a default is handed out on reading and never stored.
  EXPECT_EQ(settings->snapshot(), json::Json::object());
}

// The first hotkey is built with an explicit length because it starts with a zero byte, which
// would otherwise end the string at once.
TEST_F(CompactSettings, ResetToDefaultsNeverTouchesTheRecordedGlobalHotkeys) {
  // The shell's recorded hotkeys, in their archived form.
  settings->setData("quickSwitch", std::string("\x00\x29\x00\x10\x00\x00", 6));
  settings->setData("workspaceSwitcher", "bplist00\xd4\x01\x02");
  const json::Json before = settings->snapshot();
  // The model's own shortcut differs from the recorded hotkey only by its prefix, so a reset that
  // dropped the prefix would overwrite the hotkey.
  settings->setString("compactSettings.quickSwitch", "\u2325Q");

  model.resetShortcutsToDefaults();

  const json::Json after = settings->snapshot();
  EXPECT_EQ(after.at("quickSwitch"), before.at("quickSwitch"));
  EXPECT_EQ(after.at("workspaceSwitcher"), before.at("workspaceSwitcher"));
  for (const auto& row : Model::kShortcutRows)
    EXPECT_EQ(settings->string(row.setting.key), std::string(row.setting.defaultValue)) << row.title;
}

TEST_F(CompactSettings, ColorSchemeGoesThroughTheAppearanceManager) {
  // An unknown stored value reads as system.
  settings->setString("colorScheme", "sepia");
  EXPECT_EQ(model.colorSchemeMode(), AppearanceManager::ColorSchemeMode::system);
  EXPECT_EQ(settings->string("colorScheme"), "sepia");  // stays until the user picks
  model.setColorSchemeMode(AppearanceManager::ColorSchemeMode::dark);
  EXPECT_EQ(settings->string("colorScheme"), "dark");
  EXPECT_EQ(appearance.getColorSchemeMode(), AppearanceManager::ColorSchemeMode::dark);
  EXPECT_EQ(appearance.colorScheme(), ColorScheme::dark);
}

TEST_F(CompactSettings, ShareAnalyticsIsNotTheConsent) {
  model.setValue(Model::kAnalytics, true);
  EXPECT_TRUE(settings->boolValue("analytics"));
  // The switch and the consent live under separate keys, and turning on the first must not create
  // the second.
  EXPECT_FALSE(settings->contains("analytics_opted_in"));
}

}  // namespace
}  // namespace lw
