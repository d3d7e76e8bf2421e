/*
 * Tests the row's logic without widgets, by calling QuickLinkRowModel and looking at what it hands
 * to its dependencies. The model reads and writes the fixture's link through a binding, while its
 * window, clipboard and change callbacks append to one shared list of events. Opening and testing
 * a link both go to a recording launcher, which can hold completions back so that a test picks
 * their order. Results are checked after the main executor has run, because a completion alone
 * need not have reached the model yet.
 */
#include "ui/editor/quick_link_row_model.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "integrations/deeplink_launcher.h"
#include "support/launch_fakes.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

using Result = QuickLinkRowModel::ValidationResult;

// Holds the state the model works on and the records of what it did. Tests change `link`, `apps`
// or `identities` directly to play another writer, and read the same fields to see the model's own
// edits.
struct QuickLinkRowModelTest : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  testing::RecordingDeeplinkLauncher launcher;
  testing::RecordingAnalytics analytics;
  QuickLink link = makeLink();
  std::vector<ApplicationInfo> apps;
  std::map<std::string, std::string> identities;  // path → application identity; others unreadable
  // One list for several callbacks, so a test can check their order as well as their number.
  std::vector<std::string> events;
  // Counts calls to the binding's setter, including those that would store an equal value.
  int writes = 0;

  static QuickLink makeLink() {
    QuickLink l;
    l.name = "Standup";
    l.url = "zoommtg://zoom.us/join?confno=1";
    return l;
  }

  // The callbacks capture the fixture, so the model must not outlive it; tests keep it in a local.
  // The binding's getter returns a copy of the link and the setter replaces the whole link, so an
  // edit shows up in `link` only once the model writes it back.
  std::unique_ptr<QuickLinkRowModel> row() {
    return std::make_unique<QuickLinkRowModel>(
        QuickLinkRowModel::Dependencies{{[this] { return link; },
                                         [this](const QuickLink& value) {
                                           ++writes;
                                           link = value;
                                         }},
                                        [this] { return apps; },
                                        launcher,
                                        analytics,
                                        main,
                                        [this] { events.push_back("minimize"); },
                                        [this] { events.push_back("restore"); },
                                        [this](const std::string& text) { events.push_back("copy:" + text); },
                                        [this] { events.push_back("changed"); },
                                        [this](const std::string& path) -> std::optional<std::string> {
                                          // A path missing from the map stands for an entry whose
                                          // identity can't be read.
                                          auto it = identities.find(path);
                                          if (it == identities.end()) return std::nullopt;
                                          return it->second;
                                        }});
  }

  static ApplicationInfo app(const std::string& name, const std::string& path) {
    ApplicationInfo a;
    a.name = name;
    a.path = path;
    return a;
  }
};

TEST_F(QuickLinkRowModelTest, PresetBadgeNeedsAKnownActionOfAKnownApplication) {
  struct Case {
    std::optional<std::string> bundle, action, badge;
  };
  // Only the first case has a known application together with one of its actions. The others break
  // one condition each: unknown action, unknown application, no application, no action.
  const Case cases[] = {
      {"com.tinyspeck.slackmacgap", "open-dm", "DM"},
      {"com.tinyspeck.slackmacgap", "no-such-action", std::nullopt},
      {"org.example.NoPreset", "open-dm", std::nullopt},
      {std::nullopt, "open-dm", std::nullopt},
      {"com.tinyspeck.slackmacgap", std::nullopt, std::nullopt},
  };
  auto model = row();
  for (const auto& c : cases) {
    // The model is built once and the link changes beneath it, so the label has to be worked out
    // from the current link on each call.
    link.appIdentity = c.bundle;
    link.presetActionId = c.action;
    EXPECT_EQ(model->presetBadgeLabel(), c.badge) << c.bundle.value_or("-") << " " << c.action.value_or("-");
  }
}

