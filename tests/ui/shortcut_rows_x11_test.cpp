// A key combination another client of the private display holds cannot be grabbed: the rows that
// set it say so, in the app-wide shortcuts page and in the workspace hotkey field.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "base/clock.h"
#include "base/executor.h"
#include "base/settings.h"
#include "hotkeys/global_hotkey_manager.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"
#include "support/browser_activation_fake.h"
#include "support/qt_application.h"
#include "support/store_service_fakes.h"
#include "support/window_manager.h"
#include "ui/settings/shortcuts_settings_model.h"
#include "ui/settings/shortcuts_settings_view.h"
#include "ui/shortcuts/hotkey_recorder_controller.h"
#include "ui/shortcuts/hotkey_recorder_view.h"

namespace lw::testing {
namespace {

namespace mod = hotkey_modifier;
namespace flag = app_shortcut_flag;

// Two backends with separate connections to one display. X11 refuses a key grab only when a
// different client already holds the combination, so a single shared connection could not produce
// the conflict these tests need.
struct ShortcutRowsOnX11 : ::testing::Test {
  static void SetUpTestSuite() { ensureApplication(); }
  void SetUp() override {
    ASSERT_TRUE(otherClient.available());
    ASSERT_TRUE(ours.available());
  }
  // Runs the queued executor work first, because that work may change widgets, and then lets Qt
  // deliver the events this caused.
  void settle() {
    main.runUntilIdle();
    QApplication::processEvents();
  }

  FakeClock clock;
  ManualExecutor main{clock};
  // Another program's connection, and ours.
  XcbHotkeyBackend otherClient{main, {}};
  // Both backends take a reference to main, so main and its clock must stay declared above them.
  XcbHotkeyBackend ours{main, {}};
};

TEST_F(ShortcutRowsOnX11, AnAppWideShortcutHeldElsewhereIsNamedAtItsRowAndClearsWhenFreed) {
  constexpr Keysym kSemicolon = 0x3b;
  // The other client must take the combination before the manager tries, since the first grab
  // wins. 0x3b with Super is the quick-switch default stored just below.
  ASSERT_EQ(otherClient.registerHotkey(kSemicolon, mod::super, {fourCharCode("OTHR"), 1}),
            HotkeyRegistration::registered);
  auto settings = Settings::inMemory();
  GlobalHotKeyManager::storeDefaultsWhereUnset(*settings);
  GlobalHotKeyManager manager(ours, *settings, main);
  manager.registerQuickSwitchHotkey([] {});
  manager.registerWorkspaceSwitcherHotkey([] {});
  // fluxbox's own keys hold the switcher's default, Ctrl+Super+Right (TakeToNextWorkspace): there
  // its row names the grab as another program's too.
  const bool switcherHeldByTheManager = testWindowManager() == "fluxbox";
  // The manager carries on after a refused grab: quick switch fails, yet the switcher is still
  // registered unless the window manager holds its keys.
  EXPECT_FALSE(manager.isRegistered(GlobalHotKeyManager::quickSwitch));
  EXPECT_EQ(manager.isRegistered(GlobalHotKeyManager::workspaceSwitcher), !switcherHeldByTheManager);

  ComprehensiveShortcutsSettings page(*settings, main, &manager);
  page.show();
  settle();
  QLabel* quick = page.problem(0);
  // The labels are looked up by row number, so this pins row 0 to quick switch; reordering the
  // rows would otherwise test the wrong label.
  ASSERT_EQ(ShortcutsSettingsModel::rows()[0].key, "quickSwitch");
  EXPECT_TRUE(quick->isVisible());
  EXPECT_EQ(quick->text(), "Used by another application");
  EXPECT_EQ(page.problem(1)->isVisible(), switcherHeldByTheManager) << "the switcher's own grab succeeds elsewhere";

  // Once the other program lets go, a new registration round takes it and the row says nothing.
  ASSERT_TRUE(otherClient.unregisterHotkey({fourCharCode("OTHR"), 1}));
  // Freeing the combination does not register it here by itself; this new round makes the grab,
  // and settle() then brings the result to the label.
  manager.registerAllHotkeys();
  settle();
  EXPECT_TRUE(manager.isRegistered(GlobalHotKeyManager::quickSwitch));
  EXPECT_FALSE(quick->isVisible());
}

TEST_F(ShortcutRowsOnX11, AWorkspaceHotkeyHeldElsewhereIsNamedUnderItsField) {
  ASSERT_EQ(otherClient.registerHotkey('k', mod::alt | mod::super, {fourCharCode("OTHR"), 2}),
            HotkeyRegistration::registered);
  RecordingLauncher launcher;
  RecordingBrowserActivation browsers;
  HotkeyManager hotkeys(ours, launcher, browsers, main);
  BrowserProfile work;
  work.name = "Work";
  work.hotkeyEnabled = true;
  // The same combination as the other client's grab, in stored notation: ⌥ is alt and ⌘ is super.
  // The field later shows it as "Alt+Super+K".
  work.hotkeyShortcut = "⌥⌘K";
  hotkeys.refreshHotkeys({work});
  // A refused hotkey is not counted as held, even though the profile has it enabled.
  EXPECT_TRUE(hotkeys.heldProfileHotkeyIds().empty());

  HotkeyRecorderHooks hooks;
  // The hooks capture hotkeys and work by reference, so both are declared before the controller
  // and view and outlive them.
  hooks.refreshAll = [&] { hotkeys.refreshHotkeys({work}); };
  hooks.registrationProblem = [&](const std::string& text) { return hotkeys.hotkeyProblem(text); };
  // Passes the subscription back to the caller, so the field can be told when a later refresh
  // changes the outcome.
  hooks.observeRegistrations = [&](std::function<void()> told) {
    return hotkeys.observeRegistrations(std::move(told));
  };
  HotkeyRecorderController controller(main, hooks, work.hotkeyShortcut, [](const std::optional<std::string>&) {});
  HotkeyRecorderView view(controller);
  view.show();
  settle();
  EXPECT_EQ(view.field()->text(), "Alt+Super+K");
  EXPECT_TRUE(view.note()->isVisible());
  EXPECT_EQ(view.note()->text(), "Used by another application");

  ASSERT_TRUE(otherClient.unregisterHotkey({fourCharCode("OTHR"), 2}));
  hotkeys.refreshHotkeys({work});
  settle();
  // The refresh alone takes the freed combination and, through the observer, hides the note; the
  // view is not touched directly.
  EXPECT_EQ(hotkeys.heldProfileHotkeyIds().size(), 1u);
  EXPECT_FALSE(view.note()->isVisible());
  hotkeys.unregisterAllHotkeys();
}

}  // namespace
}  // namespace lw::testing
