/*
 * Exercises the workspace editor's model and the settings model on top of it, without widgets. A
 * test changes the working copy through edited() or a model method, a save is then queued, and the
 * rig's save callback records what would reach the store. handleProfileChange() is the way back,
 * by which a stored workspace is handed in again. Time and the main executor move only when a test
 * advances them, so a queued save or reload stays pending until the executor is run, the save is
 * flushed, or the model flushes it itself. The rules for choosing a browser profile and for
 * cleaning URL lists are also checked directly, through static functions and tables of cases.
 */
#include "ui/editor/profile_detail_model.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "base/clock.h"
#include "base/executor.h"
#include "base/log.h"
#include "base/notification_center.h"
#include "launch/browser_launcher.h"
#include "support/app_tree.h"
#include "support/store_service_fakes.h"
#include "ui/editor/workspace_settings_model.h"

namespace lw {
namespace {

using Kind = BrowserProfileSettlement::Kind;
using Load = ProfileDetailModel::Load;

// Answers from a map that tests may change between two loads. A browser without an entry gives an
// empty list, the same as one with no profiles found.
struct FakeLister final : SimpleProfileDetector {
  std::map<BrowserType, std::vector<SimpleDetectedProfile>> profiles;
  std::vector<SimpleDetectedProfile> detectProfiles(BrowserType type) const override {
    auto it = profiles.find(type);
    return it == profiles.end() ? std::vector<SimpleDetectedProfile>{} : it->second;
  }
};

// Each call makes a new random id, so a test that needs the same group twice must copy one.
// `windows` left out means no window lists at all, which is different from an empty set of lists.
BrowserGroup group(BrowserType type, std::string directory, URLList urls = {},
                   std::optional<WindowURLLists> windows = std::nullopt) {
  BrowserGroup g(Uuid::random(), std::move(urls), std::move(windows));
  g.browserType = type;
  g.profileDirectory = std::move(directory);
  return g;
}

struct EditorRig {
  FakeClock clock;
  ManualExecutor main{clock};
  FakeLister lister;
  testing::RecordingLauncher launcher;
  NotificationCenter notifications;
  std::optional<LoadedFirefoxProfiles> firefox;
  std::set<BrowserType> installed;
  std::vector<BrowserProfile> written;
  // The answer to every save until a test replaces it, not just to the next one.
  SaveResult nextSave = SaveResult::saved();
  std::vector<SaveResult> reported;
  std::unique_ptr<ProfileDetailModel> model;

