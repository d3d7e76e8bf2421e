// The tiling engine's general settings page without widgets, on in-memory settings.

#include "ui/tiling-extras/engine_settings_model.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/notification_center.h"
#include "base/settings.h"
#include "geometry/defaults.h"
#include "geometry/window_action.h"
#include "platform/autostart/fake_login_item.h"
#include "tiling-extras/launch_on_login.h"

namespace lw {
namespace {

// Members are destroyed in reverse order, so model_, declared last, goes first, while the
// settings, Defaults, center and login entry it was given still exist. The same order ends the
// watches before the center they were added to.
struct EngineSettings : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  std::unique_ptr<Defaults> defaults;
  NotificationCenter center;
  std::vector<std::pair<std::string, json::Json>> posts;
  std::vector<Subscription> watches;
  // Read through a callback at each call, so a test can empty it after the model is built.
  std::optional<double> screenWidth = 1440;
  int reflows = 0;
  // Empty until the model first calls back, which keeps "not called" apart from "called with
  // false".
  std::optional<bool> iconHidden;

  EngineSettings() {
    // Only these six names are recorded; a post under any other name leaves no trace in posts.
    // Capturing n by value copies a pointer to a string literal, which stays valid after the loop.
    for (const char* n : {"allowAnyShortcutToggle", "windowTitleBar", "changeDefaults", "defaultSnapAreas",
                          "windowSnapping", "todoMenuToggled"})
      watches.push_back(center.addObserver(n, [this, n](const json::Json& p) { posts.emplace_back(n, p); }));
  }

  // Built after the test has stored what the page reads, as the engine reads its settings once.
  EngineSettingsModel& model() {
    // The first call builds the model and later calls return the same one. Whatever it takes at
    // that point must be set up before: login.get() is null unless the test has made login by
    // then. Resetting model_ makes the next call build again.
    if (!model_) {
      defaults = std::make_unique<Defaults>(*settings);
      model_ = std::make_unique<EngineSettingsModel>(
          EngineSettingsModel::Dependencies{.defaults = *defaults,
                                            .settings = *settings,
                                            .center = center,
                                            .launchOnLogin = login.get(),
                                            .setMenuBarIconHidden = [this](bool h) { iconHidden = h; },
                                            .exportText = [] { return std::optional<std::string>("{\"a\":1}"); },
                                            .todoScreenWidth = [this] { return screenWidth; },
                                            .moveTodoWindows = [this] { ++reflows; }});
    }
    return *model_;
  }
  std::vector<std::string> postNames() const {
    std::vector<std::string> out;
    for (auto& [n, p] : posts) out.push_back(n);
    return out;
  }

