/*
 * Checks the main window's view model and the sidebar row model without putting a window on
 * screen. One fixture writes profiles first, builds a ProfileManager from them and hands the view
 * model callbacks that count or record, so tests read effects from the store, the settings and the
 * fixture's own members. Delayed work sits on a main-thread executor that the test drives by hand,
 * so a deferred result shows up after runUntilIdle or advanceBy and not before. The second fixture
 * plays the owner of a single row and keeps the rename state the row asks about.
 */
#include <gtest/gtest.h>

#include "base/log.h"
#include "store/store_fixture.h"
#include "support/whats_new_fake.h"
#include "ui/main/content_view_model.h"
#include "ui/main/profile_sidebar_row_model.h"

namespace lw {
namespace {

using testing::workspace;
namespace fs = std::filesystem;

// An empty type list leaves the profile without browsers, and the search test relies on that to
// reach the "No Browser Selected" text. The groups carry a type and otherwise keep their defaults.
BrowserProfile withBrowsers(std::string name, std::vector<BrowserType> types) {
  BrowserProfile p = workspace(std::move(name));
  for (BrowserType t : types) {
    BrowserGroup g;
    g.browserType = t;
    p.browsers.push_back(g);
  }
  return p;
}

// The model is declared after the store it is built on, so it is destroyed first.
struct MainWindowModel : testing::StoreFixture {
  WhatsNewRig whatsNew;
  int captureRequests = 0;
  int preferenceRequests = 0;
  std::vector<std::string> openedScenes;
  std::unique_ptr<ProfileManager> store;
  std::unique_ptr<ContentViewModel> model;

  // Has to run before a test touches store or model. Calling it again replaces the store while an
  // old model may still be using it, so a test that starts twice resets the model first.
  void start(const std::vector<BrowserProfile>& profiles) {
    writeStore(profiles);
    store = makeStore();
    // The callbacks capture the fixture and not the model, so what they record can still be read
    // once the model is gone.
    model = std::make_unique<ContentViewModel>(ContentViewModel::Dependencies{
        *store, *settings, mainThread, launcher, whatsNew.manager, [this] { ++captureRequests; },
        [this] { ++preferenceRequests; }, [this](const std::string& scene) { openedScenes.push_back(scene); }});
  }

  std::vector<std::string> shownNames() const {
    std::vector<std::string> names;
    for (const auto& p : model->filteredProfiles()) names.push_back(p.name);
    return names;
  }
};

TEST_F(MainWindowModel, SearchMatchesNameOrFirstBrowserIgnoringCase) {
  start({withBrowsers("Work", {BrowserType::chrome}), withBrowsers("home stuff", {}),
         withBrowsers("Research", {BrowserType::safari, BrowserType::chrome}), withBrowsers("Café", {})});
  // Work and Research both have Chrome, but Research lists Safari first, so "chrome" finds Work
  // alone. For the single blank Research drops out, because neither its name nor its first
  // browser's name contains one.
  struct Case {
    const char* search;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {"Work", "home stuff", "Research", "Café"}},
      {"chrome", {"Work"}},  // the second browser does not count
      {"HOME", {"home stuff"}},
      {"no browser", {"home stuff", "Café"}},
      {"cafe", {}},                           // accents still count
      {" ", {"Work", "home stuff", "Café"}},  // blanks are a search too: "Google Chrome", "No Browser Selected"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    model->setSearchText(c.search);
    EXPECT_EQ(shownNames(), c.expected);
  }
}

TEST_F(MainWindowModel, MovesAreOfferedOnlyInsideTheListAndNeverWhileSearching) {
  auto a = workspace("A"), b = workspace("B"), c = workspace("C");
  start({a, b, c});
  EXPECT_TRUE(model->canReorder());
  // A is at index 0 of three and has nothing above it, C is at index 2 and has nothing below it.
  EXPECT_FALSE(model->canMoveWorkspace(a.id, -1));
  EXPECT_TRUE(model->canMoveWorkspace(a.id, 1));
  EXPECT_TRUE(model->canMoveWorkspace(c.id, -1));
  EXPECT_FALSE(model->canMoveWorkspace(c.id, 1));

  // These workspaces have no browsers, so "B" also matches the "No Browser Selected" text of A and
  // C and the list stays at three rows. The refusal therefore comes from the search being active,
  // not from the list being too short.
  model->setSearchText("B");
  EXPECT_FALSE(model->canReorder());
  EXPECT_FALSE(model->canMoveWorkspace(b.id, -1));
  model->moveRows({0}, 2);
  model->moveStep(b.id, -1);
  // No move has been accepted so far, so a missing order file shows that neither call above
  // reached the disk.
  EXPECT_FALSE(fs::exists(dataDir() / kSidebarOrderFileName)) << "moves while searching are ignored";

  model->setSearchText("");
  model->moveStep(c.id, -1);
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"A", "C", "B"}));
  // The target is a gap counted before the row is taken out: 3 is the gap after the last of three
  // rows, so A goes from the top to the end and A, C, B becomes C, B, A.
  model->moveRows({0}, 3);
  EXPECT_EQ(shownNames(), (std::vector<std::string>{"C", "B", "A"}));
  // The file holds the ids in the order shown, already written when moveRows returns.
  EXPECT_EQ(WorkspaceSidebarOrderStore::readPreferredIDs(dataDir() / kSidebarOrderFileName),
            (std::vector<Uuid>{c.id, b.id, a.id}));
}

