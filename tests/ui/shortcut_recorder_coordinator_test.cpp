/*
 * Checks how a shortcut field moves values between its three sides: the user's input, the stored
 * setting and the caller's binding. User changes are stored at once and reach the binding through
 * the executor, while changes from the binding are stored but not sent back. Reserved shortcuts
 * are turned away and reported through onRefused. The tests drain the executor before looking at
 * the binding, so that a queued write can't go unnoticed.
 */
#include "ui/shortcuts/shortcut_recorder_coordinator.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"

namespace lw {
namespace {

namespace flag = app_shortcut_flag;
constexpr const char* kKey = "quickSwitchHotkey";

// One field with everything it touches. Binding writes and refusals go to separate lists, so a
// test can tell which way a change went.
struct Rig {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  std::vector<ShortcutRecorderCoordinator::Value> bindings;
  std::vector<AppShortcut> refused;
  // Holds on to the settings and the executor, so it is declared after them and destroyed before
  // them.
  ShortcutRecorderCoordinator field{*settings, main, kKey, [this](const auto& v) { bindings.push_back(v); }};
  Rig() {
    field.onRefused = [this](const AppShortcut& s) { refused.push_back(s); };
  }
  // Gives no value both when the key is absent and when its content doesn't parse as a shortcut.
  ShortcutRecorderCoordinator::Value stored() const {
    auto j = settings->object(kKey);
    return j ? AppShortcut::fromJson(*j) : std::nullopt;
  }
};

const AppShortcut kAltSuperJ{'j', flag::option | flag::command};

TEST(ShortcutRecorderCoordinator, LinesShowShortcutsButNeverKeysThatMayBeText) {
  Rig rig;
  rig.field.initialLoad(std::nullopt);
  // Starts after the initial load, so the captured lines come from the user changes alone.
  log::Capture capture;
  rig.field.userChanged(AppShortcut{'p', 0});
  rig.field.userChanged(AppShortcut{'w', flag::shift});
  // A bare P, or W with Shift only, could be part of typed text, so neither may appear in a line.
  // The shortcut with option and command below is shown in full.
  for (const auto& line : capture.lines()) {
    EXPECT_FALSE(line.ends_with(": P")) << line;
    EXPECT_EQ(line.find("⇧W"), std::string::npos) << line;
  }
  EXPECT_TRUE(capture.contains("   - New value: (keys not shown)"));
  rig.field.userChanged(kAltSuperJ);
  EXPECT_TRUE(capture.contains("✅ Saved shortcut to UserDefaults: quickSwitchHotkey = " + kAltSuperJ.displayText()));
}

TEST(ShortcutRecorderCoordinator, ReservedShortcutsAreRefusedAndTheEarlierOneStays) {
  struct Case {
    AppShortcut shortcut;
    bool refused;
  };
  // Modifiers have to match exactly: q with command is reserved, but adding Shift makes it free.
  const Case cases[] = {
      {{'q', flag::command}, true},
      {{',', flag::command}, true},
      {{0xa7, flag::command}, true},
      {{'q', flag::shift | flag::command}, false},
      {{'c', flag::control | flag::command}, false},
      {{'j', flag::command}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortcut.displayText());
    EXPECT_EQ(ShortcutRecorderCoordinator::isSystemShortcut(c.shortcut), c.refused);

    Rig rig;
    rig.field.initialLoad(kAltSuperJ);
    rig.main.runUntilIdle();
    // Empties the list after the load has settled, so that what it holds later comes from the user
    // change.
    rig.bindings.clear();
    // The return value is what the field should display: the new shortcut when accepted, the
    // earlier one when refused.
    auto shown = rig.field.userChanged(c.shortcut);
    rig.main.runUntilIdle();
    if (c.refused) {
      EXPECT_EQ(shown, kAltSuperJ);
      EXPECT_EQ(rig.stored(), kAltSuperJ);
      EXPECT_TRUE(rig.bindings.empty());
      EXPECT_EQ(rig.refused, std::vector<AppShortcut>{c.shortcut});
    } else {
      EXPECT_EQ(shown, c.shortcut);
      EXPECT_EQ(rig.stored(), c.shortcut);
      EXPECT_EQ(rig.bindings, std::vector<ShortcutRecorderCoordinator::Value>{c.shortcut});
      EXPECT_TRUE(rig.refused.empty());
    }
  }
}

TEST(ShortcutRecorderCoordinator, InitialLoadTakesBindingElseStoredAndWritesNoBinding) {
  Rig rig;
  rig.settings->setJson(kKey, AppShortcut{'k', flag::command | flag::shift}.toJson());
  // With no binding given, the stored shortcut is the one shown.
  EXPECT_EQ(rig.field.initialLoad(std::nullopt), (AppShortcut{'k', flag::command | flag::shift}));
  EXPECT_FALSE(rig.field.isInitialLoad());
  rig.main.runUntilIdle();
  EXPECT_TRUE(rig.bindings.empty());
  // An empty binding afterwards keeps the stored shortcut.
  EXPECT_FALSE(rig.field.bindingChanged(std::nullopt));
  EXPECT_TRUE(rig.stored());

  Rig withBinding;
  // A given binding is also written to the settings, but not echoed to the caller who supplied it.
  EXPECT_EQ(withBinding.field.initialLoad(kAltSuperJ), kAltSuperJ);
  EXPECT_EQ(withBinding.stored(), kAltSuperJ);
  withBinding.main.runUntilIdle();
  EXPECT_TRUE(withBinding.bindings.empty());

  Rig unreadable;
  unreadable.settings->setString(kKey, "garbage");
  EXPECT_EQ(unreadable.field.initialLoad(std::nullopt), std::nullopt);
  // Content that can't be read shows as empty and stays in the store; loading doesn't erase it.
  EXPECT_EQ(unreadable.settings->string(kKey), "garbage");
}

TEST(ShortcutRecorderCoordinator, BindingChangesAndClearing) {
  Rig rig;
  rig.field.initialLoad(kAltSuperJ);
  EXPECT_FALSE(rig.field.bindingChanged(AppShortcut{'j', flag::option | flag::command}));  // equal: no-op
  AppShortcut other{'m', flag::control | flag::command};
  // The returned value tells the field to redraw, whereas the equal value above returned nothing.
  EXPECT_EQ(rig.field.bindingChanged(other), ShortcutRecorderCoordinator::Value(other));
  EXPECT_EQ(rig.stored(), other);
  rig.main.runUntilIdle();
  EXPECT_TRUE(rig.bindings.empty());  // the field does not echo the binding

  EXPECT_EQ(rig.field.userChanged(std::nullopt), std::nullopt);
  rig.main.runUntilIdle();
  // Clearing removes the key instead of storing an empty shortcut, and the binding is told once
  // with an empty value.
  EXPECT_FALSE(rig.settings->contains(kKey));
  EXPECT_EQ(rig.bindings, std::vector<ShortcutRecorderCoordinator::Value>{std::nullopt});
}

TEST(ShortcutRecorderCoordinator, RefusalMessageNamesTheShortcut) {
  auto text = ShortcutRecorderCoordinator::systemShortcutMessage({'t', flag::command});
  // Searching backwards from position 0 can match only at the start, so this checks the opening
  // words and leaves the rest of the text free.
  EXPECT_EQ(text.rfind("The shortcut 'Super+T' is reserved by the desktop and cannot be used.", 0), 0u);
  EXPECT_NE(text.find("• Super+Shift+Letter"), std::string::npos);
  text = ShortcutRecorderCoordinator::systemShortcutMessage({',', flag::command});
  EXPECT_EQ(text.rfind("The shortcut 'Super+,' is reserved", 0), 0u);
  text = ShortcutRecorderCoordinator::systemShortcutMessage({'c', flag::control});
  // Shortcuts that programs commonly use themselves get a different reason from those the desktop
  // keeps.
  EXPECT_EQ(text.rfind("The shortcut 'Ctrl+C' is used by other programs", 0), 0u);
  for (const AppShortcut& taken :
       {AppShortcut{'c', flag::control}, AppShortcut{'a', flag::shift}, AppShortcut{'v', flag::control | flag::shift}})
    EXPECT_TRUE(ShortcutRecorderCoordinator::isSystemShortcut(taken)) << taken.displayText();
  EXPECT_FALSE(ShortcutRecorderCoordinator::isSystemShortcut({'c', flag::control | flag::command}));
}

}  // namespace
}  // namespace lw
