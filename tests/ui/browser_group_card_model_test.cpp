/*
 * Exercises the browser group card's model without widgets, with the fixture's callbacks playing
 * the editor around it. A test builds a group, hands it to make or shown, calls the model as a
 * view would, and then reads the group, the saved copies and the opened URLs. The model writes
 * into the fixture's group through a binding, so a changed group and a reported save are two
 * separate facts, and many tests check both. Warnings and the profile menu depend on
 * loadBrowserProfiles having run: shown does that, make does not.
 */
#include "ui/editor/browser_group_card_model.h"

#include <gtest/gtest.h>

#include <set>

#include "base/json.h"
#include "support/fake_profile_lister.h"
#include "support/label_world.h"

namespace lw {
namespace {

using testing::kMonitorB;
using Load = BrowserGroupCardModel::Load;
using Column = BrowserGroupCardModel::ProfileColumn;

// When windows is given it is set after the flat list and decides what the group holds. The URLs
// are stored as passed, without any check, which is why tests can use plain "a" and "b".
BrowserGroup makeGroup(BrowserType type, std::string directory, URLList urls = {},
                       std::optional<WindowURLLists> windows = std::nullopt) {
  BrowserGroup g(Uuid::random(), std::move(urls));
  if (windows) g.setWindowURLs(std::move(*windows));
  g.browserType = type;
  g.profileDirectory = std::move(directory);
  return g;
}

// The text counts the group's URLs, so it matches only a group that holds exactly three.
const std::string kChromeMissingChoice =
    "Pick a Google Chrome profile \u2014 this group's 3 tab(s) won't open until you do.";
const std::string kFirefoxMissingProfile =
    "This group names a Firefox profile that isn't on this computer. Its tabs still open, in whichever profile "
    "Firefox starts with.";

// profiles.ini with "default-release" and "work", the latter in the folder "xyz.work".
LoadedFirefoxProfiles firefoxIni() {
  // A group may name a profile by its name or by the last part of its path: both "work" and
  // "xyz.work" mean the second entry.
  return {{{"default-release", "Profiles/abc.default-release", true, true}, {"work", "Profiles/xyz.work", true, false}},
          "/home/u/.mozilla/firefox"};
}

// The group, the lister and the other sources are declared before the card, so the card, which
// refers to them, is destroyed first.
struct Card : ::testing::Test {
  testing::LabelWorld world;
  testing::FakeProfileLister lister;
  // Separate from the lister: the lister fills the profile menu, while this list decides whether a
  // Firefox name is known and which folder belongs to it. The callback reads it at each call, so a
  // test can change it before a load.
  std::optional<LoadedFirefoxProfiles> firefox = firefoxIni();
  std::set<BrowserType> installed{BrowserType::chrome, BrowserType::firefox};
  // Counts the lookups, to show that the browser menu asks again instead of keeping an old answer.
  int installedAsked = 0;
  BrowserGroup group = makeGroup(BrowserType::chrome, "");
  std::vector<BrowserGroup> saves;  // the group at each reported edit
  int deletes = 0;
  std::vector<std::pair<std::string, BrowserProfile>> opened;
  std::unique_ptr<BrowserGroupCardModel> card;

  Card() {
    // Two Chrome profiles on purpose: a single one would be adopted by the load without a pick.
    lister.profiles[BrowserType::chrome] = {{"Default", "Person 1", "/c/Default", true},
                                            {"Profile 1", "Work", "/c/Profile 1", false}};
    lister.profiles[BrowserType::firefox] = {{"default-release", "default-release", "/f/abc", true},
                                             {"work", "work", "/f/xyz.work", false}};
  }

