// Stored shortcuts as key grabs: key codes, flags, refusal and re-binding on a change.

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/json.h"
#include "base/log.h"
#include "base/settings.h"
#include "platform/hotkeys/fake_hotkey_backend.h"
#include "platform/hotkeys/key_codes.h"
#include "platform/hotkeys/shortcut_binder.h"

namespace lw {
namespace {

TEST(KeyCodes, MapsKeysBothWaysAndRefusesUnknownCodes) {
  struct Case {
    std::int64_t code;
    Keysym keysym;
  };
  // Pairs of Mac key code and X keysym, checked in both directions below, so no two codes here may
  // share a keysym. Printable keys use their character as the keysym.
  const Case cases[] = {{0, 'a'},      {11, 'b'},     {4, 'h'},      {45, 'n'},     {29, '0'},     {27, '-'},
                        {36, 0xff0d},  {48, 0xff09},  {49, ' '},     {51, 0xff08},  {117, 0xffff}, {53, 0xff1b},
                        {115, 0xff50}, {119, 0xff57}, {116, 0xff55}, {121, 0xff56}, {122, 0xffbe}, {111, 0xffc9},
                        {90, 0xffd1},  {123, 0xff51}, {126, 0xff52}, {82, 0xffb0},  {92, 0xffb9},  {76, 0xff8d}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(keysymForKeyCode(c.code), c.keysym);
    EXPECT_EQ(keyCodeForKeysym(c.keysym), c.code);
  }
  // Codes without a key, negative ones and those far out of range give an empty result, not some
  // default key.
  for (std::int64_t unknown : {10, 52, 71, 114, 127, -1, 1000}) EXPECT_FALSE(keysymForKeyCode(unknown)) << unknown;
  // A capital letter finds the same key as the small one, although the table only gives back b.
  EXPECT_EQ(keyCodeForKeysym('B'), 11);
  // The flags add up as command 0x100000, option 0x80000, control 0x40000 and shift 0x20000, which
  // makes 0x1E0000. Command becomes super and option becomes alt.
  EXPECT_EQ(modifiersFromMacFlags(0x1E0000),
            hotkey_modifier::super | hotkey_modifier::alt | hotkey_modifier::control | hotkey_modifier::shift);
  EXPECT_EQ(macFlagsFromModifiers(hotkey_modifier::control | hotkey_modifier::alt), 0xC0000u);
}

// The binder comes last because it is built on the backend, the settings and the executor, and so
// it is also destroyed before them.
struct Binder : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  FakeHotkeyBackend backend;
  ShortcutBinder binder{backend, *settings, main};
  int presses = 0;
  // Valid only while something is grabbed, so tests check the size first. It is read afresh at
  // each use, as binding again may change the id.
  HotkeyId id() const { return backend.grabs.begin()->first; }
};

TEST_F(Binder, ControlOptionBBindsControlAltB) {
  settings->setJson("toggleTodo", json::Json{{"keyCode", 11}, {"modifierFlags", 0xC0000}});
  binder.bind("toggleTodo", [&] { ++presses; });
  // Binding grabs a shortcut that is already stored at once, without the executor being run.
  ASSERT_EQ(backend.grabs.size(), 1u);
  EXPECT_EQ(backend.grabs.begin()->second,
            (FakeHotkeyBackend::Grab{'b', hotkey_modifier::control | hotkey_modifier::alt}));
  EXPECT_EQ(id().signature, fourCharCode("LWTX"));
  EXPECT_TRUE(backend.press(id()));
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(binder.boundShortcut("toggleTodo"), (StoredShortcut{11, 0xC0000}));
}

TEST_F(Binder, AnUnknownCodeIsRefusedNeverMappedToAnotherKey) {
  settings->setJson("leftHalf", json::Json{{"keyCode", 114}, {"modifierFlags", 0x100000}});
  log::Capture capture;
  binder.bind("leftHalf", [&] { ++presses; });
  // Code 114 has no keysym, so the backend is not even asked.
  EXPECT_TRUE(backend.attempts.empty());
  EXPECT_TRUE(capture.contains("unknown key code 114"));
  EXPECT_FALSE(binder.boundShortcut("leftHalf"));
}

TEST_F(Binder, AChangedKeyIsGrabbedAgainAndARemovedOneLetGo) {
  // Code 4 is h, with super and control (0x100000 + 0x40000). The change below moves to code 45,
  // n, with control alone.
  settings->setJson("leftHalf", json::Json{{"keyCode", 4}, {"modifierFlags", 0x140000}});
  binder.bind("leftHalf", [&] { ++presses; });
  settings->setJson("leftHalf", json::Json{{"keyCode", 45}, {"modifierFlags", 0x40000}});
  // Running the executor lets the binder follow the changed setting; one grab afterwards shows
  // that the old one was released.
  main.runUntilIdle();
  ASSERT_EQ(backend.grabs.size(), 1u);
  EXPECT_EQ(backend.grabs.begin()->second, (FakeHotkeyBackend::Grab{'n', hotkey_modifier::control}));
  backend.press(id());
  EXPECT_EQ(presses, 1);

  // A null value removes the shortcut but not the binding, so later changes are still followed.
  settings->setJson("leftHalf", json::Json());
  main.runUntilIdle();
  EXPECT_TRUE(backend.grabs.empty());

  settings->setJson("leftHalf", json::Json{{"keyCode", "4"}, {"modifierFlags", 0}});  // not an integer
  main.runUntilIdle();
  EXPECT_TRUE(backend.grabs.empty());
  binder.unbind("leftHalf");
  // This value is valid and would be grabbed as h, so only the unbinding can explain the empty
  // list.
  settings->setJson("leftHalf", json::Json{{"keyCode", 4}, {"modifierFlags", 0}});
  main.runUntilIdle();
  EXPECT_TRUE(backend.grabs.empty()) << "an unbound key is no longer followed";
}

}  // namespace
}  // namespace lw