  // Chrome gets two profiles on purpose: an empty choice is then ambiguous and stays unsettled.
  // Tests that want an adoption from an empty choice remove one.
  EditorRig() {
    lister.profiles[BrowserType::chrome] = {{"Default", "Person 1", "/c/Default", true},
                                            {"Profile 1", "Work", "/c/Profile 1", false}};
  }
  // Replaces the current model, so a reference returned by an earlier call is dead afterwards.
  // `written` and `reported` are not cleared, and counts go on across models.
  ProfileDetailModel& open(BrowserProfile profile) {
    model = std::make_unique<ProfileDetailModel>(
        std::move(profile),
        ProfileDetailModel::Dependencies{[this](const BrowserProfile& p) {
                                           written.push_back(p);
                                           return nextSave;
                                         },
                                         lister, [this] { return firefox; }, launcher, main, &notifications,
                                         [this](BrowserType t) { return t == BrowserType::none || installed.count(t); },
                                         [this](const SaveResult& failure) { reported.push_back(failure); }});
    return *model;
  }
  // What reached the store, once the edits still gathering are written.
  const std::vector<BrowserProfile>& saved() {
    // After the model is reset there is nothing left to flush, and the list can still be read.
    if (model) model->flushPendingSave();
    return written;
  }
  // Opens `a` and counts the times the working copy is replaced from the store.
  ProfileDetailModel& openCounting(BrowserProfile a) {
    auto& m = open(std::move(a));
    // The subscription is stored in the rig so that it outlasts this call.
    replacementCount = m.observeReplacement([this] { ++replacements; });
    return m;
  }
  int replacements = 0;
  Subscription replacementCount;
  // The store publishes what was saved and the main window hands it in again.
  void storeRoundTrip() { model->handleProfileChange(saved().back()); }
};

TEST(ProfileDetailModel, SaveNormalisesUrlListsOnly) {
  struct Case {
    BrowserGroup before;
    URLList urls;
    std::optional<WindowURLLists> windows;
  };
  // Without window lists, the flat list keeps the first of each URL: a, b, a becomes a, b. With
  // them, each window is cleaned by itself and the flat list is rebuilt from the windows, so {a,
  // a} and {b, a} give a, b, a, where the second a belongs to another window. An empty set of
  // windows is filled with one window only when the flat list had repeats.
  std::vector<Case> cases{
      {group(BrowserType::chrome, "", {"a", "b", "a"}), {"a", "b"}, std::nullopt},
      {group(BrowserType::chrome, "", {"a", "a", "b", "a"}, WindowURLLists{{"a", "a"}, {"b", "a"}}),
       {"a", "b", "a"},
       WindowURLLists{{"a"}, {"b", "a"}}},
      {group(BrowserType::chrome, "", {"x", "x"}, WindowURLLists{}), {"x"}, WindowURLLists{{"x"}}},
      {group(BrowserType::chrome, "", {"x"}, WindowURLLists{}), {"x"}, WindowURLLists{}},  // left exactly as it was
      {group(BrowserType::chrome, "", {}), {}, std::nullopt},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    BrowserProfile p;
    p.name = "W";
    p.browsers = {cases[i].before};
    auto n = ProfileDetailModel::normalized(p);
    EXPECT_EQ(n.browsers[0].urls(), cases[i].urls) << i;
    EXPECT_EQ(n.browsers[0].windowURLs(), cases[i].windows) << i;
    // With the original group put back, the comparison covers all other fields of the workspace.
    n.browsers[0] = p.browsers[0];
    EXPECT_EQ(n, p) << "nothing else changes";
  }

  EditorRig r;
  BrowserProfile p;
  p.browsers = {group(BrowserType::chrome, "Default", {"a"})};
  r.open(p).saveEditedProfile();
  ASSERT_EQ(r.saved().size(), 1u) << "a save with nothing to normalise still reaches the store";
  EXPECT_EQ(r.saved()[0], p);
  EXPECT_EQ(r.model->editedProfile(), p) << "saving never writes the working copy";
}

// settleBrowserProfile() is given the stored directory, the ids found on this computer, the name
// matched for a Firefox folder, and whether the user asked for the load.
TEST(ProfileDetailModel, SettlementRules) {
  const std::vector<std::string> two{"Default", "Profile 1"}, one{"Default"};
  struct Case {
    const char* directory;
    std::vector<std::string> ids;
    BrowserType type;
    std::optional<std::string> match;
    Load load;
    BrowserProfileSettlement expected;
  };
  using S = BrowserProfileSettlement;
  // A directory among the ids matches. An empty one is adopted only when there is a single id,
  // since with two there is no telling which was meant. A missing Chrome directory falls back to
  // "Default" only when the user asked. For Firefox a folder name is replaced by its matched name,
  // even on an automatic load, but only if that name is among the ids: "work" is adopted, "gone"
  // is not. A missing Firefox name is left alone even when the user asked.
  std::vector<Case> cases{
      {"Default", {}, BrowserType::chrome, {}, Load::byUser, S::unsettled()},
      {"Profile 1", two, BrowserType::chrome, {}, Load::automatic, S::matched("Profile 1")},
      {"", two, BrowserType::chrome, {}, Load::byUser, S::unsettled()},
      {"", one, BrowserType::chrome, {}, Load::automatic, S::adopted("Default")},
      {"Profile 9", two, BrowserType::chrome, {}, Load::byUser, S::adopted("Default")},
      {"Profile 9", two, BrowserType::chrome, {}, Load::automatic, S::unsettled()},  // kept: synced choice
      {"abcd.work", {"default", "work"}, BrowserType::firefox, "work", Load::automatic, S::adopted("work")},
      {"abcd.work", {"default", "work"}, BrowserType::firefox, "gone", Load::byUser, S::unsettled()},
      {"", {"default"}, BrowserType::firefox, {}, Load::automatic, S::adopted("default")},
      {"old", {"default"}, BrowserType::firefox, {}, Load::byUser, S::unsettled()},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    EXPECT_EQ(ProfileDetailModel::settleBrowserProfile(c.directory, c.ids, c.type, c.match, c.load), c.expected) << i;
  }
}

TEST(ProfileDetailModel, LoadingKeepsAMissingChoiceUntilTheUserRefreshes) {
  EditorRig r;
  BrowserProfile p;
  p.browsers = {group(BrowserType::chrome, "Profile 2")};
  auto& m = r.open(p);
  log::Capture lines;
  // Without an argument the load is automatic, so "Profile 2", which is not on this computer, is
  // kept.
  m.loadBrowserProfiles();
  EXPECT_TRUE(r.saved().empty()) << "showing the editor writes nothing";
  EXPECT_EQ(m.editedProfile().browsers[0].profileDirectory, "Profile 2");
  EXPECT_TRUE(lines.contains("Profile not settled for 'Profile 2'"));
  EXPECT_TRUE(lines.contains("\U0001F525 LOADING PROFILES FOR: Google Chrome"));
  // The profile flagged as the default gets the "(Default)" suffix; the other is listed by its
  // name alone.
  EXPECT_TRUE(lines.contains("\U0001F525 DETECTED 2 PROFILES: [\"Person 1 (Default)\", \"Work\"]"));
  EXPECT_EQ(m.availableProfiles().size(), 2u);

  // The same data as before; only the kind of load differs, and now the missing choice gives way
  // to "Default".
  m.loadBrowserProfiles(Load::byUser);
  ASSERT_EQ(r.saved().size(), 1u);
  EXPECT_EQ(r.saved()[0].browsers[0].profileDirectory, "Default");
  EXPECT_TRUE(lines.contains("Adopted profile: Default"));
  // The stored copy now says "Default", so the load that follows finds a match and has nothing to
  // write. A second write here would mean that adopting and publishing feed each other.
  r.storeRoundTrip();  // adopt, then match: one save in all
  EXPECT_EQ(r.saved().size(), 1u);
  EXPECT_TRUE(lines.contains("Found matching profile: Default"));

  // An empty choice is filled with the only profile; no profile at all changes nothing.
  r.lister.profiles[BrowserType::chrome].pop_back();
  BrowserProfile empty;
  empty.browsers = {group(BrowserType::chrome, "")};
  r.open(empty).loadBrowserProfiles();
  // The second write in total: `written` still holds the one from the model before.
  ASSERT_EQ(r.saved().size(), 2u);
  EXPECT_EQ(r.saved()[1].browsers[0].profileDirectory, "Default");
  // A workspace without browsers has nothing to detect for, which takes the same path as an empty
  // result.
  r.open(BrowserProfile{}).loadBrowserProfiles();
  EXPECT_EQ(r.saved().size(), 2u);
  EXPECT_TRUE(lines.contains("\U0001F6A8 NO PROFILES DETECTED - keeping empty array to show fallback UI"));
}

TEST(ProfileDetailModel, FirefoxFolderNameAdoptsTheProfileName) {
  EditorRig r;
  // The lister knows Firefox profiles by name, while the workspace below stores the folder name
  // "abcd.work".
  r.lister.profiles[BrowserType::firefox] = {{"default-release", "default-release", "/f/x", true},
                                             {"work", "work", "/f/abcd.work", false}};
  // This list links the two: folder "abcd.work" belongs to the profile "work", which the lister
  // also reports, so "work" is adopted.
  r.firefox = LoadedFirefoxProfiles{{{"default-release", "x", true, true}, {"work", "abcd.work", true, false}}, "/f"};
  BrowserProfile p;
  p.browsers = {group(BrowserType::firefox, "abcd.work")};
  r.open(p).loadBrowserProfiles();
  ASSERT_EQ(r.saved().size(), 1u);
  EXPECT_EQ(r.saved()[0].browsers[0].profileDirectory, "work");

  r.firefox.reset();  // profiles.ini unreadable: no match, nothing changes
  // `p` still holds the folder name, as the adoption changed only the model's own copy.
  r.open(p).loadBrowserProfiles();
  EXPECT_EQ(r.saved().size(), 1u);
}

TEST(ProfileDetailModel, TypingIsWrittenAFewTimesASecondAndAtOnceWhenTheEditorMovesOn) {
  EditorRig r;
  BrowserProfile a, b;
  a.name = "A";
  b.name = "B";
  auto& m = r.open(a);
  // The keys span 40 * 0.05 = 2 seconds. A delay restarted by every key would write nothing until
  // the typing stopped; here the delay runs from the first unsaved key, which gives about 2 / 0.3,
  // or six, writes.
  for (int key = 1; key <= 40; ++key) {  // 40 keystrokes, 50 ms apart
    m.edited().name = "A" + std::string(static_cast<std::size_t>(key), 'x');
    m.saveEditedProfile();
    r.main.advanceBy(Seconds(0.05));
  }
  // Reads `written` directly, because saved() would flush and add a write of its own.
  EXPECT_GE(r.written.size(), 5u);
  EXPECT_LE(r.written.size(), 7u) << "one write per 0.3 s of typing";
  // Long enough for the keys still gathering when the loop ended to be written.
  r.main.advanceBy(Seconds(1));
  EXPECT_EQ(r.written.back().name, "A" + std::string(40, 'x'));

  // The store hands back an earlier write while newer keys gather: they are not lost.
  m.edited().name = "A, newer";
  m.saveEditedProfile();
  // The workspace handed in is the same one with an older name. Accepting it while a save is
  // pending would wipe out what was typed since.
  m.handleProfileChange(r.written.back());
  EXPECT_EQ(m.editedProfile().name, "A, newer");
  r.main.advanceBy(Seconds(1));
  EXPECT_EQ(r.written.back().name, "A, newer");

  // Counted from here so that the next two flushes can each be shown to add exactly one write.
  const std::size_t before = r.written.size();
  m.edited().name = "A, last key";
  m.saveEditedProfile();
  // The order is the point: the pending edit of A has to be written before B replaces the working
  // copy, or it would be lost or saved under the wrong workspace.
  m.handleProfileChange(b);
  ASSERT_EQ(r.written.size(), before + 1) << "another workspace shown: the edit is written first";
  EXPECT_EQ(r.written.back().name, "A, last key");
  EXPECT_EQ(m.editedProfile(), b);

  m.edited().name = "B, closing";
  m.saveEditedProfile();
  // Destroying the model flushes too. `m` is dangling from here on, so only the rig is read.
  r.model.reset();
  ASSERT_EQ(r.written.size(), before + 2) << "the editor closed: the edit is written";
  EXPECT_EQ(r.written.back().name, "B, closing");
}

TEST(ProfileDetailModel, AnEditThatWasNotSavedIsReportedAndUndone) {
  EditorRig r;
  BrowserProfile a;
  a.name = "A";
  auto& m = r.openCounting(a);
  r.nextSave = SaveResult::failed("/home/u/.local/share/Larchwise", "Read-only file system");
  m.edited().name = "Renamed";
  m.saveEditedProfile();
  EXPECT_TRUE(r.reported.empty()) << "nothing is written before the edits have gathered";
  // Advancing by exactly the delay is enough for the write to run.
  r.main.advanceBy(Seconds(ProfileDetailModel::kSaveDelaySeconds));
  ASSERT_EQ(r.reported.size(), 1u);
  EXPECT_EQ(r.reported[0].message(), "Could not write to /home/u/.local/share/Larchwise: Read-only file system.");
  // A failed save puts the stored workspace back and tells the replacement observers once, so that
  // views can redraw.
  EXPECT_EQ(m.editedProfile(), a) << "the editor shows what is stored";
  EXPECT_EQ(r.replacements, 1);
  // The failed edit is dropped and not queued again; otherwise the same error would be reported
  // over and over.
  EXPECT_FALSE(m.hasPendingSave());
}

TEST(ProfileDetailModel, StoredWorkspaceReplacesTheWorkingCopyAndTheTabStays) {
  EditorRig r;
  BrowserProfile a;
  a.name = "A";
  auto& m = r.open(a);
  int replacements = 0;
  auto sub = m.observeReplacement([&] { ++replacements; });
  m.selectedDetailSection = WorkspaceDetailSection::settings;
  // Changed without saveEditedProfile(), so no save is pending. The text survives the next call
  // because the workspace handed in equals the one already known.
  m.edited().name = "typing";
  m.handleProfileChange(a);
  EXPECT_EQ(replacements, 0) << "the same workspace handed in again changes nothing";
  EXPECT_EQ(m.editedProfile().name, "typing");

  BrowserProfile b;
  b.name = "B";
  m.handleProfileChange(b);
  EXPECT_EQ(replacements, 1);
  EXPECT_EQ(m.editedProfile(), b);
  // The chosen tab belongs to the editor and not to the workspace, so a replacement leaves it
  // alone.
  EXPECT_EQ(m.selectedDetailSection, WorkspaceDetailSection::settings);

  m.launchWorkspace();
  ASSERT_EQ(r.launcher.launches.size(), 1u);
  EXPECT_EQ(r.launcher.launches[0].source, "manual");
  // The launch takes the working copy, which is B by now.
  EXPECT_EQ(r.launcher.launches[0].id, b.id);
  // The names are compared exactly: "Settings" is a section, "settings" is none.
  EXPECT_EQ(workspaceDetailSection("Settings"), WorkspaceDetailSection::settings);
  EXPECT_EQ(workspaceDetailSection("settings"), std::nullopt);
}

TEST(ProfileDetailModel, ProfilesNotificationFromAWorkerReloadsOnTheMainThread) {
  EditorRig r;
  BrowserProfile p;
  p.browsers = {group(BrowserType::chrome, "")};  // two profiles: stays unsettled, so only the load shows
  r.open(p);
  log::Capture lines;
  // The join makes sure that posting has finished, so a load run on the poster's thread would
  // already be in the log.
  std::thread([&] { r.notifications.post(BrowserLauncher::browserProfilesMayHaveChanged); }).join();
  EXPECT_FALSE(lines.contains("LOADING PROFILES")) << "nothing runs on the poster's thread";
  r.main.runUntilIdle();
  EXPECT_EQ(lines.count("LOADING PROFILES"), 1u);

  r.notifications.post(BrowserLauncher::browserProfilesMayHaveChanged);
  // The reload is queued when the model goes away. The queued task must notice that and not touch
  // the destroyed model.
  r.model.reset();
  r.main.runUntilIdle();
  EXPECT_EQ(lines.count("LOADING PROFILES"), 1u) << "a closed editor loads nothing";
}

// ---- the settings card ----

struct SettingsRig : EditorRig {
  // Empty stands for a workspace without a stored policy. The rig does not copy writes back into
  // it, so reads and writes are checked apart.
  std::optional<SpaceConflictPolicy> stored;
  std::vector<SpaceConflictPolicy> policyWrites;
  std::unique_ptr<WorkspaceSettingsModel> settings;