  // Builds the card over g without loading any profiles. The old card is destroyed, so references
  // to it must not be used afterwards. Neither saves nor deletes is reset; a test that builds
  // several cards clears saves itself where it counts them.
  BrowserGroupCardModel& make(BrowserGroup g) {
    group = std::move(g);
    card = std::make_unique<BrowserGroupCardModel>(BrowserGroupCardModel::Dependencies{
        Binding<BrowserGroup>::to(group), [] { return std::string("Research"); }, [this] { saves.push_back(group); },
        [this] { ++deletes; }, lister,
        [this](BrowserType t) { return t == BrowserType::firefox ? firefox : std::nullopt; },
        [this](BrowserType t) {
          ++installedAsked;
          return installed.count(t) > 0;
        },
        *world.labels, [this](const std::string& url, const BrowserProfile& p) { opened.emplace_back(url, p); }});
    return *card;
  }
  // Adds the automatic load to make. That load may already adopt a profile and save, so saves need
  // not be empty when this returns.
  BrowserGroupCardModel& shown(BrowserGroup g) {
    make(std::move(g)).loadBrowserProfiles(Load::automatic);
    return *card;
  }
};

// ---- profile warning ----

TEST_F(Card, ProfileWarningByBrowserDirectoryURLsAndFirefoxList) {
  // With absent, the callback returns no list at all, as opposed to a list that lacks the name.
  enum class Ini { absent, listed };
  struct Row {
    BrowserType type;
    std::string directory;
    bool withURLs;
    Ini ini;
    ProfileWarning expected;
  };
  const URLList three{"https://a", "https://b", "https://c"};
  // Three rules run through the table. An empty directory is a missing choice for Chrome, Brave,
  // Edge, Vivaldi and Firefox, and only when there are URLs to open. A directory that is filled in
  // but unknown brings no warning outside Firefox. A Firefox name is called missing only when a
  // list was read that lacks it, and then with or without URLs.
  const std::vector<Row> rows{
      {BrowserType::chrome, "", true, Ini::listed, ProfileWarning::missingChoice},
      {BrowserType::chrome, "", false, Ini::listed, ProfileWarning::none},
      {BrowserType::chrome, "Profile 7", true, Ini::listed, ProfileWarning::none},
      {BrowserType::brave, "", true, Ini::listed, ProfileWarning::missingChoice},
      {BrowserType::edge, "", true, Ini::listed, ProfileWarning::missingChoice},
      {BrowserType::vivaldi, "", true, Ini::listed, ProfileWarning::missingChoice},
      {BrowserType::vivaldi, "gone", true, Ini::listed, ProfileWarning::none},
      {BrowserType::opera, "", true, Ini::listed, ProfileWarning::none},
      {BrowserType::duckduckgo, "", true, Ini::listed, ProfileWarning::none},
      {BrowserType::orion, "", true, Ini::listed, ProfileWarning::none},
      {BrowserType::arc, "", true, Ini::listed, ProfileWarning::none},
      {BrowserType::safari, "", true, Ini::listed, ProfileWarning::none},
      {BrowserType::none, "", true, Ini::listed, ProfileWarning::none},
      {BrowserType::firefox, "", true, Ini::listed, ProfileWarning::missingChoice},
      {BrowserType::firefox, "", true, Ini::absent, ProfileWarning::missingChoice},
      {BrowserType::firefox, "", false, Ini::listed, ProfileWarning::none},
      {BrowserType::firefox, "play", true, Ini::listed, ProfileWarning::missingProfile},
      {BrowserType::firefox, "play", false, Ini::listed, ProfileWarning::missingProfile},
      {BrowserType::firefox, "play", true, Ini::absent, ProfileWarning::none},
      {BrowserType::firefox, "work", true, Ini::listed, ProfileWarning::none},
      {BrowserType::firefox, "xyz.work", true, Ini::listed, ProfileWarning::none},
  };
  lister.profiles.clear();  // nothing detected: the load settles nothing, the directory stays
  for (const auto& row : rows) {
    firefox = row.ini == Ini::listed ? std::optional(firefoxIni()) : std::nullopt;
    auto& c = make(makeGroup(row.type, row.directory, row.withURLs ? three : URLList{}));
    const std::string what = std::string(json::enumText(row.type)) + " '" + row.directory + "'" +
                             (row.withURLs ? " with URLs" : "") + (row.ini == Ini::absent ? " without ini" : "");
    EXPECT_EQ(c.profileWarning(), ProfileWarning::none) << what << ": nothing before the first load";
    c.loadBrowserProfiles(Load::automatic);
    EXPECT_EQ(c.profileWarning(), row.expected) << what;
    // The row with "xyz.work" matters here: with nothing detected, even a folder name that the
    // Firefox list knows is not turned into "work".
    EXPECT_EQ(group.profileDirectory, row.directory) << what;
  }
  EXPECT_TRUE(saves.empty());

  make(makeGroup(BrowserType::chrome, "", three)).loadBrowserProfiles(Load::automatic);
  EXPECT_EQ(card->profileWarningText(), kChromeMissingChoice);
  firefox = firefoxIni();
  // No URLs are needed for this text, since it names no count and the warning appears without
  // them.
  make(makeGroup(BrowserType::firefox, "play")).loadBrowserProfiles(Load::automatic);
  EXPECT_EQ(card->profileWarningText(), kFirefoxMissingProfile);
}

// ---- loading and what it saves ----

TEST_F(Card, ChromeWithTwoProfilesWaitsForThePickThenSavesIt) {
  auto& c = shown(makeGroup(BrowserType::chrome, "", {"https://a", "https://b", "https://c"}));
  EXPECT_TRUE(c.hasLoadedProfiles());
  // Two profiles and an empty directory leave the choice open. The load neither guesses the
  // default profile nor saves.
  EXPECT_EQ(c.selectedProfileId(), "");
  EXPECT_EQ(c.profileColumn(), Column::menu);
  EXPECT_EQ(c.profileOptions(), (std::vector<BrowserGroupCardModel::ProfileOption>{{"Default", "Person 1 (Default)"},
                                                                                   {"Profile 1", "Work"}}));
  EXPECT_EQ(c.profileWarningText(), kChromeMissingChoice);
  EXPECT_TRUE(saves.empty());

  c.chooseProfile("Profile 1");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].profileDirectory, "Profile 1");
  EXPECT_EQ(c.profileWarning(), ProfileWarning::none);
  c.chooseProfile("Profile 1");
  EXPECT_EQ(saves.size(), 1u) << "the same pick is no change";
}