TEST_F(MainWindowModel, OneWorkspaceCannotMove) {
  auto only = workspace("Only");
  start({only});
  EXPECT_FALSE(model->canReorder());
  EXPECT_FALSE(model->canMoveWorkspace(only.id, -1));
  EXPECT_FALSE(model->canMoveWorkspace(only.id, 1));
}

TEST_F(MainWindowModel, DuplicateCopiesEverythingButIdNameAndHotkey) {
  BrowserProfile work = withBrowsers("Work", {BrowserType::firefox});
  work.hotkeyEnabled = true;
  work.hotkeyShortcut = "\u2318W";
  work.iconSymbol = "\U0001F680";
  work.quickLinks = {QuickLink{}};
  start({work});
  // Selected up front so that the check further down can tell that duplicating leaves the
  // selection on the original.
  store->setSelectedProfileId(work.id);

  // Done twice because the second copy must get its own id although it gets the same name: no
  // number is added to "Work Copy".
  model->duplicate(work.id);
  model->duplicate(work.id);
  ASSERT_EQ(store->profiles().size(), 3u);
  const BrowserProfile& copy = store->profiles()[1];
  EXPECT_NE(copy.id, work.id);
  EXPECT_NE(store->profiles()[2].id, copy.id);
  EXPECT_EQ(copy.name, "Work Copy");
  EXPECT_EQ(store->profiles()[2].name, "Work Copy");
  EXPECT_FALSE(copy.hotkeyEnabled);
  EXPECT_EQ(copy.hotkeyShortcut, std::nullopt);
  EXPECT_EQ(copy.iconSymbol, work.iconSymbol);
  // Browser groups and quick links share their ids with the original, so such an id does not
  // identify one workspace on its own.
  EXPECT_EQ(copy.browsers.front().id, work.browsers.front().id) << "members keep their ids";
  EXPECT_EQ(copy.quickLinks.front().id, work.quickLinks.front().id);
  EXPECT_EQ(store->selectedProfileId(), work.id);
  // Lets queued main-thread work finish before the recorded events are read; the last one belongs
  // to the second copy.
  mainThread.runUntilIdle();
  ASSERT_FALSE(analytics.events.empty());
  EXPECT_EQ(analytics.events.back().name, "workspace_created");
  EXPECT_EQ(std::get<std::string>(analytics.events.back().properties.at("creation_source")), "duplicate");
}

