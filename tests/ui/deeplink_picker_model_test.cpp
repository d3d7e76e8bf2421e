// The deep-link picker's steps, app list, add flow, form rules, Save and Test, on fakes and
// virtual time.

#include "ui/pickers/deeplink_picker_model.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/executor.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/url_opener.h"
#include "support/launch_fakes.h"

namespace lw {
namespace {

// Presets carry these identities, while identityAt below answers short ones such as "slack" for
// the same applications. The model has to match the two forms to see that an application is in the
// workspace.
const std::string kSlack = "com.tinyspeck.slackmacgap";
const std::string kSpotify = "com.spotify.client";
const std::string kCode = "com.microsoft.VSCode";

// Holds the picker's surroundings as plain members: the callbacks append to lists or count, and
// the two lookups read the maps when they are called. A test changes a map or reads a list without
// touching the model's insides.
struct DeeplinkPickerModelTest : ::testing::Test {
  FakeClock clock;
  testing::RecordingDeeplinkLauncher launcher;
  // path → identity, as the apps layer reads it; other paths hold no application.
  std::map<std::string, std::string> identityAt{
      {"/apps/slack.desktop", "slack"}, {"/apps/spotify.desktop", "spotify"}, {"/apps/code.desktop", "code"}};
  // application identity → installed desktop file
  std::map<std::string, std::string> installed{
      {kSlack, "/apps/slack.desktop"}, {kSpotify, "/apps/spotify.desktop"}, {kCode, "/apps/code.desktop"}};
  std::vector<std::string> lookedUp;
  // The second entry's path is missing from identityAt, so its name alone must not make Figma
  // count as present.
  std::vector<ApplicationInfo> profileApps{app("Slack", "/apps/slack.desktop"), app("Figma", "/apps/gone.desktop")};
  std::vector<QuickLink> saved;
  std::vector<ApplicationInfo> added;
  int dismissed = 0;
  int changes = 0;

  static ApplicationInfo app(std::string name, std::string path) {
    ApplicationInfo a;
    a.name = std::move(name);
    a.path = std::move(path);
    return a;
  }

  // Builds a picker on the fixture's fakes and brings it to the state after opening. Without
  // withAddApp the onAddApp callback stays empty, which changes the caption of the second group. A
  // null using_ selects the recording launcher.
  std::unique_ptr<DeeplinkPickerModel> picker(bool withAddApp = true, DeeplinkLauncher* using_ = nullptr) {
    DeeplinkPickerModel::Dependencies deps{profileApps,
                                           [this](const QuickLink& link) { saved.push_back(link); },
                                           nullptr,
                                           [this] { ++dismissed; },
                                           using_ ? *using_ : launcher,
                                           clock,
                                           [this](const std::string& id) -> std::optional<std::string> {
                                             // Logged before the search, so lookups that find
                                             // nothing are counted too.
                                             lookedUp.push_back(id);
                                             auto it = installed.find(id);
                                             if (it == installed.end()) return std::nullopt;
                                             return it->second;
                                           },
                                           [this](const std::string& path) -> std::optional<std::string> {
                                             auto it = identityAt.find(path);
                                             if (it == identityAt.end()) return std::nullopt;
                                             return it->second;
                                           },
                                           [this] { ++changes; }};
    if (withAddApp) deps.onAddApp = [this](const ApplicationInfo& a) { added.push_back(a); };
    auto model = std::make_unique<DeeplinkPickerModel>(std::move(deps));
    // The installed applications are looked up here, so a test that changes the installed map does
    // so before it calls picker().
    model->appear();
    return model;
  }

  // An unknown identity throws, which ends the test with a message naming it.
  static const AppPreset& preset(const std::string& appIdentity) {
    for (const auto& p : AppPreset::all())
      if (p.appIdentity == appIdentity) return p;
    throw std::runtime_error("no preset " + appIdentity);
  }

