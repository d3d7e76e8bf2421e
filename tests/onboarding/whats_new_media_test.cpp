/*
 * Checks the logic behind the What's New screen without Qt or a real player: where a video comes
 * from, how player reports become a playback state, what the call-to-action does, and how paging
 * ends in analytics and a stored version. Files go into a temporary folder, settings stay in
 * memory, and a fake backend records its calls as strings. Time and posting run on a
 * ManualExecutor, so posted work waits until a test calls runUntilIdle. Several tests look at the
 * state both before and after that call, because the moment of a write is part of what they check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/settings.h"
#include "base/string_table.h"
#include "onboarding/whatsnew/fake_video_backend.h"
#include "onboarding/whatsnew/get_started_action.h"
#include "onboarding/whatsnew/playback_state_mapper.h"
#include "onboarding/whatsnew/whats_new_pager.h"
#include "ui/main/whats_new_manager.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Status = VideoBackend::MediaStatus;

// A throwaway resource folder. root refers into tmp, so tmp has to be declared first.
struct TempResources {
  files::TemporaryDirectory tmp{"whatsnew-res"};
  const fs::path& root = tmp.path();
  // The parent folders are made first because std::ofstream creates none. The content is plain
  // text, which is enough here: the lookups are asked only for a path and nothing plays the file.
  fs::path put(const fs::path& relative) {
    fs::create_directories((root / relative).parent_path());
    std::ofstream(root / relative) << "clip";
    return root / relative;
  }
};

// The same name is placed in three folders so that each lookup has a nearer and a farther
// candidate, and only the order of preference decides the result.
TEST(ResourceVideoURL, VersionedFolderThenWhatsNewThenTopLevelThenNone) {
  TempResources res;
  const fs::path versioned = res.put("WhatsNew/2.3.3/demo.mp4");
  const fs::path shared = res.put("WhatsNew/demo.mp4");
  const fs::path top = res.put("demo.mp4");
  res.put("WhatsNew/2.0/only-old.mp4");
  res.put("top-only.mp4");
  fs::create_directories(res.root / "WhatsNew" / "folder.mp4");  // a folder is no video

  struct Case {
    const char* version;
    const char* name;
    std::optional<fs::path> expected;
  };
  // Version 9.9 has no folder, so demo falls through to the shared copy. The only-old clip lies
  // under WhatsNew/2.0, and a lookup for 2.3.3 must not borrow it from another version's folder.
  const Case cases[] = {
      {"2.3.3", "demo", versioned},
      {"", "demo", shared},
      {"9.9", "demo", shared},
      {"2.3.3", "top-only", res.root / "top-only.mp4"},
      {"2.3.3", "only-old", std::nullopt},
      {"2.3.3", "missing", std::nullopt},
      {"2.3.3", "folder", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resourceVideoURL(res.root, c.version, c.name, "mp4"), c.expected) << c.version << " " << c.name;

  // Until now the shared copy hid the top-level one. With it gone the same lookup has to reach
  // demo.mp4 directly under the root.
  fs::remove(shared);
  EXPECT_EQ(resourceVideoURL(res.root, "", "demo", "mp4"), top);
  // A root that does not exist gives an empty result like any other miss, not an exception.
  EXPECT_EQ(resourceVideoURL(res.root / "nowhere", "2.3.3", "demo", "mp4"), std::nullopt);
}

// A source is either a remote address or a file found under the resources. Missing parts give an
// empty optional, which PlaybackStateMapper::start takes as a failure.
TEST(VideoSourceChoice, RemoteWinsAndAResourceNeedsNameAndExtension) {
  TempResources res;
  const fs::path file = res.put("WhatsNew/clip.mp4");
  const std::string remote = "https://media.example/clip.mp4";
  // The local clip exists as well, so this shows a preference and not a fallback.
  EXPECT_EQ(videoSource({"clip", "mp4", remote}, res.root, "1.0"), (VideoSource{VideoSource::Kind::remote, remote}));
  EXPECT_EQ(videoSource({"clip", "mp4", std::nullopt}, res.root, "1.0"),
            (VideoSource{VideoSource::Kind::file, file.string()}));
  // WhatsNew/clip.mp4 is on disk, yet a name without an extension, or the reverse, must not be
  // guessed into a match.
  EXPECT_EQ(videoSource({"clip", std::nullopt, std::nullopt}, res.root, "1.0"), std::nullopt);
  EXPECT_EQ(videoSource({std::nullopt, "mp4", std::nullopt}, res.root, "1.0"), std::nullopt);
  EXPECT_EQ(videoSource({}, res.root, "1.0"), std::nullopt);
}

// Drives a PlaybackStateMapper with a fake player. The mapper is declared last, so it is destroyed
// first, while the backend, the executor and the state it is bound to still exist.
struct Mapper : ::testing::Test {
  FakeClock clock;
  ManualExecutor main{clock};
  FakeVideoBackend backend;
  PlaybackState state = PlaybackState::loading;
  // Every state the mapper writes, in order. Tests that set state directly leave no entry here.
  std::vector<PlaybackState> writes;
  std::optional<PlaybackStateMapper> mapper;

  void SetUp() override { makeMapper(); }
  // The old mapper goes before the new one takes over the same backend, because a mapper's
  // tear-down ends the backend's listening and must not hit its successor.
  void makeMapper() {
    mapper.reset();
    mapper.emplace(main, backend,
                   PlaybackStateMapper::Binding{[this] { return state; },
                                                [this](PlaybackState s) {
                                                  state = s;
                                                  writes.push_back(s);
                                                }});
  }
  // Brings the mapper to a running start: the posted play has already happened, and writes holds
  // only what comes afterwards. The state itself is not reset.
  void start(bool reduceMotion = false) {
    mapper->start(VideoSource{VideoSource::Kind::file, "/res/clip.mp4"}, reduceMotion);
    main.runUntilIdle();
    writes.clear();
  }
};

// Each row sets a held state, reports one status and reads the state after the posted write has
// landed. A stall or the end of the media leaves the state alone, so a video that is already
// showing does not fall back to the spinner.
TEST_F(Mapper, EveryStatusMapsToItsStateAndStallsChangeNothing) {
  struct Case {
    PlaybackState from;
    Status status;
    PlaybackState to;
  };
  const Case cases[] = {
      {PlaybackState::loading, Status::loading, PlaybackState::loading},
      {PlaybackState::loading, Status::noMedia, PlaybackState::loading},
      {PlaybackState::loading, Status::loaded, PlaybackState::ready},
      {PlaybackState::loading, Status::buffering, PlaybackState::ready},
      {PlaybackState::loading, Status::buffered, PlaybackState::ready},
      {PlaybackState::loading, Status::invalid, PlaybackState::failed},
      {PlaybackState::loading, Status::stalled, PlaybackState::loading},
      {PlaybackState::ready, Status::stalled, PlaybackState::ready},
      {PlaybackState::ready, Status::endOfMedia, PlaybackState::ready},
      {PlaybackState::ready, Status::invalid, PlaybackState::failed},
      {PlaybackState::ready, Status::loading, PlaybackState::loading},
  };
  for (const Case& c : cases) {
    makeMapper();  // each case on a player of its own
    start();
    // Set behind the mapper's back. The mapper sees it all the same, since it reads the state
    // through the binding.
    state = c.from;
    backend.reportStatus(c.status);
    main.runUntilIdle();
    EXPECT_EQ(state, c.to) << rawValue(c.from) << " + status " << static_cast<int>(c.status);
  }
  // These steps share the last row's mapper and build on each other: loading becomes ready on
  // playing, then failed on an error. The last row showed that a loading report takes ready back
  // to loading; the final step shows that it cannot do so from failed.
  state = PlaybackState::loading;
  backend.reportPlaying();
  main.runUntilIdle();
  EXPECT_EQ(state, PlaybackState::ready);
  backend.reportError();
  main.runUntilIdle();
  EXPECT_EQ(state, PlaybackState::failed);
  backend.reportStatus(Status::loading);  // only Retry takes a failed video back to loading
  main.runUntilIdle();
  EXPECT_EQ(state, PlaybackState::failed);
}

// The load happens inside start, but play is posted, which leaves a whole turn in which a
// tear-down can still cancel it.
TEST_F(Mapper, StartsMutedLoopingPlaybackOnTheNextTurnOrRestsOnTheFirstFrame) {
  mapper->start(VideoSource{VideoSource::Kind::remote, "https://media.example/a.mp4"}, false);
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"load"}));
  main.runUntilIdle();
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"load", "play"}));

  // A second player for the reduced-motion half, because the fixture's backend already has calls
  // recorded. The mapper is declared after the backend and state it uses, so it goes before them.
  FakeVideoBackend still;
  PlaybackState stillState = PlaybackState::loading;
  PlaybackStateMapper reduced(main, still, {[&] { return stillState; }, [&](PlaybackState s) { stillState = s; }});
  // With reduced motion the posted step is showFirstFrame in place of play, so nothing moves on
  // screen.
  reduced.start(VideoSource{VideoSource::Kind::file, "/res/a.mp4"}, true);
  main.runUntilIdle();
  EXPECT_EQ(still.calls, (std::vector<std::string>{"load", "showFirstFrame"}));
  still.reportStatus(Status::loaded);  // the first frame is ready: the spinner goes
  main.runUntilIdle();
  EXPECT_EQ(stillState, PlaybackState::ready);
}

// A missing source takes the same posted route as a player error. The caller can finish setting
// itself up before the state changes under it.
TEST_F(Mapper, NoSourceFailsWithoutLoadingAnything) {
  mapper->start(std::nullopt, false);
  EXPECT_EQ(state, PlaybackState::loading);  // written on the next turn, never inside the call
  main.runUntilIdle();
  EXPECT_EQ(state, PlaybackState::failed);
  EXPECT_TRUE(backend.calls.empty());
}

// Reports do not touch the state at once: each change is posted to the executor, and a report that
// matches the held state posts nothing.
TEST_F(Mapper, WritesArePostedInOrderAndEqualStatesDropped) {
  start();
  backend.reportStatus(Status::loading);  // equal to the held state: nothing posted
  EXPECT_EQ(main.pendingCount(), 0u);
  // Both reports arrive before the executor runs. They must not be merged into the last one, so
  // ready is written first and failed after it.
  backend.reportStatus(Status::loaded);
  backend.reportError();
  EXPECT_TRUE(writes.empty());
  main.runUntilIdle();
  EXPECT_EQ(writes, (std::vector<PlaybackState>{PlaybackState::ready, PlaybackState::failed}));
}

// A tear-down has to cover two things: reports that arrive later, and a write that was posted
// earlier and is still waiting in the executor.
TEST_F(Mapper, TearDownStopsThePlayerAndLateReportsOrWritesDoNothing) {
  start();
  backend.reportStatus(Status::loaded);  // posted, not yet landed
  mapper->tearDown();
  EXPECT_EQ(backend.calls.back(), "stop");
  EXPECT_FALSE(backend.listening());
  // The mapper no longer listens, so this adds nothing. The run that follows would land the
  // earlier ready write if the tear-down had not cancelled it.
  backend.reportError();
  main.runUntilIdle();
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(state, PlaybackState::loading);
  // Destroying the mapper tears it down too. The count of one stop shows that doing it twice is
  // harmless.
  mapper.reset();  // a second tear-down stops nothing more
  EXPECT_EQ(std::count(backend.calls.begin(), backend.calls.end(), "stop"), 1);
}

// Here the executor has not run between start and tearDown, so the posted play is still pending.
// If it survived, the calls would end in play after stop.
TEST_F(Mapper, TearDownBeforePlayStartsKeepsThePlayerStill) {
  mapper->start(VideoSource{VideoSource::Kind::file, "/res/clip.mp4"}, false);
  mapper->tearDown();
  main.runUntilIdle();
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"load", "stop"}));
}

// The label is what the user reads and the type is what analytics receives. A settings action puts
// its tab name in both, a web link keeps its address out of the type, and a custom action uses its
// own label for both.
TEST(GetStartedCta, LabelsAndClickTypes) {
  struct Case {
    GetStartedAction action;
    const char* label;
    const char* type;
  };
  const Case cases[] = {
      {{GetStartedAction::OpenSettings{SettingsTab::sync}}, "Open Sync", "open_settings_Sync"},
      {{GetStartedAction::OpenSettings{SettingsTab::shortcuts}}, "Open Shortcuts", "open_settings_Shortcuts"},
      {{GetStartedAction::OpenURL{"https://store.example/x"}}, "Learn more", "open_url"},
      {{GetStartedAction::Custom{"Try it", {}}}, "Try it", "custom_Try it"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ctaLabel(c.action, StringTable()), c.label);
    EXPECT_EQ(ctaType(c.action), c.type);
  }
  // The translated pattern decides where the tab name goes: Sync replaces the placeholder, so it
  // can stand before the verb.
  EXPECT_EQ(ctaLabel(cases[0].action,
                     StringTable(StringTable::Translations{{"whatsnew.cta.opensettings", "%@ \u00F6ffnen"}})),
            "Sync \u00F6ffnen");
}

// One shared list records all callbacks, which makes their relative order visible. Reporting comes
// before the action and dismissing comes last, for all three kinds of action.
TEST(GetStartedCta, APressReportsThenActsThenDismisses) {
  std::vector<std::string> order;
  const GetStartedActions actions{[&](SettingsTab tab) { order.push_back("settings " + std::string(rawValue(tab))); },
                                  [&](const std::string& url) { order.push_back("open " + url); }};
  auto tapped = [&](const std::string& type) { order.push_back("report " + type); };
  auto dismiss = [&] { order.push_back("dismiss"); };

  handleCTATap({GetStartedAction::OpenSettings{SettingsTab::shortcuts}}, actions, tapped, dismiss);
  handleCTATap({GetStartedAction::OpenURL{"https://a.example"}}, actions, tapped, dismiss);
  handleCTATap({GetStartedAction::Custom{"Go", [&] { order.push_back("custom"); }}}, actions, tapped, dismiss);
  EXPECT_EQ(order, (std::vector<std::string>{"report open_settings_Shortcuts", "settings Shortcuts", "dismiss",
                                             "report open_url", "open https://a.example", "dismiss", "report custom_Go",
                                             "custom", "dismiss"}));
}

// Uses a real WhatsNewManager over in-memory settings, with analytics caught in sent. The
// manager's callback writes into sent, and the manager also uses settings, so both are declared
// before it.
struct Pager : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  std::vector<std::pair<AnalyticsEvent, AnalyticsProperties>> sent;
  std::vector<WhatsNewVersion> registry =
      makeWhatsNewRegistry({}, {"https://larchwise.example", "https://media.example", "https://www.store.example"});
  WhatsNewManager manager{{*settings,
                           [this](AnalyticsEvent e, const AnalyticsProperties& p) { sent.emplace_back(e, p); }, "2.0",
                           registry}};

  // The reference points into registry and stays valid only while that vector is unchanged. An
  // unknown version throws, so a mistyped one fails the test at once.
  const WhatsNewVersion& entry(const std::string& version) {
    for (const auto& e : registry)
      if (e.version == version) return e;
    throw std::runtime_error("no entry " + version);
  }
  // Keeps only the slide views as index and id. A missing property, or one of another type, makes
  // at or std::get throw, so the test fails instead of passing on a default.
  std::vector<std::pair<std::int64_t, std::string>> slidesViewed() const {
    std::vector<std::pair<std::int64_t, std::string>> out;
    for (const auto& [event, props] : sent)
      if (event == AnalyticsEvent::whatsNewSlideViewed)
        out.emplace_back(std::get<std::int64_t>(props.at("slide_index")), std::get<std::string>(props.at("slide_id")));
    return out;
  }
  // Searches from the back, because one test may dismiss several times. With no dismissal the
  // result is empty and matches none of the expected values.
  AnalyticsProperties lastDismiss() const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->first == AnalyticsEvent::whatsNewDismissed) return it->second;
    return {};
  }
  // The index is std::int64_t and the version a std::string because the property values compare by
  // held type as well as by value.
  static AnalyticsProperties dismissed(const char* version, bool completed, std::int64_t at) {
    return {{"version", std::string(version)}, {"completed", completed}, {"dismissed_at_slide", at}};
  }
};

// An entry with a get-started action gets one closing page after its features: 2.0 has three
// features and so four pages. 2.3.3 has none, and its two features are all its pages.
TEST_F(Pager, PagesAndSlideIdsOfEachEntry) {
  struct Case {
    const char* version;
    int pages;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"2.3.3", 2, {"workspace-reordering", "replace-workspace"}},
      {"2.0", 4, {"raycast-integration", "raycast-setup", "raycast-enable", "get-started"}},
      {"1.2.0", 3, {"icloud-sync", "usage-analytics", "get-started"}},
  };
  for (const Case& c : cases) {
    WhatsNewPager pager(manager, entry(c.version));
    EXPECT_EQ(pager.totalSlides(), c.pages) << c.version;
    std::vector<std::string> ids;
    for (int i = 0; i < pager.totalSlides(); ++i) ids.push_back(pager.slideId(i));
    EXPECT_EQ(ids, c.ids) << c.version;
  }
}

// An arrow returns whether it moved the page. At either end it returns false and changes nothing,
// while showNextOrFinish would finish there.
TEST_F(Pager, ArrowsStopAtTheEndsAndEveryPageChangeIsReported) {
  manager.present(entry("2.0"), WhatsNewManager::Trigger::manual);
  WhatsNewPager pager(manager, entry("2.0"));
  int changes = 0;
  pager.setOnIndexChanged([&] { ++changes; });
  pager.appeared();
  EXPECT_FALSE(pager.handleLeftArrow());
  pager.showPrevious();  // Back on the first page does nothing
  EXPECT_TRUE(pager.handleRightArrow());
  EXPECT_TRUE(pager.handleLeftArrow());
  EXPECT_TRUE(pager.handleRightArrow());
  pager.showNextOrFinish();
  // This moves from index 2 to 3, the last page. One more call would close the sheet.
  pager.showNextOrFinish();
  EXPECT_TRUE(pager.isLastSlide());
  EXPECT_FALSE(pager.handleRightArrow());  // the arrow never closes the sheet
  EXPECT_TRUE(manager.isPresented());
  // The five moves are 0 to 1, 1 to 0, 0 to 1, 1 to 2 and 2 to 3. The list below has six views,
  // because appeared reports the first page without a change of index.
  EXPECT_EQ(changes, 5);
  EXPECT_EQ(slidesViewed(), (std::vector<std::pair<std::int64_t, std::string>>{{0, "raycast-integration"},
                                                                               {1, "raycast-setup"},
                                                                               {0, "raycast-integration"},
                                                                               {1, "raycast-setup"},
                                                                               {2, "raycast-enable"},
                                                                               {3, "get-started"}}));
}

// Completed depends on the page and not on the button: closing on the last page counts just as
// Done does.
TEST_F(Pager, CompletedOnlyOnTheLastPage) {
  struct Case {
    const char* version;
    int forward;  // pages moved on before closing
    bool withDone;
    AnalyticsProperties expected;
  };
  // 2.0 has indexes 0 to 3, so closing after two moves is still one page short, while closing
  // after three is complete.
  const Case cases[] = {
      {"2.0", 0, false, dismissed("2.0", false, 0)},   {"2.0", 3, false, dismissed("2.0", true, 3)},
      {"2.0", 2, false, dismissed("2.0", false, 2)},   {"2.3.3", 1, true, dismissed("2.3.3", true, 1)},
      {"1.2.0", 2, true, dismissed("1.2.0", true, 2)},
  };
  for (const Case& c : cases) {
    // Cleared for each row, since 2.0 comes up three times and a value left by an earlier row
    // would satisfy the check at the end.
    settings->remove(WhatsNewManager::kLastSeenKey);
    manager.present(entry(c.version), WhatsNewManager::Trigger::manual);
    WhatsNewPager pager(manager, entry(c.version));
    for (int i = 0; i < c.forward; ++i) pager.showNextOrFinish();
    EXPECT_TRUE(manager.isPresented());
    // After the forward moves the rows with Done already stand on the last page, so this call
    // finishes instead of paging.
    if (c.withDone)
      pager.showNextOrFinish();
    else
      pager.close();
    EXPECT_FALSE(manager.isPresented()) << c.version;
    EXPECT_EQ(lastDismiss(), c.expected) << c.version << " after " << c.forward;
    EXPECT_EQ(settings->string(WhatsNewManager::kLastSeenKey), c.version);
  }
}

}  // namespace
}  // namespace lw
