// The hotkey managers over real key grabs on the private Xvfb, pressed through XTEST.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/settings.h"
#include "hotkeys/global_hotkey_manager.h"
#include "hotkeys/hotkey_manager.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"
#include "support/browser_activation_fake.h"
#include "support/store_service_fakes.h"
#include "support/x_keyboard.h"

namespace lw {
namespace {

constexpr Keysym kSuperL = 0xffeb, kShiftL = 0xffe1, kAltL = 0xffe9, kControlL = 0xffe3;

// Each test gets its own executor, keyboard and backend. The backend is built with a reference to
// the executor, so the executor has to be declared before it.
class HotkeyManagersX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running without a usable X server.
    ASSERT_TRUE(keyboard.ok());
    ASSERT_TRUE(backend.available());
  }
  // Holds the chord until the executor shows what it caused, then lets go.
  bool press(const std::vector<Keysym>& chord, const std::function<bool()>& done) {
    keyboard.hold(chord);
    bool seen = main.runUntil(done, std::chrono::seconds(5));
    // Released on a timeout too, or the held keys would leak into the next chord.
    keyboard.release(chord);
    return seen;
  }

  FakeClock clock;
  ManualExecutor main{clock};
  testing::XKeyboard keyboard;
  XcbHotkeyBackend backend{main, {}};
};

// X reports Num Lock as an extra modifier bit, and a passive grab matches its modifiers exactly,
// so the second round fails unless the shortcut is grabbed with that bit as well.
TEST_F(HotkeyManagersX11Test, SuperShiftKLaunchesTheWorkspaceOnceAlsoWithNumLockOn) {
  testing::RecordingLauncher launcher;
  testing::RecordingBrowserActivation browsers;
  HotkeyManager manager{backend, launcher, browsers, main};
  BrowserProfile work;
  work.name = "Work";
  work.hotkeyEnabled = true;
  work.hotkeyShortcut = "⇧⌘K";
  work.browserShortcutEnabled = true;
  work.browserShortcut = "⌥⌘B";
  work.setBrowserType(BrowserType::firefox);
  manager.refreshHotkeys({work});
  // The browser shortcut is not counted among the profile hotkey ids.
  ASSERT_EQ(manager.heldProfileHotkeyIds().size(), 1u);

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round == 1 ? "Num Lock off" : "Num Lock on");
    ASSERT_TRUE(press({kSuperL, kShiftL, 0x6b}, [&] { return launcher.launches.size() >= std::size_t(round); }));
    // The browser shortcut pressed after it fences every event of the first chord.
    ASSERT_TRUE(press({kSuperL, kAltL, 0x62}, [&] { return browsers.activated.size() >= std::size_t(round); }));
    // An exact count, since the wait above would also accept a chord that launched twice.
    EXPECT_EQ(launcher.launches.size(), std::size_t(round));
    EXPECT_EQ(launcher.launches.back().source, "hotkey");
    if (round == 1) {
      ASSERT_TRUE(keyboard.toggleNumLock());
    }
  }
  // Switches Num Lock off again, because the lock state belongs to the server and outlives this
  // test.
  EXPECT_FALSE(keyboard.toggleNumLock());
}

TEST_F(HotkeyManagersX11Test, AnAppWideSuperControlJReachesItsActionOnTheMainExecutor) {
  auto settings = Settings::inMemory();
  settings->setJson("quickSwitch", AppShortcut{0x6a, app_shortcut_flag::command | app_shortcut_flag::control}.toJson());
  GlobalHotKeyManager manager{backend, *settings, main};
  // A default id belongs to no thread, so it doubles as the "not run yet" value that the wait
  // below compares against.
  std::thread::id ranOn;
  manager.registerQuickSwitchHotkey([&] { ranOn = std::this_thread::get_id(); });
  ASSERT_TRUE(manager.isRegistered(GlobalHotKeyManager::quickSwitch));
  ASSERT_TRUE(press({kSuperL, kControlL, 0x6a}, [&] { return ranOn != std::thread::id(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
}  // namespace lw