TEST_F(Card, ASingleDetectedProfileIsAdoptedAndSavedOnce) {
  // Leaves "Default" as the one Chrome profile, so there is nothing to choose between.
  lister.profiles[BrowserType::chrome].pop_back();
  auto& c = shown(makeGroup(BrowserType::chrome, "", {"https://a"}));
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].profileDirectory, "Default");
  EXPECT_EQ(c.selectedProfileId(), "Default");
  EXPECT_EQ(c.profileWarning(), ProfileWarning::none);
}

TEST_F(Card, AMissingFolderIsKeptOnShowAndReplacedOnRefresh) {
  lister.profiles[BrowserType::brave] = {{"Default", "Person 1", "/b/Default", true},
                                         {"Profile 2", "Home", "/b/Profile 2", false}};
  auto& c = shown(makeGroup(BrowserType::brave, "Profile 9", {"https://a"}));
  EXPECT_TRUE(saves.empty()) << "another computer may have that profile";
  EXPECT_EQ(group.profileDirectory, "Profile 9");
  // The stored folder is not among the options, so nothing is selected; since the directory is not
  // empty, there is no warning either.
  EXPECT_EQ(c.selectedProfileId(), "");
  EXPECT_EQ(c.profileWarning(), ProfileWarning::none);

  // A load asked for by the user may replace what the automatic one kept: "Profile 9" is not found
  // and gives way to the default profile.
  c.loadBrowserProfiles(Load::byUser);
  EXPECT_EQ(group.profileDirectory, "Default");
  EXPECT_EQ(c.selectedProfileId(), "Default");
  // The adoption saves, and the menu already on screen sees the new selection and saves once more.
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_EQ(saves[0].profileDirectory, "Default");
  EXPECT_EQ(saves[1].profileDirectory, "Default");
  EXPECT_EQ(c.profileWarning(), ProfileWarning::none);
}

