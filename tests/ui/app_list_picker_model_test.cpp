/*
 * Drives the three application picker models without any widgets and checks what they list, what a
 * pick writes and when it dismisses the sheet. Loading runs the scan on a background executor and
 * hands the result back through the main one, and a test runs both by hand in that order. Sheets
 * holds the world, the executors and the scan result that the models work on. The scan reads that
 * result only when it runs, so a test can replace it before loading.
 */
#include "ui/pickers/app_list_picker_model.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "integrations/installed_applications.h"
#include "support/label_world.h"

namespace lw {
namespace {

using testing::LabelWorld;

// Keeps order and duplicates, so comparing the names also checks the order of the rows.
std::vector<std::string> names(const std::vector<ApplicationInfo>& apps) {
  std::vector<std::string> out;
  for (const auto& app : apps) out.push_back(app.name);
  return out;
}

ApplicationInfo installed(const std::string& name, const std::string& path) {
  return makeInstalledApplicationInfo(name, path);
}

// A terminal's desktop file: its program decides whether it takes a "Startup Command".
std::string xtermEntry() {
  // Static, so every call returns the same path and an XTerm already in a workspace is recognised
  // as the scanned one. The file is written on the first call, and the folder lasts as long as the
  // test process.
  static const files::TemporaryDirectory folder;
  const auto path = folder.path() / "debian-xterm.desktop";
  if (!std::filesystem::exists(path)) {
    EXPECT_TRUE(files::writeAtomically(path, "[Desktop Entry]\nType=Application\nName=XTerm\nExec=xterm\n"));
  }
  return path.string();
}

// Two monitors, Desktop 3 shown, and a background executor the test runs by hand.
struct Sheets {
  // The order of the members matters: the executor needs the world's clock, and the services need
  // both the executor and the world.
  LabelWorld world;
  ManualExecutor background{world.clock};
  std::vector<ApplicationInfo> scanned{
      installed("CODE", "/apps/code-insiders.desktop"), installed("Code Studio", "/apps/code.desktop"),
      installed("Editor", "/apps/code/editor.desktop"), installed("XTerm", xtermEntry())};
  int scans = 0;
  // The scan captures this object, so a Sheets must stay where it was built while a model uses its
  // services.
  AppListServices services{[this] {
                             ++scans;
                             return scanned;
                           },
                           background, world.main, *world.labels};
  int dismissed = 0;

  Sheets() { world.service.stubbedCurrentSpace[testing::kMonitorA] = 3; }