  platform::FakeLoginItem loginItem;
  std::unique_ptr<LaunchOnLogin> login;
  std::unique_ptr<EngineSettingsModel> model_;
};

// Stores odd or partial values first, then checks how each one reaches the page's controls.
TEST_F(EngineSettings, ControlStatesReadTheStoredSettings) {
  settings->setDouble("gapSize", 12.7);
  settings->setInteger("subsequentExecutionMode", 3);
  settings->setInteger("moveCursorAcrossDisplays", 2);
  settings->setBool("automaticallyChecksForUpdates", true);
  settings->setBool("hideMenubarIcon", true);
  auto s = model().loadControlStates();
  // The fraction is cut off, not rounded: 12.7 gives 12, not 13, and the label is made from the
  // cut value.
  EXPECT_EQ(s.gapValue, 12);
  EXPECT_EQ(s.gapLabel, "12 px");
  EXPECT_EQ(s.subsequentExecutionTag, 3);
  EXPECT_FALSE(s.cursorAcross);  // explicitly false
  EXPECT_TRUE(s.checkForUpdatesAutomatically);
  EXPECT_FALSE(s.checkForUpdatesEnabled);  // no updater
  EXPECT_TRUE(s.hideMenuBarIcon);
  EXPECT_EQ(s.stageValue, 190);  // absent reads as the default
  EXPECT_EQ(s.stageLabel, "190 px");
}

TEST_F(EngineSettings, TitleBarBoxIsOnOnlyForAStoredAction) {
  // 1 is the first action plus one; 7 and 8 stand for raw values no action has.
  for (auto [stored, on] :
       std::vector<std::pair<int, bool>>{{0, false}, {1, true}, {3, true}, {7, false}, {8, false}, {-4, false}}) {
    // Besides the two ends, 3 is included because it is the value the box itself stores when
    // switched on.
    settings->setInteger("doubleClickTitleBar", stored);
    // Without this the model from the first pass would stay, with Defaults read when 0 was stored,
    // and no later value would be seen.
    model_.reset();
    EXPECT_EQ(model().loadControlStates().doubleClickTitleBar, on) << stored;
  }
}

TEST_F(EngineSettings, SlidersShowWhatTheyCannotHoldAsZero) {
  // 1e20 is far outside the range of int, where a plain conversion has no defined result, and a
  // NaN has no integer value at all; both come out as 0.
  EXPECT_EQ(sliderValue(1e20f), 0);
  EXPECT_EQ(sliderValue(std::numeric_limits<float>::quiet_NaN()), 0);
  // Truncation goes toward zero, so -3.9 gives -3 and not -4.
  EXPECT_EQ(sliderValue(-3.9f), -3);
}

TEST_F(EngineSettings, CycleSizesStartFromTheInitialSelectionUntilChanged) {
  settings->setInteger("selectedCycleSizes", 8);  // ignored while unchanged
  auto& m = model();
  EXPECT_TRUE(m.cycleSizeChecked(CycleSize::twoThirds));
  EXPECT_TRUE(m.cycleSizeChecked(CycleSize::oneThird));
  EXPECT_FALSE(m.cycleSizeChecked(CycleSize::oneQuarter));
  EXPECT_FALSE(m.cycleSizeChecked(CycleSize::threeQuarters));

  // The first change starts from the initial selection, not from the stored 8. 15 has four bits
  // set, and 8 plus one more size could have at most two. The same step sets cycleSizesIsChanged,
  // from which point the stored selection counts.
  m.didCheckCycleSize(static_cast<int>(CycleSize::oneQuarter), true);
  EXPECT_EQ(settings->integer("selectedCycleSizes"), 15);
  EXPECT_TRUE(settings->boolValue("cycleSizesIsChanged"));

  // Two thirds is bit 1, so taking it out of 15 leaves 14 and the other sizes keep their bits.
  m.didCheckCycleSize(static_cast<int>(CycleSize::twoThirds), false);
  EXPECT_EQ(settings->integer("selectedCycleSizes"), 14);
  m.didCheckCycleSize(9, true);  // no such size
  EXPECT_EQ(settings->integer("selectedCycleSizes"), 14);

  std::vector<std::string> titles;
  // The order is part of the check: the boxes are not sorted by size.
  for (auto& box : cycleSizeBoxes()) titles.push_back(box.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"⅔", "¾", "¼", "⅓"}));
}

TEST_F(EngineSettings, CycleRowFollowsTheRepeatMode) {
  auto& m = model();
  // Modes 0 and 3 show the row, the others hide it. The sequence makes it both appear (1 to 0) and
  // disappear again (0 to 4) on the same model.
  for (auto [tag, visible] :
       std::vector<std::pair<int, bool>>{{2, false}, {1, false}, {0, true}, {4, false}, {3, true}}) {
    EXPECT_TRUE(m.setSubsequentExecutionBehavior(tag));
    EXPECT_EQ(m.cycleSizesVisible(), visible) << tag;
    EXPECT_EQ(settings->integer("subsequentExecutionMode"), tag);
  }
  // A tag outside the known modes is refused with false, and the 3 stored by the last pass of the
  // loop stays.
  EXPECT_FALSE(m.setSubsequentExecutionBehavior(5));
  EXPECT_EQ(settings->integer("subsequentExecutionMode"), 3);
}

