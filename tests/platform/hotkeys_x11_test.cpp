// Key grabs on the private Xvfb, pressed through XTEST by a second client.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"
#include "support/x_keyboard.h"

namespace lw {
namespace {

constexpr Keysym kSuperL = 0xffeb, kSuperR = 0xffec, kShiftL = 0xffe1;
constexpr Keysym kK = 0x6b, kL = 0x6c, kM = 0x6d;
constexpr std::uint16_t kLock = 2, kNumLock = 16;

class HotkeysX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(keyboard.ok());
    ASSERT_TRUE(backend.available());
    backend.setPressHandler(7, [this](const HotkeyPress& p) { presses.push_back(p); });
  }
  // Waits for the presses posted to the main executor.
  bool waitForPresses(std::size_t n) {
    return main.runUntil([&] { return presses.size() >= n; }, std::chrono::seconds(5));
  }

  FakeClock clock;
  ManualExecutor main{clock};
  testing::XKeyboard keyboard;
  XcbHotkeyBackend backend{main, {}};
  std::vector<HotkeyPress> presses;
};

TEST_F(HotkeysX11Test, AGrabbedKeyArrivesOnceWithItsSidesAlsoWithNumLockOn) {
  const std::uint32_t mods = hotkey_modifier::super | hotkey_modifier::shift;
  ASSERT_EQ(backend.registerHotkey(kK, mods, {7, 1}), HotkeyRegistration::registered);

  // Held until the press arrives: the sides are read while the keys are down.
  keyboard.hold({kSuperL, kShiftL, kK});
  ASSERT_TRUE(waitForPresses(1));
  keyboard.release({kSuperL, kShiftL, kK});
  EXPECT_EQ(presses[0].hotkey, (HotkeyId{7, 1}));
  EXPECT_TRUE(presses[0].sides.leftSuper);
  EXPECT_TRUE(presses[0].sides.leftShift);
  EXPECT_FALSE(presses[0].sides.rightSuper);

  ASSERT_TRUE(keyboard.toggleNumLock());
  keyboard.hold({kSuperR, kShiftL, kK});
  ASSERT_TRUE(waitForPresses(2));
  keyboard.release({kSuperR, kShiftL, kK});
  EXPECT_TRUE(presses[1].sides.rightSuper);
  EXPECT_FALSE(keyboard.toggleNumLock());

  // Another modifier set is not the hotkey; after unregistering nothing arrives.
  keyboard.chord({kSuperL, kK});
  EXPECT_TRUE(backend.unregisterHotkey({7, 1}));
  keyboard.chord({kSuperL, kShiftL, kK});
  main.runUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(presses.size(), 2u);
}

TEST_F(HotkeysX11Test, AKeyAnotherClientGrabbedIsAlreadyTaken) {
  const std::uint16_t mods = hotkey_modifier::super | hotkey_modifier::control;
  ASSERT_TRUE(keyboard.grab(kL, mods));
  EXPECT_EQ(backend.registerHotkey(kL, mods, {7, 2}), HotkeyRegistration::alreadyTaken);
  keyboard.ungrab(kL, mods);

  // Refused on a lock variant only: the variants already grabbed are let go again.
  ASSERT_TRUE(keyboard.grab(kM, mods | kNumLock));
  EXPECT_EQ(backend.registerHotkey(kM, mods, {7, 3}), HotkeyRegistration::alreadyTaken);
  EXPECT_TRUE(keyboard.grab(kM, mods));
  EXPECT_TRUE(keyboard.grab(kM, mods | kLock));
  for (std::uint16_t v : {0, 2, 16}) keyboard.ungrab(kM, mods | v);

  // The same combination twice here, and a keysym no key produces.
  ASSERT_EQ(backend.registerHotkey(kM, mods, {7, 4}), HotkeyRegistration::registered);
  EXPECT_EQ(backend.registerHotkey(kM, mods, {7, 5}), HotkeyRegistration::alreadyTaken);
  EXPECT_FALSE(keyboard.grab(kM, mods));
  EXPECT_TRUE(backend.unregisterHotkey({7, 4}));
  EXPECT_FALSE(backend.unregisterHotkey({7, 4}));
  EXPECT_EQ(backend.registerHotkey(0x10fffff, mods, {7, 6}), HotkeyRegistration::unknownKey);
}

}  // namespace
}  // namespace lw