TEST_F(Card, FirefoxAdoptsTheProfileNamedByItsFolder) {
  auto& c = shown(makeGroup(BrowserType::firefox, "xyz.work"));
  // One save and not two as in the refresh above: this is the first load, with no menu on screen
  // yet that could report the new selection.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(group.profileDirectory, "work");
  EXPECT_EQ(c.selectedProfileId(), "work");
  EXPECT_EQ(c.profileWarning(), ProfileWarning::none);
}

TEST_F(Card, ChangingTheBrowserLoadsThenSaves) {
  auto& c = shown(makeGroup(BrowserType::chrome, "Default"));
  EXPECT_EQ(c.selectedProfileId(), "Default");
  EXPECT_TRUE(saves.empty());

  // No Firefox profile is called Default or lives in a folder of that name.
  c.chooseBrowser(BrowserType::firefox);
  EXPECT_EQ(group.browserType, BrowserType::firefox);
  // Changing the browser does not clear the directory, so the Chrome folder name is now read as a
  // Firefox profile name and reported as missing.
  EXPECT_EQ(group.profileDirectory, "Default");
  EXPECT_EQ(c.selectedProfileId(), "");
  EXPECT_EQ(c.profileWarningText(), kFirefoxMissingProfile);
  // The load adopted nothing, so the browser change is the only save.
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].browserType, BrowserType::firefox);

  c.chooseBrowser(BrowserType::firefox);
  EXPECT_EQ(saves.size(), 1u) << "the same browser is no change";
}

TEST_F(Card, ABrowserChangeThatAdoptsSavesTheAdoptionFirst) {
  // Only the path changes; the name stays "default-release". The group's "Default" now matches a
  // folder, so the load can adopt that profile.
  firefox->profiles[0].path = "Profiles/Default";  // a folder named like the Chrome profile
  auto& c = shown(makeGroup(BrowserType::chrome, "Default"));
  c.chooseBrowser(BrowserType::firefox);
  EXPECT_EQ(group.profileDirectory, "default-release");
  EXPECT_EQ(c.selectedProfileId(), "default-release");
  // Adoption, then the open menu's own save of the new selection, then the browser change.
  ASSERT_EQ(saves.size(), 3u);
  // Even the first save carries the new browser: it is written to the group before the load runs,
  // so no saved copy pairs Firefox with the Chrome folder.
  for (const auto& s : saves) {
    EXPECT_EQ(s.browserType, BrowserType::firefox);
    EXPECT_EQ(s.profileDirectory, "default-release");
  }
}

TEST_F(Card, WithNothingDetectedTheProfileIsTyped) {
  auto& c = shown(makeGroup(BrowserType::opera, ""));
  // The lister has no entry for Opera, so there is no menu to show and the name is typed. The edit
  // goes into the group and is saved at once.
  EXPECT_EQ(c.profileColumn(), Column::nameField);
  c.editProfileDirectory("Work");
  EXPECT_EQ(group.profileDirectory, "Work");
  EXPECT_EQ(saves.size(), 1u);

  auto& safari = shown(makeGroup(BrowserType::safari, "Reading"));
  // For Safari the field is labelled as a window group, and a card without a browser has no field
  // at all.
  EXPECT_EQ(safari.profileColumn(), Column::windowGroupField);
  EXPECT_EQ(shown(makeGroup(BrowserType::none, "")).profileColumn(), Column::empty);
}