  // The settings model works on *model, so open() must come first, and calling it again would
  // leave `settings` on a destroyed model. Derived members are destroyed before the base, which
  // ends the two in the right order.
  explicit SettingsRig(BrowserProfile p) {
    open(std::move(p));
    settings = std::make_unique<WorkspaceSettingsModel>(
        *model, WorkspaceSettingsModel::Store{[this] { return stored; },
                                              [this](SpaceConflictPolicy v) { policyWrites.push_back(v); }});
  }
};

TEST(ProfileDetailModel, NewBrowserTakesTheFirstInstalledOneMissingThenItsDefaultProfile) {
  using T = BrowserType;
  struct Case {
    std::set<T> installed;
    std::vector<T> present;
    T expected;
  };
  // newBrowserType() gets only a yes-or-no test for each browser, so the order of preference is
  // its own and not that of the set. Safari comes before Chrome and Chrome before Firefox;
  // browsers already present are passed over until none is left.
  std::vector<Case> cases{
      {{T::firefox, T::safari, T::chrome}, {}, T::safari},
      {{T::firefox, T::chrome}, {T::chrome}, T::firefox},
      {{T::firefox, T::chrome}, {T::chrome, T::firefox}, T::chrome},  // all present: the first installed again
      {{}, {T::chrome}, T::none},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::vector<BrowserGroup> groups;
    for (T t : cases[i].present) groups.push_back(group(t, ""));
    const auto& installed = cases[i].installed;
    EXPECT_EQ(ProfileDetailModel::newBrowserType(groups, [&](T t) { return installed.count(t) > 0; }),
              cases[i].expected)
        << i;
  }
  // A detected profile is used as it is. Without one, or with an empty one, the result is
  // "Default", except for Firefox, where it stays empty.
  EXPECT_EQ(ProfileDetailModel::initialProfileDirectory("Profile 3", T::chrome), "Profile 3");
  EXPECT_EQ(ProfileDetailModel::initialProfileDirectory("", T::arc), "Default");
  EXPECT_EQ(ProfileDetailModel::initialProfileDirectory(std::nullopt, T::firefox), "");
  EXPECT_EQ(ProfileDetailModel::initialProfileDirectory(std::nullopt, T::none), "Default");

  EditorRig r;
  r.installed = {T::chrome, T::firefox};
  r.lister.profiles[T::firefox] = {{"work", "work", "/f/work", false}};  // no default profile
  auto& m = r.open(BrowserProfile{});
  // The first call takes Chrome with its default profile. The second sees Chrome in the working
  // copy, before anything is saved, and moves on to Firefox, whose only profile is not flagged as
  // default, so its directory stays empty.
  m.addBrowserGroup();
  m.addBrowserGroup();
  ASSERT_EQ(r.saved().size(), 1u) << "both edits in one write";
  const auto& added = r.saved().back().browsers;
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].browserType, T::chrome);
  EXPECT_EQ(added[0].profileDirectory, "Default");
  EXPECT_EQ(added[1].browserType, T::firefox);
  EXPECT_EQ(added[1].profileDirectory, "");
  EXPECT_EQ(added[1].preferredMonitor, "Any Monitor");
  EXPECT_FALSE(added[1].windowURLs());
}