TEST_F(EngineSettings, SlidersStoreOnReleaseOrKeyOnly) {
  auto& m = model();
  // Every call returns the label for the value passed in, so the text can follow the knob while
  // nothing is stored yet. The key is still absent after these two calls, not merely unchanged.
  EXPECT_EQ(m.gapSliderChanged(14, SliderInput::dragging), "14 px");
  EXPECT_EQ(m.gapSliderChanged(15, SliderInput::none), "15 px");
  EXPECT_FALSE(settings->contains("gapSize"));
  m.gapSliderChanged(15, SliderInput::mouseUp);
  EXPECT_EQ(settings->doubleValue("gapSize"), 15.0);
  m.gapSliderChanged(16, SliderInput::keyDown);
  EXPECT_EQ(settings->doubleValue("gapSize"), 16.0);

  // Zero is a special case for this slider: the label says 0 px but -1 is what gets stored. Other
  // values go in as they are, like 120 below.
  EXPECT_EQ(m.stageSliderChanged(0, SliderInput::mouseUp), "0 px");
  EXPECT_EQ(settings->doubleValue("stageSize"), -1.0);
  m.stageSliderChanged(120, SliderInput::keyDown);
  EXPECT_EQ(settings->doubleValue("stageSize"), 120.0);
}

TEST_F(EngineSettings, SwitchesStoreAndPost) {
  auto& m = model();
  m.toggleAllowAnyShortcut(true);
  EXPECT_TRUE(settings->boolValue("allowAnyShortcut"));
  // Off is stored as 2 and on as 1, so a choice of "off" is a value of its own and differs from a
  // setting that was never made.
  m.toggleCursorMove(false);
  EXPECT_EQ(settings->integer("moveCursorAcrossDisplays"), 2);
  m.toggleCursorMove(true);
  EXPECT_EQ(settings->integer("moveCursorAcrossDisplays"), 1);
  // On stores 3, which the page reads back as a checked box; off stores 0.
  m.toggleDoubleClickTitleBar(true);
  EXPECT_EQ(settings->integer("doubleClickTitleBar"), 3);
  m.toggleDoubleClickTitleBar(false);
  EXPECT_EQ(settings->integer("doubleClickTitleBar"), 0);
  // Two effects are needed here: the callback changes the icon now, and the stored flag keeps the
  // choice.
  m.toggleHideMenuBarIcon(true);
  EXPECT_EQ(iconHidden, true);
  EXPECT_TRUE(settings->boolValue("hideMenubarIcon"));

  // One post comes from the shortcut switch and two from switching the title bar box on and off.
  // The cursor and menu bar switches send none of the watched names.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0].first, "allowAnyShortcutToggle");
  EXPECT_EQ(posts[0].second, json::Json(true));
  EXPECT_EQ(posts[1].first, "windowTitleBar");
}

TEST_F(EngineSettings, LaunchAtLoginShowsTheEntryAndAFailedWriteRevertsTheBox) {
  // Must come before the first model() call, since the model takes the pointer when it is built.
  login = std::make_unique<LaunchOnLogin>(loginItem);
  auto& m = model();
  m.toggleLaunchOnLogin(true);
  EXPECT_TRUE(loginItem.enabled);
  EXPECT_TRUE(m.launchOnLoginChecked());
  EXPECT_TRUE(settings->boolValue("launchOnLogin"));

  // From here the login item fails its writes. Switching off then leaves the box, the stored flag
  // and a fresh load all at on, so the page never shows a state the entry does not have.
  loginItem.failWith = "read-only folder";
  m.toggleLaunchOnLogin(false);
  EXPECT_TRUE(m.launchOnLoginChecked());
  EXPECT_TRUE(settings->boolValue("launchOnLogin"));
  EXPECT_TRUE(m.loadControlStates().launchOnLogin);
}