TEST_F(Card, BrowserMenuOffersInstalledBrowsersAndKeepsAnUnofferedCurrentOne) {
  installed.insert(BrowserType::safari);  // no Linux build: never offered, whatever the lookup says
  auto& c = make(makeGroup(BrowserType::chrome, ""));
  using Option = BrowserGroupCardModel::BrowserOption;
  EXPECT_EQ(c.browserOptions(), (std::vector<Option>{{BrowserType::none, "No Browser Selected", true},
                                                     {BrowserType::chrome, "Google Chrome", true},
                                                     {BrowserType::firefox, "Firefox", true}}));
  const int asked = installedAsked;
  installed.insert(BrowserType::brave);
  // The four are the empty choice, Chrome, Firefox and the newly installed Brave; Safari is in the
  // set but is left out.
  EXPECT_EQ(c.browserOptions().size(), 4u) << "asked again each time";
  EXPECT_GT(installedAsked, asked);

  make(makeGroup(BrowserType::arc, ""));
  const auto options = card->browserOptions();
  // Chrome, Firefox and Brave are installed, which makes four with the empty choice; Arc is added
  // because the group uses it. It stands right after the empty choice, and its flag is false
  // because it is not offered for picking.
  ASSERT_EQ(options.size(), 5u);
  EXPECT_EQ(options[1], (Option{BrowserType::arc, "Arc", false}));
}

TEST_F(Card, RemoveAsksWithTheBrowsersName) {
  auto& c = make(makeGroup(BrowserType::vivaldi, ""));
  EXPECT_EQ(c.removeMessage(),
            "Are you sure you want to delete this Vivaldi browser and its URLs? This action cannot be undone.");
  // The model reports the delete at once and does not ask. Showing removeMessage and waiting for
  // the answer is up to the caller.
  c.remove();
  EXPECT_EQ(deletes, 1);
  EXPECT_TRUE(saves.empty());
}

// ---- where the windows go ----

TEST_F(Card, MonitorChangeRepairsADesktopMissingThere) {
  // Monitor 2 has three desktops, the spaces 11, 12 and 13, while the first monitor has six.
  // Desktop 5 therefore exists on the first but not on the second, and desktop 2 exists on both.
  world.separateLists({1, 2, 3, 4, 5, 6}, {11, 12, 13});
  struct Row {
    std::optional<std::int64_t> desktop;
    std::optional<SpaceID> currentOnB;
    std::optional<std::int64_t> expected;
  };
  // Desktop 5 is replaced by the one current on Monitor 2: space 12 is second in its list, hence
  // 2. With no current space known, the desktop is cleared. Desktop 2 exists there and is kept,
  // and no desktop stays no desktop.
  for (const Row& row :
       {Row{5, 12, 2}, Row{5, std::nullopt, std::nullopt}, Row{2, 12, 2}, Row{std::nullopt, 12, std::nullopt}}) {
    // The world is shared by the rows, so a row without a current space has to remove what the row
    // before it left.
    if (row.currentOnB)
      world.service.stubbedCurrentSpace[kMonitorB] = *row.currentOnB;
    else
      world.service.stubbedCurrentSpace.erase(kMonitorB);
    auto g = makeGroup(BrowserType::chrome, "Default");
    g.preferredDesktop = row.desktop;
    saves.clear();
    make(std::move(g)).setPreferredMonitor("Monitor 2");
    EXPECT_EQ(group.preferredMonitor, "Monitor 2");
    EXPECT_EQ(group.preferredDesktop, row.expected) << row.desktop.value_or(0);
    EXPECT_TRUE(group.monitorWasUserAssigned);
    // The repaired desktop is not the user's pick, so its flag stays down; setPreferredDesktop is
    // what raises it.
    EXPECT_FALSE(group.desktopWasUserAssigned);
    EXPECT_EQ(saves.size(), 1u);
  }
}

TEST_F(Card, DesktopAndArrangementPicksSaveOnce) {
  auto& c = make(makeGroup(BrowserType::chrome, "Default"));
  c.setPreferredDesktop(3);
  EXPECT_EQ(group.preferredDesktop, 3);
  EXPECT_TRUE(group.desktopWasUserAssigned);
  c.setWindowArrangement(WindowArrangement::leftHalf);
  EXPECT_EQ(group.windowArrangement, WindowArrangement::leftHalf);
  EXPECT_EQ(saves.size(), 2u);
}

// ---- URLs ----