TEST_F(QuickLinkRowModelTest, ShortcutFieldStoresNoneForEmptyAndKeepsBlanks) {
  auto model = row();
  EXPECT_EQ(model->shortcutText(), "");
  // The empty text follows a stored shortcut, so it must clear it to none, which reads back as "".
  // Three blanks are stored as three blanks, because nothing is trimmed.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"\u2318K", "\u2318K"}, {"", std::nullopt}, {"   ", "   "}, {" \u2325J ", " \u2325J "}};
  for (const auto& [typed, stored] : cases) {
    model->setShortcutText(typed);
    EXPECT_EQ(link.keyboardShortcut, stored) << "'" << typed << "'";
    EXPECT_EQ(model->shortcutText(), typed);
  }
}

TEST_F(QuickLinkRowModelTest, IconIsTheFirstWorkspaceApplicationWithTheLinksIdentity) {
  link.url = "slack://open";
  const std::string symbol = link.iconName();
  // The order matters. The first entry has no readable identity and must be passed over without
  // ending the search, the second has another identity, and the last two share one, so the earlier
  // of them wins.
  apps = {app("Broken", "/gone/slack.desktop"), app("Other", "/apps/other.desktop"),
          app("Slack", "/apps/slack.desktop"), app("Slack beta", "/apps/slack-beta.desktop")};
  identities = {{"/apps/other.desktop", "org.example.Other"},
                {"/apps/slack.desktop", "com.tinyspeck.slackmacgap"},
                {"/apps/slack-beta.desktop", "com.tinyspeck.slackmacgap"}};
  auto model = row();

  // All four applications are present, yet none is chosen while the link has no identity, even
  // though its URL has a scheme.
  EXPECT_EQ(model->linkIconAppPath(), std::nullopt) << "no appBundleId: the symbol";
  EXPECT_EQ(model->iconSymbol(), symbol);

  link.appIdentity = "com.tinyspeck.slackmacgap";
  EXPECT_EQ(model->linkIconAppPath(), "/apps/slack.desktop");

  link.appIdentity = "com.tinyspeck.slack";  // identities match exactly, not by prefix
  EXPECT_EQ(model->linkIconAppPath(), std::nullopt);

  link.appIdentity = "com.tinyspeck.slackmacgap";
  // The identity still matches, but the list is read again on each call, so the path goes away
  // with the application.
  apps.clear();
  EXPECT_EQ(model->linkIconAppPath(), std::nullopt);
}

TEST_F(QuickLinkRowModelTest, FlagsFlipThroughTheBindingAndTheirTextsFollow) {
  auto model = row();
  EXPECT_STREQ(model->pinMenuLabel(), "Pin to Tray Menu");
  EXPECT_STREQ(model->autoOpenMenuLabel(), "Run When Workspace Launches");
  EXPECT_STREQ(model->boltSymbol(), "bolt.slash");
  EXPECT_STREQ(model->boltTooltip(), "Doesn't run when the workspace launches \u2014 click to turn on");
  EXPECT_STREQ(model->boltAccessibleValue(), "Off");

  // Both toggles go through the binding, and the texts are then read from the same model without
  // any refresh.
  model->togglePinned();
  model->toggleAutoOpen();
  EXPECT_TRUE(link.isPinned);
  EXPECT_TRUE(link.autoOpenOnProfileSwitch);
  EXPECT_STREQ(model->pinMenuLabel(), "Unpin from Tray Menu");
  EXPECT_STREQ(model->autoOpenMenuLabel(), "Don't Run When Workspace Launches");
  EXPECT_STREQ(model->boltSymbol(), "bolt.fill");
  EXPECT_STREQ(model->boltTooltip(), "Runs when the workspace launches \u2014 click to turn off");
  EXPECT_STREQ(model->boltAccessibleValue(), "On");

  model->togglePinned();
  model->toggleAutoOpen();
  model->setLinkEnabled(false);
  EXPECT_FALSE(link.isPinned);
  EXPECT_FALSE(link.autoOpenOnProfileSwitch);
  EXPECT_FALSE(link.isEnabled);
  // Two pin toggles, two launch toggles and one enable change make five writes, so each call
  // writes exactly once.
  EXPECT_EQ(writes, 5);
}

