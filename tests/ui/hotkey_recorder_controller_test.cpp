/*
 * Runs the hotkey recording logic on a fake clock, without a widget or a keyboard. A session takes
 * presses as a keysym with modifier bits, holds the latest accepted combination for 0.6 s and then
 * writes it in symbols such as ⌘K, while the field's text spells it as Super+K. Escape, clearing,
 * toggling, a timeout or the controller's destruction ends a session without saving what was
 * pending. The refresh callback comes a moment after the stop callback.
 */
#include "ui/shortcuts/hotkey_recorder_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"

namespace lw {
namespace {

namespace mod = hotkey_modifier;

// Starts with ⌥F5 stored and logs each callback by name, so a test can check their order. The
// field is declared last because its callbacks use the members above, which must still exist while
// it is destroyed.
struct Rig {
  FakeClock clock;
  ManualExecutor main{clock};
  std::vector<std::string> calls;
  // One entry per write: a string is a saved hotkey, nullopt a cleared one, and an empty vector
  // means that nothing was written.
  std::vector<std::optional<std::string>> written;
  HotkeyRecorderController field{main,
                                 {[this] { calls.push_back("start"); }, [this] { calls.push_back("stop"); },
                                  [this] { calls.push_back("refresh"); }, [this] { calls.push_back("focus"); }},
                                 std::string("⌥F5"),
                                 [this](const std::optional<std::string>& s) { written.push_back(s); }};
};

TEST(HotkeyRecorderController, SessionEntersAndLeavesRecordingModeWithAFullRefresh) {
  Rig rig;
  rig.field.startRecording();
  EXPECT_EQ(rig.calls, (std::vector<std::string>{"start", "focus"}));
  EXPECT_EQ(rig.field.text(), "Press keys...");
  EXPECT_FALSE(rig.field.showsClearButton());
  rig.field.processKey('k', mod::super);
  EXPECT_EQ(rig.field.text(), "Super+K");
  // Stops one millisecond short of the 0.6 s pause to show that the save is not early; the next
  // step lands exactly on it.
  rig.main.advanceBy(Seconds(0.599));
  EXPECT_TRUE(rig.written.empty());
  rig.main.advanceBy(Seconds(0.001));
  EXPECT_EQ(rig.written, (std::vector<std::optional<std::string>>{"⌘K"}));
  EXPECT_FALSE(rig.field.isRecording());
  EXPECT_EQ(rig.calls.back(), "stop");
  // The refresh is delayed past the stop, so until here "stop" was still the last call.
  rig.main.advanceBy(Seconds(0.1));
  EXPECT_EQ(rig.calls.back(), "refresh");
  EXPECT_EQ(rig.field.text(), "Super+K");
}

TEST(HotkeyRecorderController, LaterCombinationReplacesThePendingSave) {
  Rig rig;
  rig.field.startRecording();
  rig.field.processKey('k', mod::super);
  rig.main.advanceBy(Seconds(0.4));
  // K is pressed at 0 s and due at 0.6 s; J comes at 0.4 s and is due at 1.0 s. At 0.7 s nothing
  // may be written, and at 1.0 s only J is.
  rig.field.processKey('j', mod::alt | mod::super);
  rig.main.advanceBy(Seconds(0.3));  // ⌘K's save is due and does nothing
  EXPECT_TRUE(rig.written.empty());
  EXPECT_TRUE(rig.field.isRecording());
  rig.main.advanceBy(Seconds(0.3));
  EXPECT_EQ(rig.written, (std::vector<std::optional<std::string>>{"⌥⌘J"}));
}

TEST(HotkeyRecorderController, RefusedKeysAndEscapeKeepTheOldHotkey) {
  Rig rig;
  rig.field.startRecording();
  rig.field.processKey('a', 0);              // no modifier
  rig.field.processKey(0xffb1, mod::super);  // keypad 1
  rig.field.processKey(0xff50, mod::super);  // Home
  EXPECT_EQ(rig.field.text(), "Press keys...");
  // Escape cancels even with Super held, so it can never be recorded as part of a combination.
  rig.field.processKey(HotkeyRecorderController::kEscape, mod::super);
  EXPECT_FALSE(rig.field.isRecording());
  // Long enough for both the save pause and the session timeout to pass, so a late write would
  // show up.
  rig.main.advanceBy(Seconds(20));
  EXPECT_TRUE(rig.written.empty());
  EXPECT_EQ(rig.field.shortcut(), "⌥F5");

  // A combination accepted before Escape is not saved either.
  rig.field.startRecording();
  rig.field.processKey('k', mod::super);
  rig.field.processKey(HotkeyRecorderController::kEscape, 0);
  rig.main.advanceBy(Seconds(1));
  EXPECT_TRUE(rig.written.empty());
}

// The field may receive text meant for another place, such as a password, so the log says why a
// key was ignored but not which one it was.
TEST(HotkeyRecorderController, LinesNeverNameAKeyUntilACombinationIsSaved) {
  Rig rig;
  log::Capture capture;
  rig.field.startRecording();
  rig.field.processKey('p', 0);                          // text typed into the wrong field
  rig.field.processKey('w', mod::shift | mod::control);  // refused
  rig.field.processKey('w', mod::shift | mod::super);    // accepted, but not yet saved
  rig.field.processKey(0xff50, mod::super);              // Home: unknown
  // This has to run before the clock moves: the save at 0.6 s names the combination on purpose.
  // Both the letter and the decimal keysym are searched for, since either would give the key away.
  for (const auto& line : capture.lines()) {
    SCOPED_TRACE(line);
    EXPECT_EQ(line.find("W"), std::string::npos);
    EXPECT_EQ(line.find("119"), std::string::npos);    // 'w'
    EXPECT_EQ(line.find("65360"), std::string::npos);  // Home
  }
  EXPECT_TRUE(capture.contains("No modifier keys - ignoring"));
  EXPECT_TRUE(capture.contains("Unknown key - ignoring"));
  // The unknown Home press did not drop the pending ⇧⌘W, which is still saved.
  rig.main.advanceBy(Seconds(0.6));
  EXPECT_TRUE(capture.contains("💾 HotkeyRecorderView: Saving shortcut: ⇧⌘W"));
  EXPECT_TRUE(capture.contains("✋ HotkeyRecorderView: Recording session ended"));
}

TEST(HotkeyRecorderController, KeysOtherProgramsUseAreRefusedWithAReason) {
  Rig rig;
  rig.field.startRecording();
  for (auto [key, modifiers] :
       {std::pair<Keysym, std::uint32_t>{'c', mod::control}, {'a', mod::shift}, {'v', mod::control | mod::shift}}) {
    rig.field.processKey(key, modifiers);
    EXPECT_EQ(rig.field.text(), "Press keys...");
    EXPECT_EQ(rig.field.note(), "Other programs use this combination. Hold Super or Alt with it.");
  }
  // Waits past the save pause to show that a refused combination was not queued behind the
  // message.
  rig.main.advanceBy(Seconds(1));
  EXPECT_TRUE(rig.written.empty());
  // The same C with Super added is accepted, and accepting it also clears the note.
  rig.field.processKey('c', mod::control | mod::super);
  EXPECT_EQ(rig.field.note(), "");
  rig.main.advanceBy(Seconds(0.6));
  EXPECT_EQ(rig.written, (std::vector<std::optional<std::string>>{"⌃⌘C"}));
}

TEST(HotkeyRecorderController, TimeoutEndsOnlyTheSessionThatStartedIt) {
  Rig rig;
  rig.field.startRecording();
  rig.main.advanceBy(Seconds(5));
  rig.field.toggleRecording();
  rig.field.toggleRecording();  // session 2 starts at 5 s
  // The first session's timeout would fall due at 15 s. At 15.5 s the second session, only 10.5 s
  // old, must still be running; at 20 s it is 15 s old and has ended.
  rig.main.advanceBy(Seconds(10.5));
  EXPECT_TRUE(rig.field.isRecording());
  rig.main.advanceBy(Seconds(4.5));
  EXPECT_FALSE(rig.field.isRecording());
  EXPECT_TRUE(rig.written.empty());
}

// The symbols come out as ⌃⌥⇧⌘ whatever order the bits were combined in. ⇧A gets a text here
// although the recorder refuses it, so refusing is not this function's task; nullopt means that
// the key has no label.
TEST(HotkeyRecorderController, LabelsAndModifierOrder) {
  struct Case {
    Keysym keysym;
    std::uint32_t modifiers;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {'a', mod::super | mod::shift | mod::alt | mod::control, "⌃⌥⇧⌘A"},
      {'a', mod::shift, "⇧A"},
      {'1', mod::shift | mod::super, "⇧⌘1"},
      {' ', mod::super, "⌘Space"},
      {0xff0d, mod::alt, "⌥Return"},
      {0xff09, mod::alt, "⌥Tab"},
      {0xff08, mod::alt, "⌥Delete"},
      {0xffc9, mod::alt, "⌥F12"},
      {0xff51, mod::control | mod::super, "⌃⌘←"},
      {0xff52, mod::control, "⌃↑"},
      {0xffca, mod::alt, std::nullopt},  // F13
      {',', mod::super, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keysym);
    EXPECT_EQ(workspaceHotkeyText(c.keysym, c.modifiers), c.text);
  }
}

TEST(HotkeyRecorderController, ClearStopsTheSessionAndWritesNothingForTheHotkey) {
  Rig rig;
  EXPECT_TRUE(rig.field.showsClearButton());
  rig.field.startRecording();
  rig.field.clearShortcut();
  EXPECT_FALSE(rig.field.isRecording());
  // Clearing writes exactly one nullopt, and the session it interrupts adds no write of its own.
  EXPECT_EQ(rig.written, (std::vector<std::optional<std::string>>{std::nullopt}));
  EXPECT_EQ(rig.field.text(), "Click to record");
  EXPECT_FALSE(rig.field.showsClearButton());
}

TEST(HotkeyRecorderController, FieldGoingAwayEndsTheSessionAndStillRefreshes) {
  FakeClock clock;
  ManualExecutor main{clock};
  int refreshes = 0;
  std::optional<std::string> written;
  {
    HotkeyRecorderController field{main,
                                   {nullptr, nullptr, [&] { ++refreshes; }, nullptr},
                                   std::nullopt,
                                   [&](const std::optional<std::string>& s) { written = s; }};
    field.startRecording();
    field.processKey('k', hotkey_modifier::super);
  }
  // The field is gone while K's save and the session timeout were still ahead. Letting 20 s pass
  // shows that the executor's leftover work does not write through the destroyed field, while the
  // refresh still happens once.
  main.advanceBy(Seconds(20));
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(written);
}

}  // namespace
}  // namespace lw