  // Runs the scan first and then the main executor, where the result is delivered; the other way
  // round, the model would still be loading. Text typed before this call stays in place and
  // filters the result.
  template <class Model>
  void loaded(Model& model) {
    model.onDismiss = [this] { ++dismissed; };
    model.load({});
    background.runUntilIdle();
    world.main.runUntilIdle();
  }
};

// Matching ignores case, so "code" finds both CODE and Code Studio. With the trailing space only
// Code Studio still matches, as CODE has nothing after its last letter. An empty search lists
// everything but XTerm, which the workspace already has.
TEST(AppListPickerModel, SearchesNamesOnlyAndHidesTheWorkspacesApps) {
  Sheets s;
  std::vector<ApplicationInfo> workspace{installed("XTerm", xtermEntry())};
  AppListPickerModel model(s.services, Binding<std::vector<ApplicationInfo>>::to(workspace));
  EXPECT_TRUE(model.isLoading());
  model.searchText = "code";  // typed while the scan runs
  s.loaded(model);
  EXPECT_FALSE(model.isLoading());
  // "code" is in Editor's path, not its name.
  EXPECT_EQ(names(model.visibleApps()), (std::vector<std::string>{"CODE", "Code Studio"}));
  model.searchText = "code ";  // not trimmed
  EXPECT_EQ(names(model.visibleApps()), std::vector<std::string>{"Code Studio"});
  model.searchText.clear();
  EXPECT_EQ(names(model.visibleApps()), (std::vector<std::string>{"CODE", "Code Studio", "Editor"}));
}

// The workspace starts empty, so an index into the visible apps is also one into the available
// apps. The second case still has a current Desktop stubbed, but without a Desktop list the added
// app gets none.
TEST(AppListPickerModel, AddsACopyOnTheMonitorInFrontWithItsDesktop) {
  struct Case {
    const char* trace;
    std::size_t app;
    bool desktopsKnown;
    std::optional<std::int64_t> desktop;
    std::size_t options;
  } cases[] = {
      {"terminal, Desktop 3 shown", 3, true, 3, 1},
      {"other app, no Desktop list", 1, false, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trace);
    Sheets s;
    if (!c.desktopsKnown) s.world.service.stubbedDisplaySpaces = ManagedDisplaySpaces{};
    // Gives the key screen the first monitor's frame, which is how the model comes to choose
    // "Monitor 1".
    s.world.keyScreen.frame = s.world.monitors->connectedDisplays()[0].frame;
    std::vector<ApplicationInfo> workspace;
    int writes = 0;
    // A binding that counts its writes, so that a pick which stored the list in two steps would be
    // noticed.
    Binding<std::vector<ApplicationInfo>> binding{[&] { return workspace; },
                                                  [&](const std::vector<ApplicationInfo>& v) {
                                                    ++writes;
                                                    workspace = v;
                                                  }};
    AppListPickerModel model(s.services, binding);
    s.loaded(model);
    // A copy, because the picked app leaves the visible list as soon as it is selected.
    const ApplicationInfo picked = model.visibleApps()[c.app];
    model.select(picked);
    ASSERT_EQ(workspace.size(), 1u);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(s.dismissed, 1);
    const ApplicationInfo& added = workspace[0];
    EXPECT_EQ(added.id, picked.id);
    EXPECT_EQ(added.path, picked.path);
    EXPECT_EQ(added.preferredMonitor, "Monitor 1");
    EXPECT_EQ(added.preferredDesktop, c.desktop);
    // Monitor and Desktop were filled in by the model, so neither may be marked as the user's own
    // choice.
    EXPECT_FALSE(added.monitorWasUserAssigned || added.desktopWasUserAssigned);
    ASSERT_EQ(added.customOptions.size(), c.options);
    if (c.options) {
      EXPECT_EQ(added.customOptions[0].name, "Startup Command");
      EXPECT_EQ(added.customOptions[0].type, AppOptionType::terminalCommand);
    }
    // The scanned record itself is left as it was, and the added app is no longer listed.
    EXPECT_EQ(model.availableApps()[c.app].preferredMonitor, "Any Monitor");
    EXPECT_EQ(model.visibleApps().size(), 3u);
  }
}

TEST(AppListPickerModel, ALateScanReachesNoClosedSheet) {
  Sheets s;
  std::vector<ApplicationInfo> workspace;
  bool arrived = false;
  {
    AppListPickerModel model(s.services, Binding<std::vector<ApplicationInfo>>::to(workspace));
    model.load([&] { arrived = true; });
    // Only the scan runs here. Its result is waiting on the main executor when the model goes out
    // of scope, and running that executor afterwards must not reach the callback.
    s.background.runUntilIdle();
  }
  s.world.main.runUntilIdle();
  EXPECT_EQ(s.scans, 1);
  EXPECT_FALSE(arrived);
}

// The chooser is given no list to write to, so it hides nothing and keeps the pick itself.
TEST(AppChooserModel, ListsEverythingAndKeepsThePick) {
  Sheets s;
  AppChooserModel model(s.services);
  s.loaded(model);
  EXPECT_EQ(model.visibleApps().size(), 4u);
  EXPECT_FALSE(model.chosen());
  model.select(model.visibleApps()[2]);
  ASSERT_TRUE(model.chosen());
  EXPECT_EQ(model.chosen()->path, "/apps/code/editor.desktop");
  EXPECT_EQ(s.dismissed, 1);
}

// What gets stored is the desktop file's name without its folder and extension. Both Texteditor
// entries share the id org.gnome.TextEditor, so picking one hides the other too. Rechner is hidden
// because its display name is in the list, though its id is not.
TEST(WhitelistAppListPickerModel, KeepsTheDesktopFileIdOnceAndHidesWhatItOrAnOlderNameKeeps) {
  Sheets s;
  // A German desktop: the names are translated, the desktop-file ids are not.
  s.scanned = {installed("Texteditor", "/usr/share/applications/org.gnome.TextEditor.desktop"),
               installed("Texteditor", "/home/u/.local/share/applications/org.gnome.TextEditor.desktop"),
               installed("Rechner", "/apps/org.gnome.Calculator.desktop"), installed("Notizen", "/apps/notes.desktop")};
  std::vector<std::string> kept{"Rechner"};  // written as a name by an older version
  WhitelistAppListPickerModel model(s.services, Binding<std::vector<std::string>>::to(kept));
  s.loaded(model);
  // Taken before the pick and used again after it, which makes visible[0] the stale row below.
  const auto visible = model.visibleApps();
  ASSERT_EQ(names(visible), (std::vector<std::string>{"Texteditor", "Texteditor", "Notizen"}));

  model.select(visible[1]);
  EXPECT_EQ(kept, (std::vector<std::string>{"Rechner", "org.gnome.TextEditor"}));
  EXPECT_EQ(names(model.visibleApps()), std::vector<std::string>{"Notizen"});
  // A second pick of the same application (a stale row) changes nothing and keeps the sheet open.
  model.select(visible[0]);
  EXPECT_EQ(kept, (std::vector<std::string>{"Rechner", "org.gnome.TextEditor"}));
  EXPECT_EQ(s.dismissed, 1);
}

}  // namespace
}  // namespace lw