TEST_F(QuickLinkRowModelTest, OpenMinimisesFirstReportsAndFiresEvenWhenDisabled) {
  link.isEnabled = false;
  // Keeps both opens unfinished until the held completions are run below, so the second starts
  // while the first is pending.
  launcher.holdCompletions = true;
  auto model = row();
  model->openLink();
  EXPECT_EQ(events, std::vector<std::string>{"minimize"}) << "minimised before the link is fired";
  ASSERT_EQ(launcher.fired, std::vector<std::string>{"Standup"});
  EXPECT_EQ(launcher.triggers, std::vector<DeeplinkTrigger>{DeeplinkTrigger::click});

  link.presetActionId = "open-dm";
  model->openLink();  // no waiting for the first one
  EXPECT_EQ(launcher.fired.size(), 2u);
  using Event = testing::RecordingAnalytics::Event;
  // The two reports differ only in is_preset: false while the link has no preset action, true once
  // one is set. This test sets no application identity, so the action alone decides it.
  EXPECT_EQ(analytics.events,
            (std::vector<Event>{{"quick_link_fired", {{"source", std::string("sidebar")}, {"is_preset", false}}},
                                {"quick_link_fired", {{"source", std::string("sidebar")}, {"is_preset", true}}}}));

  for (auto& complete : launcher.held) complete();
  main.runUntilIdle();
  EXPECT_EQ(events, (std::vector<std::string>{"minimize", "minimize"})) << "success leaves the window minimised";
  // A successful open says nothing about the mark; only testLink() changes it.
  EXPECT_EQ(model->validationResult(), Result::unknown);
}

TEST_F(QuickLinkRowModelTest, FailedOpenRestoresTheWindowAndLogsOnce) {
  // The launcher reports failure as text, so the error's description is what the model receives
  // and logs.
  launcher.failWith = DeeplinkError{DeeplinkError::Kind::appNotFound, "us.zoom.xos"}.description();
  // Starts capturing before the open, so a line logged at any point of it is counted.
  log::Capture capture;
  auto model = row();
  model->openLink();
  main.runUntilIdle();
  // The restore undoes the minimise made before firing, and comes only once the failure has been
  // delivered.
  EXPECT_EQ(events, (std::vector<std::string>{"minimize", "restore"}));
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("App with bundle ID us.zoom.xos not found in profile"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("Standup"), std::string::npos) << lines[0];
}

TEST_F(QuickLinkRowModelTest, TestMarksTheOutcomeWithoutMinimisingOrReporting) {
  // No error text means success; each of the four kinds of error gives the same invalid mark.
  const std::pair<std::optional<std::string>, Result> outcomes[] = {
      {std::nullopt, Result::valid},
      {DeeplinkError{DeeplinkError::Kind::invalidURL, "x"}.description(), Result::invalid},
      {DeeplinkError{DeeplinkError::Kind::appLaunchTimeout, "Zoom"}.description(), Result::invalid},
      {DeeplinkError{DeeplinkError::Kind::appNotFound, "us.zoom.xos"}.description(), Result::invalid},
      {DeeplinkError{DeeplinkError::Kind::noHandler, "zoommtg"}.description(), Result::invalid},
  };
  for (const auto& [error, expected] : outcomes) {
    launcher.failWith = error;
    // A new model for each outcome starts at unknown, so no result carries over from the round
    // before. The events list is shared, which is why five rounds add up to five "changed" entries
    // below.
    auto model = row();
    EXPECT_EQ(model->validationResult(), Result::unknown);
    EXPECT_STREQ(model->validationSymbol(), "questionmark.circle");
    model->testLink();
    main.runUntilIdle();
    EXPECT_EQ(model->validationResult(), expected) << error.value_or("success");
    EXPECT_STREQ(model->validationSymbol(), expected == Result::valid ? "checkmark.circle" : "xmark.circle");
  }
  EXPECT_TRUE(analytics.events.empty());
  EXPECT_EQ(std::count(events.begin(), events.end(), "minimize"), 0);
  EXPECT_EQ(std::count(events.begin(), events.end(), "changed"), 5);
}