TEST(ProfileDetailModel, ItemEditsRemoveEveryRepeatOfAnIdAndSave) {
  EditorRig r;
  BrowserProfile p;
  FolderItem folder;
  folder.id = Uuid::random();
  QuickLink link;
  link.id = Uuid::random();
  BrowserGroup g = group(BrowserType::chrome, "Default");
  // The same ids occur twice, so a removal that stopped at the first hit would leave one behind.
  // The Safari group has an id of its own and must stay.
  p.folders = {folder, folder};
  p.quickLinks = {link, link};
  p.browsers = {g, g, group(BrowserType::safari, "")};
  auto& m = r.open(p);
  m.removeFolder(folder.id);
  m.removeQuickLink(link.id);
  m.removeBrowserGroup(g.id);
  EXPECT_TRUE(m.editedProfile().folders.empty());
  EXPECT_TRUE(m.editedProfile().quickLinks.empty());
  ASSERT_EQ(m.editedProfile().browsers.size(), 1u);
  EXPECT_EQ(r.saved().size(), 1u) << "three edits in one write";

  m.appendQuickLink(link);
  ApplicationInfo app;
  app.name = "Mail";
  m.appendApplication(app);
  // The first saved() writes both appended items together; the second finds nothing pending and
  // returns the same list.
  EXPECT_EQ(r.saved().back().quickLinks, std::vector<QuickLink>{link});
  EXPECT_EQ(r.saved().back().applications.size(), 1u);

  struct Case {
    const char* path;
    const char* name;
    const char* stored;
  };
  // A trailing slash is dropped before the name is taken, so "/srv/data/" is stored as "/srv/data"
  // and named "data". The root has no last part and is named by its path.
  for (const auto& c : {Case{"/home/u/Projects", "Projects", "/home/u/Projects"}, Case{"/", "/", "/"},
                        Case{"/srv/data/", "data", "/srv/data"}}) {
    const FolderItem made = ProfileDetailModel::folderItem(c.path);
    EXPECT_EQ(made.name, c.name) << c.path;
    EXPECT_EQ(made.path, c.stored) << c.path;
    EXPECT_TRUE(made.isEnabled && made.openInFileManager);
    EXPECT_FALSE(made.savedWindowFrame);
  }
  m.addFolder("/tmp/x");
  m.addFolder("/tmp/x");
  ASSERT_EQ(m.editedProfile().folders.size(), 2u) << "the same folder twice is listed twice";
  // Ids are made per entry and not from the path, so either of two equal folders can be removed
  // without the other.
  EXPECT_NE(m.editedProfile().folders[0].id, m.editedProfile().folders[1].id);
}