TEST_F(Card, AddingAURLPrefixesTheSchemeAndTrims) {
  struct Row {
    std::string typed;
    std::optional<std::string> stored;  // none: nothing is added and the field keeps its text
  };
  // A blank is accepted in the path but not in the host, and a scheme with no host is refused.
  // Blanks around the text are cut off before anything else is judged.
  const std::vector<Row> rows{
      {"example.com", "https://example.com"},
      {"  example.com \n", "https://example.com"},
      {"http://x.org/a b", "http://x.org/a b"},
      {"https://x.org", "https://x.org"},
      {"HTTP://x", "https://HTTP://x"},
      {"", std::nullopt},
      {" \t\n ", std::nullopt},
      {"https://not a url at all", std::nullopt},
      {"not a url at all", std::nullopt},
      {"https://", std::nullopt},
      {"http://exa mple.com/a", std::nullopt},
  };
  for (const auto& row : rows) {
    saves.clear();
    auto& c = make(makeGroup(BrowserType::chrome, "Default", {"https://a"}));
    // The text goes into the model's field first, and addNewURL reads it from there. The field is
    // emptied only when the URL was taken, so that refused text can be mended.
    c.setNewURL(row.typed);
    c.addNewURL();
    if (row.stored) {
      EXPECT_EQ(group.urls(), (URLList{"https://a", *row.stored})) << row.typed;
      EXPECT_EQ(c.newURL(), "");
      EXPECT_EQ(saves.size(), 1u);
    } else {
      EXPECT_EQ(group.urls(), URLList{"https://a"}) << row.typed;
      EXPECT_EQ(c.newURL(), row.typed);
      EXPECT_TRUE(saves.empty());
      // Blanks are simply not added; a text that is no URL is marked.
      EXPECT_EQ(c.urlProblem().has_value(), row.typed.find_first_not_of(" \t\n") != std::string::npos) << row.typed;
    }
  }
}

TEST_F(Card, WindowsPlaceholdersAndTheLastWindow) {
  auto& c = make(makeGroup(BrowserType::chrome, "Default", {}, WindowURLLists{{"a", "b"}, {"c"}}));
  // New URLs go to the last window, and the placeholder counts windows from 1: two windows give
  // "Window 2".
  EXPECT_EQ(c.addURLPlaceholder(), "Add URL to Window 2...");
  c.setNewURL("d.org");
  c.addNewURL();
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"a", "b"}, {"c", "https://d.org"}}));

  // Deleting the last URL of window 2 removes the window.
  make(makeGroup(BrowserType::chrome, "Default", {}, WindowURLLists{{"a", "b"}, {"c"}}));
  saves.clear();
  // The arguments are the window, the place in it and the URL expected there; the delete goes
  // ahead only if all of them fit.
  card->deleteURL(1, 0, "c");
  EXPECT_EQ(card->windows(), (WindowURLLists{{"a", "b"}}));
  EXPECT_EQ(card->addURLPlaceholder(), "Add URL...");
  EXPECT_EQ(saves.size(), 1u);

  // A flat list is one window; an empty group gets its first.
  EXPECT_EQ(make(makeGroup(BrowserType::chrome, "Default", {"a"})).addURLPlaceholder(), "Add URL...");
  auto& empty = make(makeGroup(BrowserType::chrome, "Default"));
  EXPECT_TRUE(empty.windows().empty());
  EXPECT_EQ(empty.addURLPlaceholder(), "Add URL...");
  empty.setNewURL("x.org");
  empty.addNewURL();
  EXPECT_EQ(group.urls(), URLList{"https://x.org"});
  // The first URL of an empty group starts a flat list and creates no window lists.
  EXPECT_FALSE(group.windowURLs().has_value());
}