TEST_F(EngineSettings, RestoreDefaults) {
  // One row per situation: the flag stored before, the answer given, whether shortcuts and snap
  // areas are cleared, and whether changeDefaults is posted. That post comes only when the answer
  // turns the stored flag around, as in the third row, false to tilvane. Confirming the set
  // already in use clears without it.
  struct Case {
    bool alternate;
    RestoreDefaultsAnswer answer;
    bool clears;
    bool postsChange;
  };
  for (auto c : std::vector<Case>{{false, RestoreDefaultsAnswer::classic, true, false},
                                  {true, RestoreDefaultsAnswer::tilvane, true, false},
                                  {false, RestoreDefaultsAnswer::tilvane, true, true},
                                  {true, RestoreDefaultsAnswer::cancel, false, false}}) {
    settings = Settings::inMemory();
    // The next model has to be built on this pass's settings rather than keep the previous ones.
    model_.reset();
    // The center and its watches live through all passes, so the posts of the last one must be
    // dropped by hand.
    posts.clear();
    settings->setBool("alternateDefaultShortcuts", c.alternate);
    settings->setJson("leftHalf", Shortcut{123, 0x100000}.toJson());
    settings->setJson("bottomRightSixth", Shortcut{1, 0x40000}.toJson());
    settings->setString("landscapeSnapAreas", "[4,{\"action\":0}]");
    model().restoreDefaults(c.answer);
    EXPECT_EQ(!settings->contains("leftHalf"), c.clears);
    EXPECT_EQ(!settings->contains("bottomRightSixth"), c.clears);
    // Clearing differs by kind: the shortcut keys are removed, while the snap areas key stays and
    // holds the text "null".
    EXPECT_EQ(settings->string("landscapeSnapAreas") == "null", c.clears);
    // Cancel keeps the flag as it was; either other answer sets it to whether tilvane was chosen.
    EXPECT_EQ(settings->boolValue("alternateDefaultShortcuts"),
              c.answer == RestoreDefaultsAnswer::cancel ? c.alternate : c.answer == RestoreDefaultsAnswer::tilvane);
    auto names = postNames();
    std::vector<std::string> expected;
    // The order matters as well: changeDefaults goes out before defaultSnapAreas.
    if (c.postsChange) expected.push_back("changeDefaults");
    if (c.clears) expected.push_back("defaultSnapAreas");
    EXPECT_EQ(names, expected);
  }
  // Pins the number of actions, so adding or removing one fails here until the count is changed
  // too.
  EXPECT_EQ(allWindowActions().size(), 82u);
}

TEST_F(EngineSettings, ExportWritesTheFileBetweenSnappingPostsAndCancelWritesNothing) {
  files::TemporaryDirectory dir{"larchwise-engine-export"};
  auto file = dir.path() / "TilvaneConfig.json";
  auto& m = model();
  m.exportConfig([&]() -> std::optional<std::filesystem::path> {
    // Runs while the model is asking for a path: snapping has been posted once, as off, and the
    // post that turns it on again has not been sent yet.
    EXPECT_EQ(postNames(), std::vector<std::string>{"windowSnapping"});
    return std::nullopt;
  });
  EXPECT_FALSE(std::filesystem::exists(file));
  // Cancelling still sends the closing post, otherwise snapping would stay off after a dismissed
  // dialog.
  ASSERT_EQ(posts.size(), 2u);
  EXPECT_EQ(posts[0].second, json::Json(false));
  EXPECT_EQ(posts[1].second, json::Json(true));

  m.exportConfig([&] { return std::optional(file); });
  // The text from exportText reaches the file unchanged.
  EXPECT_EQ(files::readWholeFile(file).value(), "{\"a\":1}");
}

TEST_F(EngineSettings, TodoSectionLoadsAndRegistersItsShortcuts) {
  // Nothing is stored yet, so these are the defaults. Loading is not a pure read: it also stores
  // the two shortcuts checked below.
  auto s = model().loadTodoSection();
  EXPECT_FALSE(s.enabled);
  EXPECT_EQ(s.widthText, "400.0");
  EXPECT_EQ(s.unitTag, 1);
  EXPECT_EQ(s.sideTag, 1);
  EXPECT_TRUE(settings->contains("toggleTodo"));
  EXPECT_TRUE(settings->contains("reflowTodo"));

  model().toggleTodoMode(true);
  EXPECT_EQ(settings->integer("todo"), 1);
  EXPECT_EQ(postNames(), std::vector<std::string>{"todoMenuToggled"});
  EXPECT_EQ(reflows, 0);  // switching alone does not lay out
}