  // Keeps the given order, so comparing the result also checks how the presets are sorted.
  static std::vector<std::string> names(const std::vector<const AppPreset*>& presets) {
    std::vector<std::string> out;
    for (const auto* p : presets) out.push_back(p->displayName);
    return out;
  }
};

TEST_F(DeeplinkPickerModelTest, StepsHeaderAndBackKeepWhatWasTyped) {
  auto m = picker();
  const auto& slack = preset(kSlack);
  struct Expect {
    PickerStep step;
    std::string title, subtitle;
    bool back, save;
  };
  // The checks share these few lines, so a failure's line number would not tell which step went
  // wrong; the text in where does.
  auto check = [&](const Expect& e, const char* where) {
    EXPECT_EQ(m->step(), e.step) << where;
    EXPECT_EQ(m->headerTitle(), e.title) << where;
    EXPECT_EQ(m->headerSubtitle(), e.subtitle) << where;
    EXPECT_EQ(m->showsBackButton(), e.back) << where;
    EXPECT_EQ(m->showsSaveButton(), e.save) << where;
  };
  const Expect appList{PickerStep::appList, "Add Deeplink", "Select an app to create a deeplink", false, false};
  check(appList, "opened");

  m->setSearchText("sl");
  m->selectPreset(slack);
  check({PickerStep::actionList, "Slack", "Choose what to open", true, false}, "preset chosen");
  m->goBack();
  check(appList, "back from actions");
  EXPECT_EQ(m->searchText(), "sl");

  m->selectPreset(slack);
  // Typed before the action is chosen, to show that choosing an action overwrites the label. The
  // custom form further down keeps a label typed beforehand.
  m->setLinkName("Mine");
  m->selectAction(slack.actions[0]);
  check({PickerStep::fieldForm, "Open channel", "Fill in the details", true, true}, "action chosen");
  EXPECT_EQ(m->linkName(), "Open channel");  // the action's name replaces a typed label
  m->setFieldValue("team", "T1");
  // Going back from the form drops neither the field values nor the chosen action.
  m->goBack();
  check({PickerStep::actionList, "Slack", "Choose what to open", true, false}, "back from a preset form");
  EXPECT_EQ(m->fieldValues().at("team"), "T1");
  EXPECT_EQ(m->selectedAction()->id, "open-channel");
  m->goBack();

  m->setLinkName("Board");
  m->setCustomURL("jira://board");
  // Switching to the custom form clears the preset, its action and its field values, so nothing of
  // Slack can end up in a custom link. The label and URL typed just before stay.
  m->selectCustomURL();
  check({PickerStep::fieldForm, "Custom URL", "Enter any URL scheme", true, true}, "custom chosen");
  EXPECT_FALSE(m->selectedPreset());
  EXPECT_FALSE(m->selectedAction());
  EXPECT_TRUE(m->fieldValues().empty());
  EXPECT_EQ(m->linkName(), "Board");
  EXPECT_EQ(m->customURL(), "jira://board");
  // The custom form has no preset and so no list of actions: one step back leads straight to the
  // application list, where a preset form needs two.
  m->goBack();
  check(appList, "back from the custom form");
  EXPECT_EQ(m->customURL(), "jira://board");

  m->cancel();
  EXPECT_EQ(dismissed, 1);
  EXPECT_TRUE(saved.empty());
}

TEST_F(DeeplinkPickerModelTest, PresetsAreGroupedByWorkspaceAndInstallation) {
  // Has to come before picker(), which does the lookups.
  installed.erase(kSlack);  // in the workspace though not found among the installed ones
  auto m = picker();
  // Every preset looked up once on appearing, none again while the list is built.
  EXPECT_EQ(lookedUp.size(), AppPreset::all().size());
  auto groups = m->groups();
  EXPECT_EQ(lookedUp.size(), AppPreset::all().size());
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].caption, "In Workspace");
  EXPECT_EQ(names(groups[0].presets), std::vector<std::string>{"Slack"});
  EXPECT_EQ(groups[1].caption, "Available to Add");
  EXPECT_EQ(names(groups[1].presets), (std::vector<std::string>{"Spotify", "VS Code"}));
  // The three presets subtracted are Slack, which is in the workspace, and Spotify and VS Code,
  // which are merely installed.
  EXPECT_EQ(groups[2].caption, "Not Installed");
  // The Figma entry's path holds no application: Figma is not in the workspace.
  EXPECT_EQ(groups[2].presets.size(), AppPreset::all().size() - 3);
  EXPECT_EQ(groups[2].presets.front()->displayName, "Linear");
  // Slack's path comes from its workspace entry, since the installed lookup no longer finds it,
  // and Spotify's comes from that lookup. Figma has neither, because its entry's path leads to no
  // application.
  EXPECT_EQ(m->appPath(preset(kSlack)), "/apps/slack.desktop");
  EXPECT_EQ(m->appPath(preset(kSpotify)), "/apps/spotify.desktop");
  EXPECT_EQ(m->appPath(preset("com.figma.Desktop")), std::nullopt);

  // This second picker looks up the presets once more, so the checks on the number of lookups
  // stand before it.
  EXPECT_EQ(picker(false)->groups()[1].caption, "Installed");