TEST(WorkspaceSettingsModel, TogglesSaveOncePerChange) {
  SettingsRig r(BrowserProfile{});
  // A new workspace leaves these fields at their defaults. Setting the value already in effect
  // must not count as an edit, or showing a control could cause a write.
  r.settings->setHotkeyEnabled(false);
  r.settings->setQuitIrrelevantApps(false);
  r.settings->setIconSymbol("");
  r.settings->setProfileColor(ProfileColor::blue);
  EXPECT_FALSE(r.model->hasPendingSave()) << "the values in effect: nothing to save";
  EXPECT_TRUE(r.saved().empty());

  // Set directly, without a save, so the pending save seen below can only come from the switch.
  r.model->edited().hotkeyShortcut = "\u2318K";
  r.settings->setHotkeyEnabled(true);
  EXPECT_TRUE(r.settings->showsShortcutRow());
  EXPECT_TRUE(r.model->hasPendingSave());
  r.settings->setHotkeyEnabled(false);
  EXPECT_FALSE(r.settings->showsShortcutRow());
  EXPECT_EQ(r.model->editedProfile().hotkeyShortcut, "\u2318K") << "hiding the row keeps the shortcut";
  r.settings->setProfileColor(ProfileColor::mint);
  r.settings->setIconSymbol("star");
  r.settings->setLeaveMinimizedApps(true);
  // All changes since the last flush, five setter calls in total, arrive as one write.
  EXPECT_EQ(r.saved().size(), 1u);
  EXPECT_EQ(r.saved().back().leaveMinimizedApps, true);

  r.settings->setHotkeyShortcut(std::nullopt);
  EXPECT_TRUE(r.model->hasPendingSave()) << "the shortcut saves on every write";
  EXPECT_EQ(r.saved().size(), 2u);
  EXPECT_EQ(r.saved().back().hotkeyShortcut, std::nullopt);
}

