/*
 * Checks how app-wide shortcuts are read from their stored form and how GlobalHotKeyManager turns
 * them into grabs on a fake backend. A key is grabbed once it has both an action and a stored
 * shortcut, in whichever order they arrive; later changes to the settings drive further rounds.
 * Presses come back from the backend and wait on the main executor, which the tests run by hand.
 * The last test lets a HotkeyManager share the backend, with signatures keeping the two apart.
 */
#include "hotkeys/global_hotkey_manager.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/settings.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "support/browser_activation_fake.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

namespace mod = hotkey_modifier;
namespace flag = app_shortcut_flag;
using G = GlobalHotKeyManager;

// Goes through AppShortcut's own writer, so malformed values have to be given as JSON text
// instead.
json::Json stored(std::uint64_t key, std::uint64_t flags) {
  return AppShortcut{static_cast<Keysym>(key), flags}.toJson();
}

TEST(AppShortcutTest, StoredFormReadsStrictly) {
  struct Case {
    const char* name;
    json::Json value;
    std::optional<AppShortcut> expected;
  };
  // The flags are sums of bits. 1179648 is 1048576 for command plus 131072 for shift, while
  // 1114112 is command plus 65536, a bit that no flag uses. One unknown bit rejects the whole
  // value instead of being masked off.
  std::vector<Case> cases = {
      {"written form", stored('j', flag::command | flag::control), AppShortcut{'j', flag::command | flag::control}},
      {"parsed from text", json::Json::parse(R"({"KeyCode":107,"ModifierFlags":1179648})"),
       AppShortcut{'k', flag::command | flag::shift}},
      {"extra keys are ignored", json::Json::parse(R"({"KeyCode":107,"ModifierFlags":1048576,"Label":"K"})"),
       AppShortcut{'k', flag::command}},
      {"missing flags", json::Json::parse(R"({"KeyCode":107})"), std::nullopt},
      {"key code as text", json::Json::parse(R"({"KeyCode":"107","ModifierFlags":1048576})"), std::nullopt},
      {"negative flags", json::Json::parse(R"({"KeyCode":107,"ModifierFlags":-1})"), std::nullopt},
      {"unknown flag bit", json::Json::parse(R"({"KeyCode":107,"ModifierFlags":1114112})"), std::nullopt},
      {"not an object", json::Json("⌘K"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AppShortcut::fromJson(c.value), c.expected);
  }
  // 0xff51 is the X11 keysym for the left arrow. The modifiers are a bit set, so the text's order
  // comes from displayText and not from the order written here.
  EXPECT_EQ(AppShortcut({0xff51, flag::control | flag::command}).displayText(), "Ctrl+Super+Left");
  EXPECT_EQ(AppShortcut({',', flag::command}).displayText(), "Super+,");
  // Keysym 0xffff counts as no shortcut, even with a modifier flag set.
  EXPECT_EQ(AppShortcut({0xffff, flag::command}).displayText(), "Not Set");
  // Command maps to super and option to alt. The single flag in the next check shows that no extra
  // modifier slips in.
  EXPECT_EQ(G::carbonModifiers(flag::command | flag::option | flag::control | flag::shift), mod::all);
  EXPECT_EQ(G::carbonModifiers(flag::option), mod::alt);
}

class GlobalHotKeyManagerTest : public ::testing::Test {
 protected:
  FakeClock clock;
  ManualExecutor main{clock};
  FakeHotkeyBackend backend;
  std::unique_ptr<Settings> settings = Settings::inMemory();
  // Declared last because it is built from the backend, the settings and the executor above it.
  G manager{backend, *settings, main};
};

TEST_F(GlobalHotKeyManagerTest, RegistersFromTheSettingsAndTakesOnlyAChangedShortcutAgain) {
  log::Capture logs;
  int quickSwitches = 0;
  // The action is remembered even though there is no shortcut yet; storing one below is enough to
  // complete the registration.
  manager.registerQuickSwitchHotkey([&] { ++quickSwitches; });
  EXPECT_TRUE(logs.contains("⚠️ No quick switch hotkey configured in UserDefaults"));
  EXPECT_TRUE(backend.grabs.empty());

  // Storing a shortcut registers it with the action given before.
  settings->setJson("quickSwitch", stored('j', flag::command | flag::control));
  // Signature 0 marks this manager's grabs. No executor run is needed here, because a change made
  // on the test's own thread takes effect at once.
  EXPECT_EQ(backend.grabs.at({0, G::quickSwitch}), (FakeHotkeyBackend::Grab{'j', mod::super | mod::control}));
  EXPECT_TRUE(logs.contains("✅ Registered global quick switch hotkey: Ctrl+Super+J"));

  // A key without an action registers nothing; clearing a shortcut lets its grab go.
  settings->setJson("quitApp", stored('q', flag::command));
  EXPECT_FALSE(manager.isRegistered(G::quitApp));
  settings->remove("quickSwitch");
  EXPECT_TRUE(backend.grabs.empty());

  // All seven with an action are registered.
  std::vector<G::Id> ids = {
      G::openSettings, G::quickSwitch, G::workspaceSwitcher, G::captureCurrentSetup, G::newProfile,
      G::hideApp,      G::quitApp};
  // Adding the id to 'a' gives each shortcut its own key, so no two compete for the same grab.
  for (G::Id id : ids) settings->setJson(G::key(id), stored('a' + id, flag::command));
  manager.registerSettingsHotkey([] {});
  manager.registerQuickSwitchHotkey([&] { ++quickSwitches; });
  manager.registerWorkspaceSwitcherHotkey([] {});
  manager.registerCaptureSetupHotkey([] {});
  manager.registerNewProfileHotkey([] {});
  manager.registerHideAppHotkey([] {});
  manager.registerQuitAppHotkey([] {});
  EXPECT_EQ(backend.grabs.size(), 7u);
  // Another shortcut's change takes only that one again: letting go of the others and taking them
  // again would leave a moment in which another program could take them.
  backend.attempts.clear();
  settings->setJson("newProfile", stored('m', flag::command));
  ASSERT_EQ(backend.attempts.size(), 1u);
  EXPECT_EQ(backend.attempts.front().first, (HotkeyId{0, G::newProfile}));
  EXPECT_EQ(backend.grabs.size(), 7u);
  // Any other setting, such as the workspace a launch opened last, leaves the grabs alone.
  backend.attempts.clear();
  logs.clear();
  settings->setString("lastLaunchedWorkspaceID", "0F2B5C64-1D4E-4F43-9A57-3C2D7E8B9A10");
  settings->setBool("somethingElse", true);
  EXPECT_TRUE(backend.attempts.empty());
  EXPECT_FALSE(logs.contains("re-registering global hotkeys"));
  EXPECT_EQ(backend.grabs.size(), 7u);
  // A changed shortcut is taken again; the others stay as they are.
  settings->setJson("quickSwitch", stored('k', flag::command));
  ASSERT_EQ(backend.attempts.size(), 1u);
  EXPECT_EQ(backend.attempts.front().first, (HotkeyId{0, G::quickSwitch}));
  EXPECT_EQ(backend.grabs.at({0, G::quickSwitch}), (FakeHotkeyBackend::Grab{'k', mod::super}));
  EXPECT_EQ(backend.grabs.size(), 7u);
}

TEST_F(GlobalHotKeyManagerTest, DefaultsAreStoredWhereNothingIsAndFailuresAreNamedPerKey) {
  // Recorded before the defaults are stored, to show that they fill gaps without overwriting.
  settings->setJson("captureCurrentSetup", stored('x', flag::option | flag::command));
  G::storeDefaultsWhereUnset(*settings);
  EXPECT_EQ(manager.readShortcut("quickSwitch"), G::builtInDefault("quickSwitch"));
  EXPECT_EQ(manager.readShortcut("openSettings"), G::builtInDefault("openSettings"));
  EXPECT_EQ(manager.readShortcut("captureCurrentSetup"), (AppShortcut{'x', flag::option | flag::command}))
      << "a recorded shortcut stays";
  EXPECT_FALSE(settings->contains("quitApp")) << "hide and quit have no default";

  int rounds = 0;
  auto told = manager.observeRegistrations([&] { ++rounds; });
  // 0x3b is the semicolon. Together with Super it has to match the built-in quickSwitch default,
  // or that grab would succeed and the first problem check below would fail.
  backend.takenElsewhere.insert({0x3b, mod::super});
  manager.registerQuickSwitchHotkey([] {});
  manager.registerWorkspaceSwitcherHotkey([] {});
  // Ctrl+C belongs to the programs in use, so it is turned down before the backend is asked; the
  // loop over attempts below confirms that no grab was tried.
  settings->setJson("workspaceSwitcher", stored('c', flag::control));
  EXPECT_EQ(manager.problem("quickSwitch"), G::kUsedElsewhere);
  EXPECT_EQ(manager.problem("workspaceSwitcher"), G::kLeftToPrograms);
  EXPECT_FALSE(manager.isRegistered(G::workspaceSwitcher));
  for (const auto& [id, grab] : backend.attempts) EXPECT_NE(grab.keysym, Keysym('c'));
  // Only a lower bound, so the test does not depend on how many rounds these steps take.
  EXPECT_GE(rounds, 1);

  backend.takenElsewhere.clear();
  // Freeing the key elsewhere does not notify the manager. This change starts a round, and that
  // round also retries quickSwitch, which had failed earlier, although its own shortcut is the
  // same.
  settings->setJson("workspaceSwitcher", stored('w', flag::option | flag::command));
  EXPECT_EQ(manager.problem("quickSwitch"), "");
  EXPECT_EQ(manager.problem("workspaceSwitcher"), "");
  EXPECT_TRUE(manager.isRegistered(G::quickSwitch));
}

TEST_F(GlobalHotKeyManagerTest, AChangeFromAnotherThreadReRegistersOnTheMainExecutor) {
  int calls = 0;
  manager.registerCaptureSetupHotkey([&] { ++calls; });
  // Joining at once means the setting is stored before the next line. The grabs are still empty
  // there because the work was posted to the main executor instead of running on the other thread.
  std::thread([&] { settings->setJson("captureCurrentSetup", stored('c', flag::command)); }).join();
  EXPECT_TRUE(backend.grabs.empty());
  main.runUntilIdle();
  EXPECT_TRUE(manager.isRegistered(G::captureCurrentSetup));
}

TEST_F(GlobalHotKeyManagerTest, OneBackendRoutesEachSignatureToItsManager) {
  testing::RecordingLauncher launcher;
  testing::RecordingBrowserActivation browsers;
  HotkeyManager workspaces{backend, launcher, browsers, main};
  BrowserProfile p;
  p.name = "Work";
  p.hotkeyEnabled = true;
  p.hotkeyShortcut = "⇧⌘K";
  // Both profiles ask for the same keys, so only id 1 ends up held.
  workspaces.refreshHotkeys({p, p});  // ids 1 and 2; the second is refused but id 2 was taken

  int quickSwitches = 0;
  settings->setJson("quickSwitch", stored('j', flag::command | flag::control));
  manager.registerQuickSwitchHotkey([&] { ++quickSwitches; });
  // Starts after both registrations, so it holds only what the presses log.
  log::Capture logs;

  // Both presses go through the one backend. The signature decides the receiver: this one must
  // reach the launcher and the next the quick switch action.
  backend.pressRaw({HotkeyManager::kProfileSignature, 1});
  backend.pressRaw({0, G::quickSwitch});
  EXPECT_EQ(quickSwitches, 0) << "actions wait for the main executor";
  main.runUntilIdle();
  EXPECT_EQ(quickSwitches, 1);
  ASSERT_EQ(launcher.launches.size(), 1u);
  EXPECT_EQ(launcher.launches[0].source, "hotkey");
  EXPECT_TRUE(logs.contains("⌨️ Quick switch hotkey pressed"));
  // The global manager must turn down an event with a foreign signature and say so by returning
  // false.
  EXPECT_FALSE(manager.handleHotkeyEvent({{HotkeyManager::kProfileSignature, 2}, {}}));
}

}  // namespace
}  // namespace lw