TEST_F(MainWindowModel, DetailPaneFollowsTheStoredSelection) {
  start({});
  EXPECT_EQ(model->detail(), ContentViewModel::Detail::firstWorkspace);
  model->captureCurrentSetup();
  EXPECT_EQ(captureRequests, 1);
  // Creating the first workspace also selects it at once, so the editor shows without running the
  // executor.
  model->createFirstWorkspaceManually();
  EXPECT_EQ(model->detail(), ContentViewModel::Detail::editor);
  EXPECT_EQ(model->selectedProfile()->name, "New Workspace");

  auto other = workspace("Other");
  store->addProfile(other, WorkspaceCreationSource::manual);
  // select() queues its write, so the old selection still counts until the executor has run.
  // Setting the id on the store directly, as done below, takes effect immediately.
  model->select(std::nullopt);
  EXPECT_EQ(model->detail(), ContentViewModel::Detail::editor) << "the selection is written after the update";
  mainThread.runUntilIdle();
  EXPECT_EQ(model->detail(), ContentViewModel::Detail::noSelection);
  // Clearing the selection removes the key instead of storing an empty value.
  EXPECT_FALSE(settings->contains("SelectedProfileId"));

  // An id that matches no profile is treated like no selection, since the list itself is not
  // empty.
  store->setSelectedProfileId(Uuid::random());  // a stale selection
  EXPECT_EQ(model->detail(), ContentViewModel::Detail::noSelection);

  model->select(other.id);
  mainThread.runUntilIdle();
  EXPECT_EQ(model->selectedProfile()->id, other.id);
  EXPECT_EQ(settings->string("SelectedProfileId"), other.id.str());
}

TEST_F(MainWindowModel, QuickLinksOfTheSelectionAreTheEnabledOnes) {
  BrowserProfile p = workspace("Links");
  QuickLink pinned, disabled, plain;
  pinned.name = "pinned";
  pinned.isPinned = true;
  disabled.name = "disabled";
  disabled.isEnabled = false;
  plain.name = "plain";
  p.quickLinks = {pinned, disabled, plain};
  p.applications = {ApplicationInfo{}};
  start({p});
  store->setSelectedProfileId(std::nullopt);
  EXPECT_TRUE(model->selectedProfileQuickLinks().empty());
  EXPECT_TRUE(model->selectedProfileApplications().empty());
  store->setSelectedProfileId(p.id);
  auto links = model->selectedProfileQuickLinks();
  // Being pinned neither adds nor moves a link here: of pinned, disabled and plain, the disabled
  // one drops out and the others keep their order.
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].name, "pinned");
  EXPECT_EQ(links[1].name, "plain");
  EXPECT_EQ(model->selectedProfileApplications().size(), 1u);
}

TEST_F(MainWindowModel, ReturnStartsRenameOfTheSelectionOnlyOnce) {
  auto a = workspace("A");
  start({a});
  store->setSelectedProfileId(std::nullopt);
  log::Capture capture;
  // The return value tells the caller whether the key was used up; false lets it go on to whoever
  // else wants it.
  EXPECT_FALSE(model->handleReturnKey()) << "no selection: the key travels on";
  store->setSelectedProfileId(a.id);
  EXPECT_TRUE(model->handleReturnKey());
  EXPECT_EQ(model->renamingProfileId(), a.id);
  EXPECT_FALSE(model->handleReturnKey()) << "left to the rename field";
  // Three presses give three "pressed" lines because the press is logged before the model decides.
  // The second press alone adds the rename line.
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "⏎ Return key pressed in sidebar", "⏎ Return key pressed in sidebar",
                                 "✅ Entering rename mode for selected profile", "⏎ Return key pressed in sidebar"}));
}

TEST_F(MainWindowModel, DeleteWaitsForConfirmation) {
  auto work = workspace("Work");
  start({work});
  // A request just remembers the id. The profile stays in the store until confirmDelete, and both
  // ways out clear the remembered id.
  model->requestDelete(work.id);
  EXPECT_EQ(model->deleteMessage(), "\"Work\" will be permanently deleted.");
  model->cancelDelete();
  EXPECT_EQ(model->profileToDelete(), std::nullopt);
  EXPECT_EQ(store->profiles().size(), 1u);

  model->requestDelete(work.id);
  model->confirmDelete();
  EXPECT_TRUE(store->profiles().empty());
  EXPECT_EQ(model->profileToDelete(), std::nullopt);
  EXPECT_EQ(model->detail(), ContentViewModel::Detail::firstWorkspace);
}