TEST_F(QuickLinkRowModelTest, AResultSpeaksOnlyForTheURLItTested) {
  launcher.holdCompletions = true;
  auto model = row();
  model->testLink();
  // Edits the URL while its test is still pending. The completion then arrives for a URL the link
  // no longer has, and must not mark the new one.
  model->setURL(link.url + "2");
  launcher.held.at(0)();
  main.runUntilIdle();
  EXPECT_EQ(model->validationResult(), Result::unknown) << "the field no longer holds the tested URL";

  // A passing test, then an edit by any other writer, seen when the view reads the link again.
  model->testLink();
  // Completions stay in the list after they run, so the second test's is at index 1.
  launcher.held.at(1)();
  main.runUntilIdle();
  EXPECT_EQ(model->validationResult(), Result::valid);
  // Written past the model, so setURL() never sees it. The old mark goes when linkMayHaveChanged()
  // finds a URL other than the tested one.
  link.url = "zoommtg://other";
  model->linkMayHaveChanged();
  EXPECT_EQ(model->validationResult(), Result::unknown);
  model->linkMayHaveChanged();  // reading the same URL again changes nothing
  EXPECT_EQ(model->validationResult(), Result::unknown);
}

TEST_F(QuickLinkRowModelTest, OverlappingTestsTheLastToCompleteWins) {
  launcher.holdCompletions = true;
  auto model = row();
  model->testLink();
  // Set between the two tests, so the first completes with success and the second with this error.
  launcher.failWith = "No application can open zoommtg links";
  model->testLink();
  // The later test finishes first and gives invalid; the earlier one then finishes and turns the
  // mark valid. Both tested the URL the link still has, so neither result is dropped, and the
  // order of completion decides rather than the order of starting.
  launcher.held.at(1)();
  main.runUntilIdle();
  EXPECT_EQ(model->validationResult(), Result::invalid);
  launcher.held.at(0)();
  main.runUntilIdle();
  EXPECT_EQ(model->validationResult(), Result::valid);
}

TEST_F(QuickLinkRowModelTest, CompletionsAfterTheRowIsGoneDoNothing) {
  launcher.holdCompletions = true;
  launcher.failWith = "failed";
  auto model = row();
  model->testLink();
  model->openLink();
  // Destroys the model with a test and an open still pending, both set to fail. A late completion
  // must not touch it: otherwise "changed" or "restore" would follow the single "minimize" from
  // openLink().
  model.reset();
  for (auto& complete : launcher.held) complete();
  main.runUntilIdle();
  EXPECT_EQ(events, std::vector<std::string>{"minimize"});
}

TEST_F(QuickLinkRowModelTest, NameEditingKeepsEachKeystrokeAndThePencilNeedsHoverWithoutEditing) {
  auto model = row();
  EXPECT_FALSE(model->showsPencil());
  model->setHovered(true);
  EXPECT_TRUE(model->showsPencil());
  model->beginEditingName();
  EXPECT_FALSE(model->showsPencil());
  model->setName("S");
  // An empty name is accepted in the middle of typing.
  model->setName("");
  model->setName("Sync");
  // Checked before editing ends, so the name is already in the link and ending the edit has
  // nothing left to save.
  EXPECT_EQ(link.name, "Sync");
  model->endEditingName();  // Return and Escape alike
  EXPECT_FALSE(model->isEditingName());
  EXPECT_EQ(link.name, "Sync");
  // The hover set before editing still counts, so the pencil comes back without another
  // setHovered(true).
  EXPECT_TRUE(model->showsPencil());
  model->setHovered(false);
  EXPECT_FALSE(model->showsPencil());
}

TEST_F(QuickLinkRowModelTest, CopyHandsOverTheURLAsItIsEvenEmpty) {
  auto model = row();
  model->copyURL();
  link.url.clear();
  model->copyURL();
  // The second entry has nothing after "copy:", which shows that the callback ran with an empty
  // text instead of being skipped.
  EXPECT_EQ(events, (std::vector<std::string>{"copy:zoommtg://zoom.us/join?confno=1", "copy:"}));
}

}  // namespace
}  // namespace lw