TEST_F(Card, DeleteRemovesOnlyTheURLTheUserConfirmed) {
  auto& c = make(makeGroup(BrowserType::chrome, "Default", {"a", "b", "c"}));
  // The row keeps the URL "b" together with its place, and its onDelete passes both on.
  auto row = c.urlRow(0, 1);
  // A sync update moves another URL into that place before the confirmation.
  group.setURLs({"a", "c"});
  // Place 1 now holds "c" and not "b", so nothing is removed. Going by place alone would have
  // deleted the wrong URL.
  row.onDelete();
  EXPECT_EQ(group.urls(), (URLList{"a", "c"}));
  // Place 5 is past the end, and the delete is dropped even though "c" is in the list; the URL is
  // not searched for elsewhere.
  c.deleteURL(0, 5, "c");
  EXPECT_EQ(group.urls(), (URLList{"a", "c"}));
  c.deleteURL(0, 1, "c");
  EXPECT_EQ(group.urls(), URLList{"a"});
}

TEST_F(Card, EditingAURL) {
  auto& c = make(makeGroup(BrowserType::chrome, "Default", {}, WindowURLLists{{"a", "b"}, {"c"}}));
  c.beginURLEditing(0, 0, "a");
  c.setEditingURLText("typed, never saved");
  // A second row's edit takes over and drops the first one's text.
  c.beginURLEditing(0, 1, "b");
  EXPECT_FALSE(c.urlRow(0, 0).isEditing);
  EXPECT_TRUE(c.urlRow(0, 1).isEditing);
  // Window and place must both match: the edit is at place 1 of window 0, so place 1 of window 1
  // is not being edited.
  EXPECT_FALSE(c.urlRow(1, 1).isEditing);
  EXPECT_EQ(c.editingURLText(), "b");

  // Empty text leaves edit mode with nothing changed.
  c.setEditingURLText("");
  c.saveEditedURL(0, 1);
  EXPECT_FALSE(c.isEditingURL());
  EXPECT_EQ(c.editingURLIndex(), std::nullopt);
  // Ending the edit empties the index but leaves the window number where it was, so the index is
  // what tells whether an edit is open.
  EXPECT_EQ(c.editingURLWindow(), 0);
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"a", "b"}, {"c"}}));
  EXPECT_TRUE(saves.empty());

  // A text that is no URL stays in the field, marked, and nothing is saved.
  c.beginURLEditing(1, 0, "c");
  c.setEditingURLText("https://not a url at all");
  c.saveEditedURL(1, 0);
  EXPECT_TRUE(c.isEditingURL());
  EXPECT_EQ(c.urlProblem(), "Not a valid URL");
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"a", "b"}, {"c"}}));
  EXPECT_TRUE(saves.empty());
  c.setEditingURLText(" x ");  // typing again clears the mark
  EXPECT_FALSE(c.urlProblem());

  // Text is stored trimmed, with the web scheme when none was typed, as when added.
  c.saveEditedURL(1, 0);
  EXPECT_FALSE(c.isEditingURL());
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"a", "b"}, {"https://x"}}));
  EXPECT_EQ(saves.size(), 1u);
  EXPECT_EQ(c.editingURLWindow(), 1);
}

TEST_F(Card, WindowListsReadAndWrittenOneWindowAtATime) {
  auto& c = make(makeGroup(BrowserType::chrome, "Default", {}, WindowURLLists{{"a", "b"}, {"c"}}));
  EXPECT_EQ(c.windowURLsGet(1), URLList{"c"});
  // A window number past the end or below zero reads as an empty list instead of failing.
  EXPECT_EQ(c.windowURLsGet(2), URLList{});
  EXPECT_EQ(c.windowURLsGet(-1), URLList{});
  // Writes to such numbers are ignored: no window is added and nothing is saved.
  c.windowURLsSet({"z"}, 2);
  c.windowURLsSet({"z"}, -1);
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"a", "b"}, {"c"}}));
  EXPECT_TRUE(saves.empty());
}