TEST(WorkspaceSettingsModel, ConflictChoiceGoesToTheStoreOnly) {
  SettingsRig r(BrowserProfile{});
  EXPECT_EQ(r.settings->spaceConflictPolicy(), SpaceConflictPolicy::alwaysAskUser) << "no overlay or no policy";
  EXPECT_EQ(policyText(r.settings->spaceConflictPolicy()).help, "Ask before moving an app to its assigned Desktop.");
  // The policy is read through the store callback on every call, so the change shows without
  // rebuilding the settings model.
  r.stored = SpaceConflictPolicy::alwaysSkipAll;
  EXPECT_EQ(policyText(r.settings->spaceConflictPolicy()).label, "Leave it where it is");
  r.settings->setSpaceConflictPolicy(SpaceConflictPolicy::alwaysMoveAll);
  EXPECT_EQ(r.policyWrites, std::vector<SpaceConflictPolicy>{SpaceConflictPolicy::alwaysMoveAll});
  // saved() flushes first, so an empty list also proves that no save was pending.
  EXPECT_TRUE(r.saved().empty()) << "the workspace itself is not saved";
}

TEST(WorkspaceSettingsModel, KeptAppsShowTheInstalledApplicationsOwnName) {
  testing::AppTree tree;
  // Creates a desktop entry whose own name, "Texteditor", differs from its id, so the result shows
  // which of the two was used.
  tree.writeApp(tree.systemApplications(), "org.gnome.TextEditor.desktop", "Texteditor", "gnome-text-editor");
  struct Case {
    const char* entry;
    const char* shown;
  };
  // An id that matches an installed entry gives that entry's name. "Rechner" matches none and is
  // shown as stored, and so is an entry with folder parts, which is not resolved as a path.
  for (const auto& c : {Case{"org.gnome.TextEditor", "Texteditor"}, Case{"Rechner", "Rechner"},
                        Case{"../applications/org.gnome.TextEditor", "../applications/org.gnome.TextEditor"}}) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(WorkspaceSettingsModel::keptAppName(c.entry, tree.folders()), c.shown);
  }
}

