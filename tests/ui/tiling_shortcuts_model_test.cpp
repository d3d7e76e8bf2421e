// The tiling engine's shortcut page without widgets: the recorder table, the validators and the
// stored form of a recorded shortcut.

#include "ui/tiling-extras/tiling_shortcuts_model.h"

#include <gtest/gtest.h>

#include <set>

#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "platform/hotkeys/fake_hotkey_backend.h"

namespace lw {
namespace {

constexpr Keysym kH = 'h';

TEST(ShortcutPage, FortyOneRecordersStoreUnderTheirActionsNames) {
  // A set drops repeats, so the 41 checked below counts distinct setting keys. Two actions sharing
  // a name would overwrite each other's shortcut.
  std::set<std::string> keys;
  for (const auto& r : shortcutPageRecorders()) {
    std::string key(name(r.action));
    keys.insert(key);
    // The outlet name is normally the key plus a suffix, so a key of leftHalf would give
    // leftHalfShortcutView. The larger and smaller actions carry an extra "make" and a capital
    // letter and are matched by hand.
    std::string outlet = r.outlet;
    if (r.action == WindowAction::larger)
      EXPECT_EQ(outlet, "makeLargerShortcutView");
    else if (r.action == WindowAction::smaller)
      EXPECT_EQ(outlet, "makeSmallerShortcutView");
    else
      EXPECT_EQ(outlet, key + "ShortcutView");
  }
  EXPECT_EQ(keys.size(), 41u);
  EXPECT_TRUE(keys.count("larger") && keys.count("smaller"));
}

// The order of the members matters: page needs center and backend, its callback writes to applied,
// and recorder takes its first validator from page.
struct Recorder : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  FakeHotkeyBackend backend;
  NotificationCenter center;
  std::vector<std::shared_ptr<const ShortcutValidator>> applied;
  // The callback just collects the new validators. Nothing hands them to recorder, so a test must
  // call setValidator itself after a swap.
  ShortcutPrefsModel page{center, false, &backend, [this](const auto& v) { applied.push_back(v); }};
  TilingShortcutRecorderModel recorder{*settings, "larger", page.validator()};
};

TEST_F(Recorder, StoresTheKeyCodeAndFlagsOfThePressedKey) {
  // record returns the reason for a refusal, and nullopt when the shortcut was accepted and
  // stored.
  EXPECT_EQ(recorder.record(kH, hotkey_modifier::super | hotkey_modifier::control), std::nullopt);
  EXPECT_EQ(*settings->object("larger"), json::parse(R"({"keyCode":4,"modifierFlags":1310720})"));
  // The model writes the modifiers as symbols, whereas the widget's field shows the same shortcut
  // as Ctrl+Super+H.
  EXPECT_EQ(recorder.text(), "⌃⌘H");
  EXPECT_TRUE(backend.grabs.empty());  // the test grab was let go

  recorder.clear();
  EXPECT_FALSE(settings->contains("larger"));
  EXPECT_EQ(recorder.text(), "");
}

TEST_F(Recorder, RefusesWhatTheStandardValidatorDoesNotAllow) {
  struct Case {
    Keysym key;
    std::uint32_t mods;
    const char* why;
  };
  backend.takenElsewhere.insert({'j', hotkey_modifier::control | hotkey_modifier::alt});
  // Neither Shift nor Ctrl alone is enough, while Ctrl+Alt passes the modifier rule and fails at
  // the test grab. The last keysym has no key code. It comes with Ctrl alone, as C does, yet gets
  // the unknown-key reason, so the key lookup takes precedence over the modifier rule.
  for (auto c : std::vector<Case>{{kH, 0, kShortcutNeedsModifier},
                                  {kH, hotkey_modifier::shift, kShortcutNeedsModifier},
                                  {'c', hotkey_modifier::control, kShortcutNeedsModifier},
                                  {'j', hotkey_modifier::control | hotkey_modifier::alt, kShortcutUsedElsewhere},
                                  {0x1008ff11, hotkey_modifier::control, kShortcutUnknownKey}}) {
    EXPECT_EQ(recorder.record(c.key, c.mods), std::string(c.why)) << c.key;
    EXPECT_FALSE(settings->contains("larger"));
  }
}

TEST_F(Recorder, AllowAnyShortcutSwapsTheValidatorBothWays) {
  // Building the page does not call the callback; it is called for a change, and the first
  // validator is fetched with validator().
  EXPECT_TRUE(applied.empty());
  center.post("allowAnyShortcutToggle", json::Json(true));
  ASSERT_EQ(applied.size(), 1u);
  recorder.setValidator(applied.back());
  EXPECT_EQ(recorder.record(kH, 0), std::nullopt);
  // An accepted bare key is stored with flags 0, not with the flags left out.
  EXPECT_EQ(*settings->object("larger"), json::parse(R"({"keyCode":4,"modifierFlags":0})"));

  center.post("allowAnyShortcutToggle", json::Json("yes"));  // no Bool: nothing changes
  EXPECT_EQ(applied.size(), 1u);
  center.post("allowAnyShortcutToggle", json::Json(false));
  ASSERT_EQ(applied.size(), 2u);
  recorder.setValidator(applied.back());
  EXPECT_EQ(recorder.record('k', 0), std::string(kShortcutNeedsModifier));
}

TEST_F(Recorder, RecordingTheStoredShortcutAgainIsNotRefusedByItsOwnGrab) {
  const auto ctrlAlt = hotkey_modifier::control | hotkey_modifier::alt;
  ASSERT_EQ(recorder.record(kH, ctrlAlt), std::nullopt);
  // From here a fresh grab of Ctrl+Alt+H would fail. The next record still succeeds because the
  // shortcut equals the stored one, so the user can confirm what is already set.
  backend.takenElsewhere.insert({kH, ctrlAlt});  // as the engine's binding holds it
  EXPECT_EQ(recorder.record(kH, ctrlAlt), std::nullopt);
  EXPECT_NE(recorder.record(kH, hotkey_modifier::alt), std::nullopt) << "Alt+H opens a menu elsewhere";
}

TEST(ShortcutPage, ShowMoreFlipsTheRowAndTheTitle) {
  NotificationCenter center;
  ShortcutPrefsModel page{center, true, nullptr, nullptr};
  // The second argument selects the validator at construction, so a user who already allowed any
  // shortcut needs no notification to get it.
  EXPECT_NE(dynamic_cast<const PassthroughShortcutValidator*>(page.validator().get()), nullptr);
  EXPECT_FALSE(page.additionalShown());
  // The return value is the button's new title, and the same call changes additionalShown(). Two
  // calls bring both back to where they started.
  EXPECT_EQ(page.toggleShowMore(), "▼");
  EXPECT_EQ(page.toggleShowMore(), "▶︎ ⋯");
  EXPECT_FALSE(page.additionalShown());
}

}  // namespace
}  // namespace lw