  struct Search {
    std::string text;
    std::vector<std::string> found;
  };
  // The last row's expected names are taken while the search text is still empty, so they are the
  // unfiltered list. That row runs after "zzz", which shows that clearing the search brings
  // everything back.
  const Search searches[] = {
      {"CODE", {"VS Code"}}, {"spotify.client", {}},  // the identifier is not searched
      {"comms", {}},                                  // nor the category
      {"zzz", {}},           {"", names(m->filteredPresets())},
  };
  for (const auto& s : searches) {
    m->setSearchText(s.text);
    EXPECT_EQ(names(m->filteredPresets()), s.found) << s.text;
  }
  m->setSearchText("zzz");
  // Groups without a match are left out, so a search that finds nothing gives no captions either.
  EXPECT_TRUE(m->groups().empty());

  EXPECT_EQ(DeeplinkPickerModel::actionCountText(preset(kSpotify)), "3 actions");
  EXPECT_EQ(DeeplinkPickerModel::actionCountText(preset(kCode)), "1 action");
}

TEST_F(DeeplinkPickerModelTest, AddingAnInstalledApplication) {
  auto m = picker();
  // At most one confirmation is open: a second toggle of the same application closes it, and a
  // toggle of another one moves it there.
  m->toggleAddConfirmation(kSpotify);
  EXPECT_EQ(m->confirmingAddAppIdentity(), kSpotify);
  m->toggleAddConfirmation(kSpotify);
  EXPECT_EQ(m->confirmingAddAppIdentity(), std::nullopt);
  m->toggleAddConfirmation(kSpotify);
  m->toggleAddConfirmation(kCode);
  EXPECT_EQ(m->confirmingAddAppIdentity(), kCode);
  m->cancelAddApp();
  EXPECT_EQ(m->confirmingAddAppIdentity(), std::nullopt);

  m->toggleAddConfirmation(kSpotify);
  // One call hands the application to the callback, remembers it as just added, closes the
  // confirmation and opens its actions.
  m->confirmAddApp(preset(kSpotify));
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].name, "Spotify");
  EXPECT_EQ(added[0].path, "/apps/spotify.desktop");
  EXPECT_EQ(m->justAddedApps(), added);
  EXPECT_EQ(m->confirmingAddAppIdentity(), std::nullopt);
  EXPECT_EQ(m->step(), PickerStep::actionList);
  EXPECT_EQ(m->headerTitle(), "Spotify");
  m->goBack();
  // The fixture's profileApps has not changed. The card counts as in the workspace because the
  // picker remembers what it has just added.
  EXPECT_EQ(m->cardState(preset(kSpotify)), PresetCardState::inProfile);
  EXPECT_EQ(names(m->groups()[0].presets), (std::vector<std::string>{"Slack", "Spotify"}));

  // An application that is no longer found keeps its confirmation open and adds nothing.
  m->toggleAddConfirmation("md.obsidian");
  m->confirmAddApp(preset("md.obsidian"));
  EXPECT_EQ(m->confirmingAddAppIdentity(), "md.obsidian");
  EXPECT_EQ(added.size(), 1u);
  EXPECT_EQ(m->step(), PickerStep::appList);
}