TEST(WorkspaceSettingsModel, WhitelistRemovalByConfirmedPosition) {
  BrowserProfile p;
  p.quitIrrelevantApps = true;
  p.whitelistApps = {"Terminal", "Mail", "Terminal"};
  SettingsRig r(p);
  EXPECT_TRUE(r.settings->showsAppsToKeepOpen());
  // Position and name must both agree. Position 2 selects the second "Terminal", which the name
  // alone could not tell from the first.
  EXPECT_TRUE(r.settings->removeWhitelistApp(2, "Terminal"));
  EXPECT_EQ(r.model->editedProfile().whitelistApps, (std::vector<std::string>{"Terminal", "Mail"}));
  EXPECT_EQ(r.saved().size(), 1u);

  // A sync update moved the entries while the question was open: nothing is removed.
  EXPECT_FALSE(r.settings->removeWhitelistApp(1, "Terminal"));
  // Position 5 is past the end; it is refused even though "Mail" is still in the list.
  EXPECT_FALSE(r.settings->removeWhitelistApp(5, "Mail"));
  EXPECT_EQ(r.saved().size(), 1u);
  EXPECT_EQ(WorkspaceSettingsModel::removalMessage("Mail"),
            "Are you sure you want to remove \"Mail\" from Apps to Keep Open?");
}

}  // namespace
}  // namespace lw
