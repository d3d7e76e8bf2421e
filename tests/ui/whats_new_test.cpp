/*
 * Checks the release notes shown inside the application, from the list of entries to the manager
 * that decides when to present one. The registry is built from a string table and a set of web
 * addresses; addresses that are not https make the parts that depend on them drop out. The manager
 * looks for the entry of the running version, compares it with the last seen version in the
 * settings, and reports what it does through an analytics callback. Dismissing an entry stores its
 * version, which stops the automatic check but not the help menu. The developer section reads the
 * same setting and can clear it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/settings.h"
#include "base/string_table.h"
#include "ui/common/symbol_catalogue.h"
#include "ui/main/whats_new_catalogue.h"
#include "ui/main/whats_new_manager.h"

namespace lw {
namespace {

// The second address ends in a slash and the others do not, so the expected addresses below also
// cover joining without a doubled slash.
const WhatsNewAddresses kAll{"https://larchwise.example", "https://media.example/", "https://www.store.example"};

// Keeps the order of the features, so comparing the result checks their sequence as well as their
// presence.
std::vector<std::string> ids(const WhatsNewVersion& entry) {
  std::vector<std::string> out;
  for (const auto& f : entry.features) out.push_back(f.id);
  return out;
}

TEST(WhatsNewCatalogue, EntriesWithTheirFeaturesPagesAndAddresses) {
  const auto registry = makeWhatsNewRegistry(StringTable(), kAll);
  // Stops the test on a wrong size, since the lines below index up to 3 unchecked.
  ASSERT_EQ(registry.size(), 4u);
  EXPECT_EQ(registry[3].version, "0.1.0");
  EXPECT_EQ(ids(registry[3]), (std::vector<std::string>{"workspaces", "restore", "capture"}));
  // A get-started action adds one page to the features: 3 + 1 = 4 here. By the same sum the entry
  // at index 2 has 2 + 1 = 3, and the one at index 0, with two features, stays at 2.
  EXPECT_EQ(registry[3].pageCount(), 4u);
  EXPECT_EQ(std::get<GetStartedAction::OpenSettings>(registry[3].getStartedAction->kind).tab, SettingsTab::shortcuts);
  // Its pictures are among the application's resources.
  for (const auto& feature : registry[3].features) {
    // std::get throws when the variant holds another kind, so a feature of this entry without a
    // picture fails the test.
    const auto& image = std::get<WhatsNewFeature::Image>(feature.media);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(LARCHWISE_TEST_FIXTURES) /
                                                 "../../resources/WhatsNew" / (image.name + ".svg")))
        << image.name;
  }
  // The entries are not sorted by version from end to end: 0.1.0 follows 1.2.0, but 2.3.3 comes
  // first. Looking up a release must go by its version, not by its position.
  EXPECT_EQ(registry[0].version, "2.3.3");
  EXPECT_EQ(registry[1].version, "2.0");
  EXPECT_EQ(registry[2].version, "1.2.0");
  EXPECT_EQ(ids(registry[0]), (std::vector<std::string>{"workspace-reordering", "replace-workspace"}));
  EXPECT_EQ(ids(registry[1]), (std::vector<std::string>{"raycast-integration", "raycast-setup", "raycast-enable"}));
  EXPECT_EQ(ids(registry[2]), (std::vector<std::string>{"icloud-sync", "usage-analytics"}));
  EXPECT_EQ(registry[0].pageCount(), 2u);
  EXPECT_EQ(registry[1].pageCount(), 4u);
  EXPECT_EQ(registry[2].pageCount(), 3u);

  const auto& video = std::get<WhatsNewFeature::RemoteVideo>(registry[0].features[0].media);
  EXPECT_EQ(video.url, "https://media.example/larchwise/sidebar-reordering.mp4");
  const auto& link = registry[1].features[1].link;
  ASSERT_TRUE(link);
  EXPECT_EQ(link->url, "https://www.store.example/quenby_dastrel/larchwise");
  EXPECT_EQ(link->label, "store.example/quenby_dastrel/larchwise");
  EXPECT_EQ(std::get<GetStartedAction::OpenURL>(registry[1].getStartedAction->kind).url, link->url);
  EXPECT_EQ(std::get<GetStartedAction::OpenSettings>(registry[2].getStartedAction->kind).tab, SettingsTab::sync);
  for (const auto& entry : registry)
    for (const auto& feature : entry.features)
      if (const auto* symbol = std::get_if<WhatsNewFeature::Symbol>(&feature.media)) {
        // Symbol names are plain strings, so a misspelt one would show up only when drawn; the
        // lookup catches it here.
        EXPECT_TRUE(findSymbol(symbol->systemName)) << symbol->systemName;
      }
  EXPECT_EQ(registry[0].features[1].description,
            "Capture what\u2019s open now and replace an existing workspace without changing its name, icon, color, or "
            "place in the list.");
}

TEST(WhatsNewCatalogue, EmptyOrInsecureHostsDropExactlyWhatNeedsThem) {
  // Missing hosts and hosts with a scheme other than https must give the same registry, so both
  // sets go through the same checks.
  for (const WhatsNewAddresses& addresses :
       {WhatsNewAddresses{}, WhatsNewAddresses{"", "http://media.example", "ftp://store.example"}}) {
    const auto registry = makeWhatsNewRegistry(StringTable(), addresses);
    // The feature stays in the list and only its address is missing, so the text can still be
    // shown without the video.
    EXPECT_FALSE(std::get<WhatsNewFeature::RemoteVideo>(registry[0].features[0].media).url);
    EXPECT_EQ(registry[1].features.size(), 3u);
    EXPECT_FALSE(registry[1].features[1].link);
    EXPECT_FALSE(registry[1].getStartedAction);
    // The three features remain, but the get-started action is gone, which takes the count from 4
    // to 3.
    EXPECT_EQ(registry[1].pageCount(), 3u);
    EXPECT_TRUE(registry[2].getStartedAction);  // a settings tab needs no address
  }
  EXPECT_EQ(linkLabel("https://store.example/a/b"), "store.example/a/b");
  // The trailing slash of the host is not doubled when the path is added.
  EXPECT_EQ(releaseNotesPage({"https://larchwise.example/"}), "https://larchwise.example/release-notes/");
  EXPECT_EQ(releaseNotesPage({"http://larchwise.example"}), std::nullopt);
  EXPECT_EQ(releaseNotesPage({}), std::nullopt);
}

TEST(WhatsNewCatalogue, AOneKeyTranslationLeavesEveryOtherTextInEnglish) {
  const auto registry = makeWhatsNewRegistry(
      StringTable(StringTable::Translations{{"whatsnew.2_0.raycast.title", "Arbeitsbereiche aus Raycast starten"}}),
      kAll);
  EXPECT_EQ(registry[1].features[0].title, "Arbeitsbereiche aus Raycast starten");
  // The first 26 characters are enough to tell that the description is still English; the rest of
  // the wording is left free to change.
  EXPECT_EQ(registry[1].features[0].description.substr(0, 26), "Larchwise now plugs into R");
  EXPECT_EQ(registry[1].features[1].title, "Install the Raycast extension");
}

// Collects the analytics events in the order they are sent. The callback holds a pointer to this
// object, so the object must not move and must outlive the managers that use it.
struct Events {
  std::vector<std::pair<AnalyticsEvent, AnalyticsProperties>> sent;
  WhatsNewManager::Analytics callback() {
    return [this](AnalyticsEvent e, const AnalyticsProperties& p) { sent.emplace_back(e, p); };
  }
};

struct WhatsNew : ::testing::Test {
  std::unique_ptr<Settings> settings = Settings::inMemory();
  Events events;
  // The managers a test makes share the fixture's settings and event list, so what one stores is
  // seen by the next.
  WhatsNewManager make(std::string version) {
    return WhatsNewManager({*settings, events.callback(), std::move(version), makeWhatsNewRegistry({}, kAll)});
  }
};

TEST_F(WhatsNew, TheAutomaticCheckPresentsTheRunningReleaseOnceUntilItIsClosed) {
  struct Case {
    const char* running;
    std::optional<std::string> seen;
    bool presents;
  };
  // Versions are matched as text. Running "1.2" finds no entry because the registry has "1.2.0",
  // and a seen "1.2" does not count as having seen "1.2.0". An older seen version such as 2.0 does
  // not hold back 2.3.3.
  const Case cases[] = {
      {"2.3.3", std::nullopt, true}, {"2.3.3", "2.3.3", false}, {"2.3.3", "2.0", true},
      {"1.2", std::nullopt, false},  {"1.2.0", "1.2", true},    {"", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The settings are shared by the cases, so the stored version is removed first; otherwise a
    // case with nothing seen would inherit the one before it.
    settings->remove(WhatsNewManager::kLastSeenKey);
    if (c.seen) settings->setString(WhatsNewManager::kLastSeenKey, *c.seen);
    events.sent.clear();
    auto manager = make(c.running);
    manager.checkAndPresent();
    EXPECT_EQ(manager.isPresented(), c.presents) << c.running;
    EXPECT_EQ(events.sent.size(), c.presents ? 1u : 0u) << c.running;
    if (c.presents) {
      EXPECT_EQ(events.sent[0].first, AnalyticsEvent::whatsNewShown);
      EXPECT_EQ(events.sent[0].second,
                (AnalyticsProperties{{"version", std::string(c.running)}, {"trigger", std::string("auto")}}));
    }
  }
}

TEST_F(WhatsNew, DismissStoresTheSeenReleaseAndTheHelpMenuReopensIt) {
  auto manager = make("2.3.3");
  manager.checkAndPresent();
  manager.present(*manager.currentEntry(), WhatsNewManager::Trigger::automatic);  // again: only another event
  EXPECT_EQ(events.sent.size(), 2u);
  manager.recordSlideViewed(1, "replace-workspace");
  manager.recordDismiss(true, 1);
  EXPECT_FALSE(manager.isPresented());
  EXPECT_EQ(settings->string(WhatsNewManager::kLastSeenKey), "2.3.3");
  // Index 3 follows from the calls above: two presentations at 0 and 1, the viewed slide at 2,
  // then the dismissal.
  EXPECT_EQ(events.sent[3].second,
            (AnalyticsProperties{
                {"version", std::string("2.3.3")}, {"completed", true}, {"dismissed_at_slide", std::int64_t{1}}}));
  manager.checkAndPresent();
  EXPECT_FALSE(manager.isPresented());

  // The menu command does not look at the seen version, so it opens an entry that the automatic
  // check has just passed over.
  WhatsNewMenuCommand::showWhatsNew(manager);
  EXPECT_TRUE(manager.isPresented());
  EXPECT_EQ(manager.currentTrigger(), WhatsNewManager::Trigger::manual);
  EXPECT_EQ(std::get<std::string>(events.sent.back().second.at("trigger")), "manual");
}

TEST_F(WhatsNew, DismissWithoutAnEntrySendsAnEmptyVersionAndStoresNothing) {
  auto manager = make("2.3.4");
  WhatsNewMenuCommand::showWhatsNew(manager);  // no entry: nothing
  EXPECT_TRUE(events.sent.empty());
  // With no entry there is no version to remember. Storing an empty one would create the key,
  // which the last line rules out.
  manager.recordDismiss(false, 0);
  ASSERT_EQ(events.sent.size(), 1u);
  EXPECT_EQ(std::get<std::string>(events.sent[0].second.at("version")), "");
  EXPECT_FALSE(settings->contains(WhatsNewManager::kLastSeenKey));
}

TEST_F(WhatsNew, DeveloperSectionShowsStateAndResetsTheSeenFlag) {
  auto unknown = make("2.3.4");
  WhatsNewDeveloperSection none(unknown, *settings);
  // The last seen version is held as a copy in the section and must be loaded before the rows are
  // read. Row 0 is the running version, row 1 its entry and row 2 the last seen version.
  none.refreshLastSeen();
  EXPECT_FALSE(none.canShowNow());
  EXPECT_EQ(none.rows()[1].value, "\u2014 (none registered)");
  EXPECT_EQ(none.rows()[2].value, "(never)");
  auto empty = make("");
  EXPECT_EQ(WhatsNewDeveloperSection(empty, *settings).rows()[0].value, "\u2014");

  auto manager = make("2.3.3");
  WhatsNewDeveloperSection section(manager, *settings);
  section.showNow();
  // The dismissal writes to the settings behind the section's back, so the section's copy is now
  // out of date.
  manager.recordDismiss(true, 1);
  EXPECT_EQ(section.rows()[2].value, "(never)");  // refreshed only on appearing
  section.refreshLastSeen();
  EXPECT_EQ(section.rows()[2].value, "2.3.3");
  // Clears the stored key and the section's own copy together, so no refresh is needed, and the
  // next automatic check presents the entry again.
  section.resetSeenFlag();
  EXPECT_FALSE(settings->contains(WhatsNewManager::kLastSeenKey));
  EXPECT_EQ(section.lastSeen(), "");
  manager.checkAndPresent();
  EXPECT_TRUE(manager.isPresented());
}

}  // namespace
}  // namespace lw
