/*
 * Checks HotkeyManager against a fake backend: refreshHotkeys turns workspaces into grabs, and a
 * press travels through the main executor to the launcher or to browser activation. Workspace and
 * browser hotkeys draw their ids from one counter, which also moves on for a grab the backend
 * refuses. The literal ids in the checks therefore depend on the attempts made earlier in the same
 * test. Recording mode lets the grabs go for a while and either restores them or leaves that to
 * the next refresh.
 */
#include "hotkeys/hotkey_manager.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "support/browser_activation_fake.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

namespace mod = hotkey_modifier;
// The signature tells a workspace hotkey from a browser shortcut in the backend, where each grab
// is stored under its signature and id.
constexpr std::uint32_t LWLS = HotkeyManager::kProfileSignature;
constexpr std::uint32_t LWBR = HotkeyManager::kBrowserSignature;

// hotkeyEnabled is true even without a text, which is how the "No text" case comes about. The
// browser shortcut is enabled only if a text is given.
BrowserProfile workspace(std::string name, std::optional<std::string> hotkey,
                         std::optional<std::string> browserShortcut = std::nullopt,
                         BrowserType browser = BrowserType::firefox) {
  BrowserProfile p;
  p.name = std::move(name);
  p.hotkeyEnabled = true;
  p.hotkeyShortcut = std::move(hotkey);
  p.browserShortcutEnabled = browserShortcut.has_value();
  p.browserShortcut = std::move(browserShortcut);
  // With BrowserType::none the profile is left without a browser, so a browser shortcut on it has
  // nothing to activate.
  if (browser != BrowserType::none) p.setBrowserType(browser);
  return p;
}

class HotkeyManagerTest : public ::testing::Test {
 protected:
  // Reduces each launch to its name and source, so one comparison covers the number, order and
  // content of the launches.
  std::vector<std::pair<std::string, std::string>> launches() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& l : launcher.launches) out.emplace_back(l.name, l.source);
    return out;
  }

  FakeClock clock;
  ManualExecutor main{clock};
  FakeHotkeyBackend backend;
  testing::RecordingLauncher launcher;
  testing::RecordingBrowserActivation browsers;
  // Comes last because it is built from the four objects above it.
  HotkeyManager manager{backend, launcher, browsers, main};
};

TEST_F(HotkeyManagerTest, RefreshRegistersUnderNewIdsAndKeepsRefusedTexts) {
  std::vector<BrowserProfile> profiles = {
      workspace("Work", "⇧⌘K", "⌥⌘B"),    workspace("Play", "⌃⌥P"),
      workspace("Taken", "⌘T"),           workspace("Unknown key", "⌘Foo"),
      workspace("No text", std::nullopt), workspace("No browser", std::nullopt, "⌥⌘N", BrowserType::none),
  };
  profiles[4].browserShortcutEnabled = true;  // a browser but no shortcut text
  backend.takenElsewhere.insert({'t', mod::super});
  log::Capture logs;
  manager.refreshHotkeys(profiles);

  // Ids in registration order, workspaces first; the refused one used an id, the unknown key none.
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(manager.heldBrowserHotkeyIds(), (std::vector<std::uint32_t>{4}));
  EXPECT_EQ(manager.hotkeyIdCounter(), 5u);
  EXPECT_EQ(backend.grabs.at({LWLS, 1}), (FakeHotkeyBackend::Grab{'k', mod::shift | mod::super}));
  EXPECT_EQ(backend.grabs.at({LWBR, 4}), (FakeHotkeyBackend::Grab{'b', mod::alt | mod::super}));
  // Texts stay listed even where no grab was made, including the refused "⌘T" and the unreadable
  // "⌘Foo".
  for (const char* text : {"⇧⌘K", "⌃⌥P", "⌘T", "⌘Foo"})
    EXPECT_TRUE(manager.registeredProfileShortcuts().contains(text));
  EXPECT_FALSE(manager.registeredBrowserShortcuts().contains("⌥⌘N"));
  EXPECT_TRUE(logs.contains("  → Error: Hotkey already registered (kEventHotKeyExistsErr)"));
  EXPECT_TRUE(logs.contains("❌ HotkeyManager: Unknown key in hotkey '⌘Foo' for 'Unknown key' - nothing registered"));
  EXPECT_TRUE(
      logs.contains("⚠️ HotkeyManager.registerHotkey: Skipping profile 'No text' - hotkeyEnabled=true, "
                    "shortcut=nil"));
  EXPECT_TRUE(logs.contains("🔍 SKIPPING profile 'No browser' - browser shortcut enabled but no browser selected"));
  // These totals are not the number of grabs held: six and two are logged, while two workspace ids
  // and one browser id are held.
  EXPECT_TRUE(logs.contains("✅ Registered 6 profile hotkeys"));
  EXPECT_TRUE(logs.contains("✅ Registered 2 browser shortcuts"));
  EXPECT_TRUE(logs.contains("shortcuts left unregistered: ⌘Foo, ⌘T"));
  for (auto a : backend.attempts) EXPECT_NE(a.second.keysym, 'a') << "an unknown label must not become A";

  // One changed text renews the whole round, so the unchanged hotkeys get new ids too. Work, Play
  // and Taken take 5 to 7 and the browser shortcut 8, which makes four grabs.
  profiles[2].hotkeyShortcut = "⌘U";
  manager.refreshHotkeys(profiles);
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{5, 6, 7}));
  EXPECT_EQ(manager.heldBrowserHotkeyIds(), (std::vector<std::uint32_t>{8}));
  EXPECT_EQ(backend.grabs.size(), 4u);
}