TEST_F(Card, WhatEachRowIsHanded) {
  auto& c = make(makeGroup(BrowserType::chrome, "Default", {}, WindowURLLists{{"a", "b"}, {"c"}}));
  auto row = c.urlRow(0, 1);
  EXPECT_EQ(row.url, "b");
  EXPECT_EQ(row.index, 1);
  // With several windows each row carries its window's number as its scope, so rows of different
  // windows can be told apart while dragging.
  EXPECT_EQ(row.dragScope, 0);
  EXPECT_EQ(c.urlRow(1, 0).dragScope, 1);
  EXPECT_EQ(row.urls(), (URLList{"a", "b"}));

  // A reorder writes only its own window and saves once it is finished.
  row.urls.set({"b", "a"});
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"b", "a"}, {"c"}}));
  EXPECT_TRUE(saves.empty());
  row.onMoveCompleted();
  EXPECT_EQ(saves.size(), 1u);

  row.onEdit();
  // isEditing is filled in when the row is made, so a new row is needed to see the change.
  EXPECT_TRUE(c.urlRow(0, 1).isEditing);
  c.urlRow(0, 1).editingText.set("b2");
  EXPECT_EQ(c.editingURLText(), "b2");
  c.urlRow(0, 1).onSave();
  EXPECT_EQ(group.windowURLs(), (WindowURLLists{{"b", "https://b2"}, {"c"}}));
  c.urlRow(1, 0).onOpen();
  ASSERT_EQ(opened.size(), 1u);
  // The URL is handed over as stored, without a scheme being added.
  EXPECT_EQ(opened[0].first, "c");

  // One window, or a flat list: no scope, and the reorder keeps the list flat.
  auto& flat = make(makeGroup(BrowserType::chrome, "Default", {"a", "b"}));
  auto only = flat.urlRow(0, 0);
  EXPECT_EQ(only.dragScope, std::nullopt);
  only.urls.set({"b", "a"});
  // The write goes back in the form the group had. If it created window lists, a plain reorder
  // would turn a flat group into a windowed one.
  EXPECT_EQ(group.urls(), (URLList{"b", "a"}));
  EXPECT_FALSE(group.windowURLs().has_value());
}

TEST_F(Card, OpeningAURLUsesAThrowAwayWorkspace) {
  // Each placement field is set to something other than its default, so that the checks below can
  // tell a reset field from a copied one.
  auto g = makeGroup(BrowserType::firefox, "work", {"https://a", "https://b"});
  g.windowArrangement = WindowArrangement::rightHalf;
  g.preferredMonitor = "Monitor 2";
  g.preferredDesktop = 2;
  g.monitorWasUserAssigned = g.desktopWasUserAssigned = true;
  // Passes a copy, so g stays as it was for the comparison at the end.
  auto& c = make(g);
  c.openURLNow("https://b");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "https://b");
  const BrowserProfile& p = opened[0].second;
  EXPECT_EQ(p.name, "Research");
  ASSERT_EQ(p.browsers.size(), 1u);
  const BrowserGroup& b = p.browsers[0];
  // Browser and profile are carried over, because they decide where the URL opens. The group's own
  // URLs, arrangement, monitor and desktop are left out, and the new id keeps the copy from being
  // taken for the group itself.
  EXPECT_NE(b.id, g.id);
  EXPECT_EQ(b.browserType, BrowserType::firefox);
  EXPECT_EQ(b.profileDirectory, "work");
  EXPECT_TRUE(b.urls().empty());
  EXPECT_FALSE(b.windowURLs().has_value());
  EXPECT_EQ(b.windowArrangement, WindowArrangement::none);
  EXPECT_EQ(b.preferredMonitor, "Any Monitor");
  EXPECT_EQ(b.preferredDesktop, std::nullopt);
  EXPECT_FALSE(b.monitorWasUserAssigned || b.desktopWasUserAssigned);
  EXPECT_TRUE(p.applications.empty());
  EXPECT_EQ(group, g) << "the group is not touched";
  EXPECT_TRUE(saves.empty());

  // Without a browser there is nothing to open with, so the workspace comes back with no browser
  // group in it.
  EXPECT_TRUE(BrowserGroupCardModel::throwAwayWorkspace(makeGroup(BrowserType::none, ""), "W").browsers.empty());
}

}  // namespace
}  // namespace lw
