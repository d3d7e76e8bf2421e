/*
 * Checks how desktop files on disk become application entries for the user to pick from. Two tests
 * run loadInstalledApplications over a temporary folder tree and read both the resulting list and
 * the captured log lines. The other two call makeAppInfosFromEntries and sortAppInfosByName
 * directly with hand-made data, so skipping and ordering can be seen without files. Files must be
 * written before the load, and a log capture must exist before the call it observes.
 */
#include "integrations/installed_applications.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include "base/log.h"
#include "platform/apps/desktop_entry.h"
#include "support/app_tree.h"

namespace lw {
namespace {

using testing::AppTree;

std::vector<std::string> installedNames(const std::vector<ApplicationInfo>& apps) {
  std::vector<std::string> out;
  for (const auto& app : apps) out.push_back(app.name);
  return out;
}

// The ICU default locale for the life of one test.
class LocaleScope {
 public:
  // The default locale belongs to the whole process, so it is copied before being replaced. The
  // destructor puts it back even when a failed assertion leaves the test early.
  explicit LocaleScope(const char* name) : saved_(icu::Locale::getDefault()) { setDefault(icu::Locale(name)); }
  ~LocaleScope() { setDefault(saved_); }

 private:
  static void setDefault(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(locale, status);
  }
  // Held by value, since the default it was read from is about to change.
  icu::Locale saved_;
};

TEST(InstalledApplications, OneFreshEntryPerDisplayedDesktopFile) {
  AppTree tree;
  const auto code = tree.writeApp(tree.userApplications(), "code.desktop", "Code Studio", "code");
  tree.writeApp(tree.systemApplications(), "code.desktop", "Old Code", "code");  // masked by the user's
  const auto viewerA = tree.writeApp(tree.systemApplications(), "a-viewer.desktop", "Viewer", "viewer");
  const auto viewerB = tree.writeApp(tree.systemApplications(), "b-viewer.desktop", "Viewer", "viewer");
  // Neither an entry marked NoDisplay nor a file without the .desktop ending may reach the list.
  // Of the six files written, three remain.
  tree.writeDesktopFile(tree.systemApplications(), "helper.desktop",
                        "[Desktop Entry]\nType=Application\nName=Helper\nExec=helper\nNoDisplay=true\n");
  tree.writeDesktopFile(tree.systemApplications(), "notes.txt", "not an entry");

  log::Capture lines;
  auto apps = loadInstalledApplications(tree.folders());
  // The tree's other XDG folders do not exist: nothing said about them.
  EXPECT_EQ(lines.count("Error loading applications"), 0u);

  ASSERT_EQ(installedNames(apps), (std::vector<std::string>{"Code Studio", "Viewer", "Viewer"}));
  EXPECT_EQ(apps[0].path, code.string());
  // Two ids of one name stay two entries, in the index's order.
  EXPECT_EQ(apps[1].path, viewerA.string());
  EXPECT_EQ(apps[2].path, viewerB.string());
  const ApplicationInfo& fresh = apps[0];
  EXPECT_TRUE(fresh.isEnabled);
  EXPECT_TRUE(fresh.customOptions.empty());
  EXPECT_EQ(fresh.windowArrangement, WindowArrangement::none);
  EXPECT_EQ(fresh.preferredMonitor, "Any Monitor");
  // None of the optional placement values is filled in: a new entry carries no wish about where
  // its window goes.
  EXPECT_FALSE(fresh.preferredDesktop || fresh.savedWindowPosition || fresh.savedWindowSize || fresh.savedWindowFrames);
  EXPECT_FALSE(fresh.desktopWasUserAssigned || fresh.monitorWasUserAssigned);

  auto again = loadInstalledApplications(tree.folders());
  ASSERT_EQ(again.size(), apps.size());
  // Ids are made anew on each load, so an entry cannot be recognised by its id across two loads.
  // The path is what stays the same.
  for (std::size_t i = 0; i < apps.size(); ++i) EXPECT_NE(again[i].id, apps[i].id);
}

TEST(InstalledApplications, AFolderThatCannotBeListedIsSaidAndSkipped) {
  AppTree tree;
  tree.writeApp(tree.systemApplications(), "editor.desktop", "Editor", "editor");
  const auto blocked = tree.root() / "blocked";
  // A regular file in the folder's place makes listing fail for any user, whereas removed
  // permissions would not stop root.
  tree.writeDesktopFile(tree.root(), "blocked", "a file where a folder should be");
  auto folders = tree.folders();
  // The blocked folder goes first, so finding Editor proves that the scan went on after the
  // failure.
  folders.applications.insert(folders.applications.begin(), blocked);
  folders.applications.push_back(tree.root() / "missing" / "applications");

  log::Capture lines;
  auto apps = loadInstalledApplications(folders);
  EXPECT_EQ(installedNames(apps), std::vector<std::string>{"Editor"});
  auto said = lines.lines();
  // One line only: the missing folder added at the end is passed over in silence, the blocked one
  // is not.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Error loading applications from " + blocked.string() + ": Not a directory");
}

TEST(InstalledApplications, PathsAlreadySeenAreSkipped) {
  std::vector<apps::DesktopEntry> entries(3);
  entries[0] = {.id = "a.desktop", .path = "/x/a.desktop", .name = "A"};
  entries[1] = {.id = "b.desktop", .path = "/x/b.desktop", .name = "B"};
  entries[2] = {.id = "c.desktop", .path = "/x/c.desktop", .name = "C", .noDisplay = true};
  // The set is read and written. "/x/b.desktop" is in it already, so B is skipped, and A's path is
  // added. C is hidden and leaves no path behind. The second call then finds nothing new.
  std::unordered_set<std::string> seen{"/x/b.desktop"};
  auto apps = makeAppInfosFromEntries(entries, seen);
  EXPECT_EQ(installedNames(apps), std::vector<std::string>{"A"});
  EXPECT_EQ(seen, (std::unordered_set<std::string>{"/x/a.desktop", "/x/b.desktop"}));
  EXPECT_TRUE(makeAppInfosFromEntries(entries, seen).empty());
}

TEST(InstalledApplications, SortsByNameIgnoringCaseAndKeepsTies) {
  // The C locale's collation puts capitals first; the user's order must not.
  for (const char* locale : {"en_US", "de_DE", "en_US_POSIX"}) {
    SCOPED_TRACE(locale);
    LocaleScope scope(locale);
    // Plain byte order would give /2, /4, /3, /5, /1, with BEAR ahead of bear. Here the three
    // bears count as equal and keep their input order, which needs a stable sort.
    std::vector<ApplicationInfo> apps{
        makeInstalledApplicationInfo("zoom", "/1"), makeInstalledApplicationInfo("Acrobat", "/2"),
        makeInstalledApplicationInfo("bear", "/3"), makeInstalledApplicationInfo("BEAR", "/4"),
        makeInstalledApplicationInfo("bear", "/5")};
    sortAppInfosByName(apps);
    std::vector<std::string> paths;
    for (const auto& app : apps) paths.push_back(app.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/2", "/3", "/4", "/5", "/1"}));
  }
}

}  // namespace
}  // namespace lw