TEST_F(HotkeyManagerTest, AChangeThatTouchesNoHotkeyGrabsNothingAgainYetAPressLaunchesTheNewWorkspace) {
  std::vector<BrowserProfile> profiles = {workspace("Work", "⇧⌘K", "⌥⌘B"), workspace("Play", "⌃⌥P")};
  manager.refreshHotkeys(profiles);
  // Taken after the first round as the baseline; the forty refreshes below must not add to it.
  const auto attempts = backend.attempts.size();
  log::Capture logs;
  for (int key = 0; key < 40; ++key) {
    // Names and URLs change but no hotkey does. The manager still has to store the new profiles
    // each time, or a press would launch an outdated one.
    profiles[0].name = "Work " + std::to_string(key);
    profiles[1].browsers[0].setURLs({"https://example.com/" + std::to_string(key)});
    manager.refreshHotkeys(profiles);
  }
  EXPECT_EQ(backend.attempts.size(), attempts) << "no key grabbed again";
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_TRUE(logs.lines().empty()) << "nothing done, nothing logged";
  ASSERT_TRUE(backend.press({LWLS, 1}));
  // Id 3 is Work's browser shortcut, since the two workspaces took 1 and 2 first.
  ASSERT_TRUE(backend.press({LWBR, 3}));
  main.runUntilIdle();
  // The loop's last pass has key 39, so that name proves the press used the latest refresh.
  EXPECT_EQ(launches(), (std::vector<std::pair<std::string, std::string>>{{"Work 39", "hotkey"}}));
  EXPECT_EQ(browsers.activated, (std::vector<std::string>{"Work 39"}));

  // Turning Play off counts as a hotkey change, so Work is grabbed again. Ids 1 to 3 are used up,
  // which makes its new one 4.
  profiles[1].hotkeyEnabled = false;
  manager.refreshHotkeys(profiles);
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{4})) << "a hotkey changed: grabbed again";
}

TEST_F(HotkeyManagerTest, KeysOtherProgramsUseAreNeverGrabbedAndEachFailureIsNamedForItsRow) {
  int rounds = 0;
  auto told = manager.observeRegistrations([&] { ++rounds; });
  backend.takenElsewhere.insert({'t', mod::super});
  // "⌃C", "⇧B" and "⇧A" have neither Super nor Alt and must not reach the backend. "⌘T" is tried
  // and refused, and the second "⌥⌘K" clashes with a workspace in the same list.
  manager.refreshHotkeys({workspace("Copy", "⌃C", "⇧B"), workspace("Shifted", "⇧A"), workspace("Taken", "⌘T"),
                          workspace("First", "⌥⌘K"), workspace("Second", "⌥⌘K"), workspace("Fine", "⌥⌘F")});
  for (const auto& [id, grab] : backend.attempts)
    EXPECT_TRUE(grab.modifiers & (mod::super | mod::alt)) << "a grab without Super or Alt was attempted";
  EXPECT_EQ(manager.hotkeyProblem("⌃C"), HotkeyManager::kHotkeyLeftToPrograms);
  EXPECT_EQ(manager.hotkeyProblem("⇧A"), HotkeyManager::kHotkeyLeftToPrograms);
  EXPECT_EQ(manager.hotkeyProblem("⌘T"), HotkeyManager::kHotkeyUsedElsewhere);
  // Problems are looked up by text, so First and Second share this answer although First holds the
  // grab.
  EXPECT_EQ(manager.hotkeyProblem("⌥⌘K"), HotkeyManager::kHotkeyUsedByWorkspace);
  EXPECT_EQ(manager.hotkeyProblem("⌥⌘F"), "");
  // Observers are told once per refresh, not once per failure.
  EXPECT_EQ(rounds, 1);

  backend.takenElsewhere.clear();
  manager.refreshHotkeys({workspace("Taken", "⌘T")});
  EXPECT_EQ(manager.hotkeyProblem("⌘T"), "") << "a later round forgets what it no longer sees";
  EXPECT_EQ(rounds, 2);
}