TEST_F(MainWindowModel, AppearingInstallsTheReopenActionAndChecksWhatsNewOnlyAfterTheAnalyticsQuestion) {
  start({});
  // The handler lives outside the fixture, so it is cleared first; otherwise one left by an
  // earlier test could satisfy the assertion below.
  setOpenMainWindowHandler(nullptr);
  model->onAppear();
  ASSERT_TRUE(openMainWindowHandler());
  model.reset();  // the action outlives the view
  openMainWindowHandler()("main");
  EXPECT_EQ(openedScenes, std::vector<std::string>{"main"});

  // The check scheduled by onAppear is still pending when the model is destroyed, so it must cope
  // with its owner being gone.
  mainThread.advanceBy(Seconds(1));
  EXPECT_EQ(whatsNew.shown, 0) << "a check of a view that is gone does nothing";

  start({});
  model->onAppear();
  mainThread.advanceBy(Seconds(1));
  EXPECT_EQ(whatsNew.shown, 0) << "analytics_prompt_shown unset";

  settings->setBool("analytics_prompt_shown", true);
  model->onAppear();
  // Brackets the delay: nothing after 0.7 seconds, shown by 0.8.
  mainThread.advanceBy(Seconds(0.7));
  EXPECT_EQ(whatsNew.shown, 0);
  mainThread.advanceBy(Seconds(0.1));
  EXPECT_EQ(whatsNew.shown, 1);
}

// Stands in for the sidebar that owns the row. The row holds no rename flag of its own: it asks
// through the first callback and ends the mode through the second, which is why tests set renaming
// back to true before another edit. Clock and executor come before the row because its constructor
// takes the executor.
struct RowFixture : ::testing::Test {
  FakeClock clock{Date::fromUnixSeconds(1741356309)};
  ManualExecutor mainThread{clock};
  bool renaming = true;
  std::vector<std::string> renames;
  int doubleTaps = 0;
  ProfileSidebarRowModel row{"Work",
                             {[this] { return renaming; }, [this] { renaming = false; },
                              [this](const std::string& name) { renames.push_back(name); }, [this] { ++doubleTaps; }},
                             mainThread};
};

TEST_F(RowFixture, RenameCommitsUntrimmedTextAndBlankOrEscapeKeepsTheName) {
  log::Capture capture;
  row.beginEditing();
  EXPECT_EQ(row.editingName(), "Work");
  EXPECT_FALSE(row.isFocused());
  // The focus is requested with a delay, so it is absent right after beginEditing and there 0.1
  // seconds later.
  mainThread.advanceBy(Seconds(0.1));
  EXPECT_TRUE(row.isFocused());

  row.setEditingName(" Deep Work ");
  row.commitRename();
  EXPECT_EQ(renames, std::vector<std::string>{" Deep Work "});
  EXPECT_FALSE(renaming);

  renaming = true;
  // Blanks matter only for deciding whether there is a name at all: " \t " is dropped and still
  // ends the mode, while " Deep Work " above was passed on with its blanks.
  row.setEditingName(" \t ");
  row.commitRename();
  EXPECT_EQ(renames.size(), 1u);
  EXPECT_FALSE(renaming);

  renaming = true;
  row.setEditingName("Other");
  row.cancelRename();
  EXPECT_EQ(renames.size(), 1u);
  EXPECT_FALSE(renaming);
  // beginEditing loads the profile's name again. That is still "Work", because the fixture records
  // renames without applying them to the row.
  row.beginEditing();
  EXPECT_EQ(row.editingName(), "Work") << "a cancelled edit never comes back";

  EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                 "📝 TextField appeared for profile 'Work'",
                                 "⏎ Submit triggered for profile 'Work' with name ' Deep Work '",
                                 "⏎ Submit triggered for profile 'Work' with name ' \t '",
                                 "⎋ Escape pressed for profile 'Work'",
                                 "📝 TextField appeared for profile 'Work'",
                             }));
}

TEST_F(RowFixture, DoubleClickStartsRenameOnlyOutsideRenameMode) {
  // renaming starts out true, so this double click falls into a running edit and must not start
  // another.
  row.handleDoubleTap();
  EXPECT_EQ(doubleTaps, 0);
  renaming = false;
  row.handleDoubleTap();
  EXPECT_EQ(doubleTaps, 1);
}

}  // namespace
}  // namespace lw