TEST_F(DeeplinkPickerModelTest, TheFormsURLAndWhetherItCanBeSaved) {
  auto m = picker();
  const auto& slack = preset(kSlack);
  // The URL and the permission to save are separate answers: a form may have a URL that it cannot
  // save, as with an empty label or a relative address.
  struct Case {
    const char* name;
    std::function<void(DeeplinkPickerModel&)> fill;
    std::optional<std::string> url;
    bool canSave;
  };
  // Choosing the action also sets the label, so a case built on this needs its fields alone to
  // become complete.
  auto channel = [&](DeeplinkPickerModel& p) {
    p.selectPreset(slack);
    p.selectAction(slack.actions[0]);
  };
  auto custom = [](std::string url) {
    // The URL is captured by copy because the returned function runs long after the parameter is
    // gone.
    return [url](DeeplinkPickerModel& p) {
      p.selectCustomURL();
      p.setLinkName("Link");
      p.setCustomURL(url);
    };
  };
  const Case cases[] = {
      {"untouched fields", channel, std::nullopt, false},
      {"filled",
       [&](auto& p) {
         channel(p);
         p.setFieldValue("team", "T1");
         // The field is called channelId but its value goes out as the parameter id, so T1 and C2
         // give team=T1&id=C2.
         p.setFieldValue("channelId", "C2");
       },
       "slack://channel?team=T1&id=C2", true},
      {"a required field emptied again",
       [&](auto& p) {
         channel(p);
         p.setFieldValue("team", "T1");
         p.setFieldValue("team", "");
         p.setFieldValue("channelId", "C2");
       },
       std::nullopt, false},
      {"a required field of blanks",
       [&](auto& p) {
         channel(p);
         p.setFieldValue("team", " \t");
         p.setFieldValue("channelId", "C2");
       },
       std::nullopt, false},
      {"empty label",
       [&](auto& p) {
         channel(p);
         p.setFieldValue("team", "T1");
         p.setFieldValue("channelId", "C2");
         p.setLinkName("");
       },
       "slack://channel?team=T1&id=C2", false},
      {"custom, absolute", custom("jira://board/7"), "jira://board/7", true},
      {"custom, relative", custom("board/7"), "board/7", false},
      {"custom, an option", custom("--help"), "--help", false},
      {"custom, empty", custom(""), std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Each case gets a new picker, since labels, field values and custom URLs outlive a step back
    // and would leak into the next case. The fill functions take the picker as an argument so that
    // they work on the new one.
    m = picker();
    c.fill(*m);
    EXPECT_EQ(m->currentURL(), c.url) << c.name;
    EXPECT_EQ(m->canSave(), c.canSave) << c.name;
    // Called even where saving is not allowed: the model itself has to refuse, whatever state the
    // button is in.
    m->save();
    EXPECT_EQ(saved.size(), c.canSave ? 1u : 0u) << c.name;
    saved.clear();
  }
}

TEST_F(DeeplinkPickerModelTest, SaveHandsBackOneLinkAndCloses) {
  auto m = picker();
  const auto& slack = preset(kSlack);
  m->selectPreset(slack);
  m->selectAction(slack.actions[0]);
  m->setFieldValue("team", "T1");
  m->setFieldValue("channelId", "C2");
  m->setRunOnLaunch(false);
  m->save();
  // A second save, as from a double click, must neither hand over a second link nor dismiss the
  // picker again.
  m->save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(dismissed, 1);
  const QuickLink& link = saved[0];
  EXPECT_EQ(link.name, "Open channel");
  EXPECT_EQ(link.url, "slack://channel?team=T1&id=C2");
  EXPECT_EQ(link.type, QuickLinkType::appDeeplink);
  EXPECT_EQ(link.category, QuickLinkCategory::custom);
  // Follows setRunOnLaunch(false) above. The custom link further down leaves the setting alone and
  // gets true, so running on launch is the default.
  EXPECT_FALSE(link.autoOpenOnProfileSwitch);
  EXPECT_TRUE(link.isEnabled);
  EXPECT_FALSE(link.isPinned);
  EXPECT_EQ(link.appIdentity, kSlack);
  EXPECT_EQ(link.presetActionId, "open-channel");
  EXPECT_EQ(link.presetParams, (std::map<std::string, std::string>{{"team", "T1"}, {"channelId", "C2"}}));

  saved.clear();
  auto c = picker();
  c->selectCustomURL();
  c->setLinkName("Board");
  c->setCustomURL("jira://board");
  c->save();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_TRUE(saved[0].autoOpenOnProfileSwitch);
  // A custom link carries no preset data at all: the parameters are absent, not an empty map.
  EXPECT_EQ(saved[0].appIdentity, std::nullopt);
  EXPECT_EQ(saved[0].presetActionId, std::nullopt);
  EXPECT_EQ(saved[0].presetParams, std::nullopt);
  EXPECT_TRUE(launcher.fired.empty());
}

TEST_F(DeeplinkPickerModelTest, ATestIsTimedAndTheLastToEndIsShown) {
  auto m = picker();
  m->selectCustomURL();
  m->setCustomURL("jira://board");
  // From here the launcher keeps each completion in held, so the test decides when and in which
  // order the launches end.
  launcher.holdCompletions = true;
  m->runTest();
  EXPECT_EQ(m->testResult().kind, TestResult::Kind::testing);
  EXPECT_EQ(m->testResultText(), "");
  // 12.4 ms pass on the fake clock and are shown as whole milliseconds, 12.
  clock.advance(Seconds(0.0124));
  launcher.held[0]();
  EXPECT_EQ(m->testResultText(), "Opened in 12ms");
  // The whole sequence so far, from opening the picker to the finished test, gives one change
  // notice.
  EXPECT_EQ(changes, 1);
  // The test link: named "Test" without a label, never run on launch, nothing saved.
  EXPECT_EQ(launcher.links[0].name, "Test");
  EXPECT_FALSE(launcher.links[0].autoOpenOnProfileSwitch);
  EXPECT_TRUE(saved.empty());

  // Emptied so that the slow test below is held[0] and the fast one held[1].
  launcher.held.clear();
  m->runTest();  // slow
  // Set between the two launches: the outcome is fixed when a launch starts, so the slow test
  // still succeeds and the fast one fails.
  launcher.failWith = "No application can open jira links";
  m->runTest();  // fast
  launcher.held[1]();
  EXPECT_EQ(m->testResult(), TestResult::failure("No application can open jira links"));
  clock.advance(Seconds(2));
  // The slow test ends last and replaces the failure already shown. Its time runs from its own
  // start, two seconds ago on the fake clock, hence 2000ms.
  launcher.held[0]();
  EXPECT_EQ(m->testResult().kind, TestResult::Kind::success);
  EXPECT_EQ(m->testResultText(), "Opened in 2000ms");

  // Going elsewhere keeps the result until the next test; one without a URL fails at once.
  m->goBack();
  m->selectCustomURL();
  m->setCustomURL("");
  EXPECT_EQ(m->testResultText(), "Opened in 2000ms");
  m->runTest();
  EXPECT_EQ(m->testResult(), TestResult::failure("Invalid URL"));

  // A test ending after the picker closed touches nothing.
  m->setCustomURL("jira://late");
  launcher.held.clear();
  m->runTest();
  // The launcher still holds the completion when the model is destroyed, so the completion has to
  // notice that the model is gone before it writes a result.
  m.reset();
  launcher.held[0]();
}

// Runs the picker's test button logic through the real launcher, with fakes beneath it for running
// applications and URL opening. Both executors are stepped by hand, so nothing here waits in real
// time.
TEST_F(DeeplinkPickerModelTest, ATestThroughTheRealLauncherStartsAnAddedAppAndReportsAMissingHandler) {
  ManualExecutor main{clock};
  ManualExecutor worker{clock};
  platform::FakeRunningApplications running;
  platform::FakeUrlOpener urls;
  std::vector<std::string> started;
  AppDeeplinkLauncher real{{.main = main,
                            .worker = worker,
                            .running = running,
                            .urls = urls,
                            .openApplication =
                                [&](const ApplicationInfo& a, std::function<void(std::optional<std::string>)> done) {
                                  started.push_back(a.name);
                                  // The application is listed as running before done reports
                                  // success, so the launcher can find it once the start has ended.
                                  // Its identity is the short one that identityAt gives for the
                                  // same path.
                                  running.add({.pid = 7, .appIdentity = "spotify", .localizedName = a.name});
                                  done(std::nullopt);
                                },
                            .appIdentityAtPath = [this](const std::string& path) -> std::optional<std::string> {
                              auto it = identityAt.find(path);
                              if (it == identityAt.end()) return std::nullopt;
                              return it->second;
                            }}};
  // Work on one executor may post to the other, so both are drained in turn and time then jumps to
  // the next delayed task. The limit of 100 rounds keeps a task that keeps reposting itself from
  // hanging the test.
  auto settle = [&] {
    for (int i = 0; i < 100 && main.pendingCount() + worker.pendingCount() > 0; ++i) {
      main.runUntilIdle();
      worker.runUntilIdle();
      if (auto delay = main.nextDelay()) main.advanceBy(*delay);
    }
  };
  // Declared after the launcher, so the picker is destroyed before the launcher it refers to.
  auto m = picker(true, &real);
  const auto& spotify = preset(kSpotify);
  m->selectPreset(spotify);
  m->selectAction(spotify.actions[2]);
  m->setFieldValue("query", "lo-fi");
  m->runTest();
  settle();
  // Being installed is not enough: the fixture's map does list Spotify, but the workspace does
  // not, so the launch fails before anything is started.
  EXPECT_EQ(m->testResultText(), "App with bundle ID com.spotify.client not found in profile");
  EXPECT_TRUE(started.empty());

  // The first step leaves the form for the actions, the second leads to the application list,
  // where the confirmation belongs.
  m->goBack();
  m->goBack();
  m->toggleAddConfirmation(kSpotify);
  m->confirmAddApp(spotify);
  m->selectAction(spotify.actions[2]);
  m->setFieldValue("query", "lo-fi");
  m->runTest();
  settle();
  EXPECT_EQ(started, std::vector<std::string>{"Spotify"});
  EXPECT_EQ(urls.opened, std::vector<std::string>{"spotify://search?q=lo-fi"});
  EXPECT_EQ(m->testResult().kind, TestResult::Kind::success);

  // Nothing handles the scheme: the test fails, it does not report an opening.
  urls.unhandledSchemes.insert("spotify");
  m->runTest();
  settle();
  EXPECT_EQ(m->testResult(), TestResult::failure("No application can open spotify links"));
  // Still the one URL from the successful test before, so the refused one was not counted as
  // opened.
  EXPECT_EQ(urls.opened.size(), 1u);
}

}  // namespace
}  // namespace lw