TEST_F(HotkeyManagerTest, APressLaunchesOnceOnTheMainExecutor) {
  manager.refreshHotkeys({workspace("Work", "⇧⌘K", "⌥⌘B")});
  ModifierSides left;
  // The stored text "⇧⌘K" names no side, so a press with the left keys has to match it.
  left.leftSuper = left.leftShift = true;
  ASSERT_TRUE(backend.press({LWLS, 1}, left));
  EXPECT_TRUE(launcher.launches.empty()) << "the launch waits for the main executor";
  main.runUntilIdle();
  EXPECT_EQ(launches(), (std::vector<std::pair<std::string, std::string>>{{"Work", "hotkey"}}));

  // Id 2 is the browser shortcut. It activates the browser without adding a launch, hence the
  // unchanged count below.
  ASSERT_TRUE(backend.press({LWBR, 2}));
  main.runUntilIdle();
  EXPECT_EQ(browsers.activated, (std::vector<std::string>{"Work"}));
  EXPECT_EQ(launcher.launches.size(), 1u);

  // Another manager's signature with a workspace id, or an id nobody holds, is not ours.
  EXPECT_FALSE(manager.handleHotkeyEvent({{0, 1}, {}}));
  EXPECT_FALSE(manager.handleHotkeyEvent({{LWLS, 99}, {}}));
}

TEST_F(HotkeyManagerTest, TheSideHeldPicksTheWorkspaceThatNamesItExactly) {
  // Both texts are ⌘K to the grab: the first owns it, the second is refused but kept as text.
  manager.refreshHotkeys({workspace("Right", "R⌘K"), workspace("Left", "L⌘K")});
  ASSERT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{1}));
  ModifierSides right, left;
  right.rightSuper = true;
  left.leftSuper = true;
  // Both presses are queued before the executor runs, so each must carry the sides held at its own
  // moment, and the launches come out in the order pressed.
  backend.press({LWLS, 1}, right);
  backend.press({LWLS, 1}, left);
  main.runUntilIdle();
  EXPECT_EQ(launches(), (std::vector<std::pair<std::string, std::string>>{{"Right", "hotkey"}, {"Left", "hotkey"}}));

  // No exact text: the owner of the grab.
  launcher.launches.clear();
  manager.refreshHotkeys({workspace("Plain", "⇧⌘J")});
  // The first round used ids 1 and 2, the second for the refused grab, so Plain holds 3.
  backend.press({LWLS, 3}, right);
  main.runUntilIdle();
  EXPECT_EQ(launches(), (std::vector<std::pair<std::string, std::string>>{{"Plain", "hotkey"}}));
}

TEST_F(HotkeyManagerTest, RecordingSuspendsTheGrabsAndBringsThemBackUnderTheSameIds) {
  manager.refreshHotkeys({workspace("Work", "⇧⌘K", "⌥⌘B"), workspace("Stuck", "⌃⌥S")});
  // Id 2 is Stuck's grab. The backend will refuse to release it, so it stays held while recording
  // is on.
  backend.failingUnregister.insert({LWLS, 2});
  std::vector<bool> told;
  auto watching = manager.observeRecording([&](bool recording) { told.push_back(recording); });
  log::Capture logs;
  manager.startRecordingMode();
  EXPECT_TRUE(manager.isRecordingShortcut());
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{2}));  // could not be let go
  EXPECT_TRUE(manager.heldBrowserHotkeyIds().empty());
  EXPECT_TRUE(logs.contains("⚠️ Failed to temporarily unregister profile hotkey ID: 2"));

  // A press that still arrives is swallowed.
  EXPECT_TRUE(backend.press({LWLS, 2}));
  main.runUntilIdle();
  EXPECT_TRUE(launcher.launches.empty());
  EXPECT_TRUE(logs.contains("🎬 Carbon: Ignoring hotkey 2 - recording mode active"));

  // With false no refresh is to follow, so the manager restores the grabs itself. The ids are the
  // old ones and the counter stays at 4; Stuck, which was not released, is listed once and not
  // twice.
  manager.stopRecordingMode(false);
  EXPECT_FALSE(manager.isRecordingShortcut());
  EXPECT_EQ(told, (std::vector<bool>{true, false}));
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(manager.heldBrowserHotkeyIds(), (std::vector<std::uint32_t>{3}));
  EXPECT_EQ(backend.grabs.at({LWLS, 1}), (FakeHotkeyBackend::Grab{'k', mod::shift | mod::super}));
  EXPECT_EQ(manager.hotkeyIdCounter(), 4u);

  // With a full refresh to follow, nothing comes back; the refresh does not unregister twice.
  backend.failingUnregister.clear();
  manager.startRecordingMode();
  manager.stopRecordingMode(true);
  EXPECT_TRUE(backend.grabs.empty());
  logs.clear();
  manager.refreshHotkeys({workspace("Work", "⇧⌘K")});
  // The suspended grabs are already gone, so the refresh must not try to release them again and
  // log a failure.
  EXPECT_FALSE(logs.contains("⚠️ Failed to unregister Carbon"));
  // The counter continues across recording: ids 1 to 3 belonged to the first round, so the new
  // grab gets 4.
  EXPECT_EQ(manager.heldProfileHotkeyIds(), (std::vector<std::uint32_t>{4}));
}

}  // namespace
}  // namespace lw