TEST_F(EngineSettings, WidthUnitConvertsAgainstTheTodoScreen) {
  settings->setInteger("todo", 1);
  settings->setBool("todoMode", true);
  auto& m = model();
  // 400 of 1440 is 27.8 percent, rounded to 28.
  EXPECT_EQ(m.setTodoWidthUnit(2), "28.0");
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 28.0);
  EXPECT_EQ(settings->integer("todoSidebarWidthUnit"), 2);
  // Converting back starts from the rounded 28: 28 percent of 1440 is 403.2, stored as 403. Going
  // there and back therefore does not return to 400.
  EXPECT_EQ(m.setTodoWidthUnit(1), "403.0");
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 403.0);
  EXPECT_EQ(reflows, 2);

  EXPECT_EQ(m.setTodoWidthUnit(1), std::nullopt);  // same unit: reflows all the same
  EXPECT_EQ(reflows, 3);
  // An unknown unit is turned away before anything happens, so not even a reflow follows.
  EXPECT_EQ(m.setTodoWidthUnit(7), std::nullopt);
  EXPECT_EQ(reflows, 3);

  screenWidth.reset();  // no todo screen: unit changes, width stays
  EXPECT_EQ(m.setTodoWidthUnit(2), std::nullopt);
  EXPECT_EQ(settings->integer("todoSidebarWidthUnit"), 2);
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 403.0);

  m.setTodoAppSide(2);
  EXPECT_EQ(settings->integer("todoSidebarSide"), 2);
  m.setTodoAppSide(3);
  // Two more than before: one for the unit change without a screen and one for side 2. Side 3 adds
  // none.
  EXPECT_EQ(reflows, 5);
}

TEST_F(EngineSettings, FloatTextUsesTheShortestForm) {
  EXPECT_EQ(floatText(400), "400.0");
  // The float nearest to 12.7 is about 12.6999998. The text is the shortest one that reads back as
  // the same float, while whole numbers keep their ".0".
  EXPECT_EQ(floatText(12.7f), "12.7");
  EXPECT_EQ(floatText(-1), "-1.0");
}

// Time moves only through advanceBy, so the pause before saving is tested without waiting. The
// clock, executor and Defaults come before the field because it works on them.
struct AutoSave : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Defaults defaults{*settings};
  AutoSaveFloatFieldModel field{main};
  int actions = 0;
  std::vector<std::string> shown;

  AutoSave() {
    field.defaults = &defaults.todoSidebarWidth;
    field.defaultsSetAction = [this] { ++actions; };
    field.showText = [this](const std::string& t) { shown.push_back(t); };
  }
};

TEST_F(AutoSave, SavesOnceAfterThePause) {
  // After the loop 0.6 s have passed since the first text but only 0.2 s since the last. Nothing
  // is saved yet, so each change starts the pause afresh.
  for (const char* t : {"3", "30", "300"}) {
    field.textChanged(t);
    main.advanceBy(Seconds(0.2));
  }
  EXPECT_FALSE(settings->contains("todoSidebarWidth"));
  // Now 0.5 s after the last text, which is the only one saved.
  main.advanceBy(Seconds(0.3));
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 300.0);
  EXPECT_EQ(actions, 1);
  // The save does not repeat once it has run.
  main.advanceBy(Seconds(5));
  EXPECT_EQ(actions, 1);
}

TEST_F(AutoSave, TextThatIsNoFiniteNumberIsNotSaved) {
  // "1e40" is finite as a double but beyond the largest float, about 3.4e38, so it is refused like
  // "inf".
  for (const char* t : {"abc", "", "12px", "inf", "nan", "1e40"}) {
    field.textChanged(t);
    main.advanceBy(Seconds(1));
  }
  EXPECT_FALSE(settings->contains("todoSidebarWidth"));
  EXPECT_EQ(actions, 0);
  // Each refused text is replaced in the field once by the value in force, here the default.
  EXPECT_EQ(shown, std::vector<std::string>(6, "400.0"));

  // The blanks around the digit are accepted too.
  field.textChanged(" 0 ");  // zero is a number: stored, read as the default next time
  main.advanceBy(Seconds(1));
  EXPECT_EQ(settings->doubleValue("todoSidebarWidth"), 0.0);
}

}  // namespace
}  // namespace lw
