/*
 * Covers the path from desktop file text to app identity: parsing an entry, splitting its Exec
 * line, indexing the folders, resolving the program and mapping ids or executables to well-known
 * identities. Parser tests work on strings alone, while index and command tests build a temporary
 * tree with system and user folders and a search path. A user's file takes the place of the system
 * file with the same id, even when all it does is hide it.
 */
#include <gtest/gtest.h>

#include "platform/apps/app_identity.h"
#include "platform/apps/application_index.h"
#include "platform/apps/desktop_entry.h"
#include "support/app_tree.h"

namespace lw::apps {
namespace {

using testing::AppTree;

TEST(DesktopEntry, ReadsTheMainGroupOnly) {
  // No locale is passed, so Name[de] is ignored, and the spaces around the equals sign are not
  // part of the value. The action group repeats Name, Exec and Hidden to show that later groups do
  // not overwrite the entry.
  auto entry = parseDesktopEntry(R"(# a comment
[Desktop Entry]
Type=Application
Name = Files
Name[de]=Dateien
Exec=nautilus --new-window %U
Icon=org.gnome.Nautilus
TryExec=nautilus
NoDisplay=true
StartupWMClass=org.gnome.Nautilus
Comment=Access\sand organise files

[Desktop Action new-window]
Name=New Window
Exec=nautilus --other
Hidden=true
)");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "Files");
  EXPECT_EQ(entry->exec, "nautilus --new-window %U");
  EXPECT_EQ(entry->icon, "org.gnome.Nautilus");
  EXPECT_EQ(entry->tryExec, "nautilus");
  EXPECT_TRUE(entry->noDisplay);
  EXPECT_FALSE(entry->hidden);  // Hidden of the action group is not the entry's
  EXPECT_EQ(entry->startupWMClass, "org.gnome.Nautilus");
}

TEST(DesktopEntry, PicksTheMostSpecificLocalisedName) {
  const char* text =
      "[Desktop Entry]\nType=Application\nName=Color\nName[en_GB]=Colour\nName[de]=Farbe\n"
      "Name[sr@latin]=Boja\nName[pt_BR]=Cor\\s(BR)\n";
  struct Case {
    const char* locale;
    const char* name;
  } cases[] = {{"", "Color"},
               {"C", "Color"},
               {"en_GB.UTF-8", "Colour"},
               {"en_US.UTF-8", "Color"},
               {"de_AT.UTF-8", "Farbe"},
               {"sr_RS@latin", "Boja"},
               {"pt_BR", "Cor (BR)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    auto entry = parseDesktopEntry(text, c.locale);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, c.name);
  }
}

TEST(DesktopEntry, RejectsWhatIsNotAnApplication) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"no main group", "[Desktop Action x]\nType=Application\nName=A\n"},
      {"link entry", "[Desktop Entry]\nType=Link\nName=A\nURL=https://example.org\n"},
      {"no type", "[Desktop Entry]\nName=A\nExec=a\n"},
      {"no name", "[Desktop Entry]\nType=Application\nExec=a\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(parseDesktopEntry(c.text));
  }
}

TEST(DesktopEntry, SplitsExecByItsQuotingRules) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(splitExec("firefox %u"), (Args{"firefox", "%u"}));
  // Outside quotes a space always separates, so this path falls into two arguments; the next case
  // quotes it. Inside quotes a backslash keeps the following quote, dollar sign, backslash or
  // backtick as a plain character.
  EXPECT_EQ(splitExec("  /opt/My App/run  "), (Args{"/opt/My", "App/run"}));
  EXPECT_EQ(splitExec(R"("/opt/My App/run" --flag "a \"quoted\" \$HOME \\ \` word")"),
            (Args{"/opt/My App/run", "--flag", R"(a "quoted" $HOME \ ` word)"}));
  // Quoted pieces that touch form one argument, so "echo " and "x" become "echo x".
  EXPECT_EQ(splitExec(R"(sh -c "echo ""x")"), (Args{"sh", "-c", "echo x"}));
  // Empty input is a valid, empty list, whereas an open quote below gives no value at all.
  EXPECT_EQ(splitExec(""), Args{});
  EXPECT_FALSE(splitExec(R"(run "unterminated)"));
}

TEST(ApplicationIndex, UserFolderWinsAndHiddenMasks) {
  AppTree tree;
  tree.writeExecutable("/usr/bin/editor");
  tree.writeApp(tree.systemApplications(), "editor.desktop", "System Editor", "editor %F", "accessories-text-editor");
  tree.writeApp(tree.userApplications(), "editor.desktop", "My Editor", "editor");
  tree.writeApp(tree.systemApplications(), "gone.desktop", "Gone", "gone");
  // The user's copy has Hidden=true and so removes the system entry of the same id.
  tree.writeDesktopFile(tree.userApplications(), "gone.desktop",
                        "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
  // No program called ghost exists in the tree, so TryExec rules the entry out.
  tree.writeDesktopFile(tree.systemApplications(), "ghost.desktop",
                        "[Desktop Entry]\nType=Application\nName=Ghost\nExec=ghost\nTryExec=ghost\n");
  // NoDisplay keeps an entry out of menus but not out of the index, so its window class can still
  // be looked up.
  tree.writeDesktopFile(
      tree.systemApplications(), "quiet.desktop",
      "[Desktop Entry]\nType=Application\nName=Quiet\nExec=editor\nNoDisplay=true\nStartupWMClass=Quiet\n");
  // A file in a subfolder gets an id with a dash in place of the slash: kde4-okular.desktop.
  tree.writeApp(tree.systemApplications(), "kde4/okular.desktop", "Okular", "okular");

  auto index = ApplicationIndex::scan(tree.folders());
  std::vector<std::string> ids;
  for (const auto& e : index.entries()) ids.push_back(e.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"editor.desktop", "kde4-okular.desktop", "quiet.desktop"}));

  // Lookups work with or without the .desktop suffix. The pointer leads into the index, which must
  // outlive it.
  const DesktopEntry* editor = index.find("editor");
  ASSERT_TRUE(editor);
  EXPECT_EQ(editor->name, "My Editor");
  EXPECT_EQ(editor->path, tree.userApplications() / "editor.desktop");
  EXPECT_EQ(editor->appId(), "editor");
  EXPECT_EQ(entryExecutable(*editor, tree.folders().executableSearchPath), tree.root() / "usr/bin/editor");
  EXPECT_FALSE(index.find("gone.desktop"));
  EXPECT_FALSE(index.find("ghost"));
  ASSERT_TRUE(index.findByStartupWMClass("Quiet"));
  EXPECT_TRUE(index.findByStartupWMClass("Quiet")->noDisplay);
  // Entries without a StartupWMClass must not match an empty class.
  EXPECT_FALSE(index.findByStartupWMClass(""));

  // The targeted lookup agrees with the scan.
  EXPECT_EQ(findDesktopEntry(tree.folders(), "editor.desktop")->name, "My Editor");
  // Hidden and TryExec count here too, so looking up one id gives the same answer as searching the
  // full index.
  EXPECT_FALSE(findDesktopEntry(tree.folders(), "gone"));
  EXPECT_FALSE(findDesktopEntry(tree.folders(), "ghost"));
  EXPECT_EQ(findDesktopEntry(tree.folders(), "kde4-okular")->name, "Okular");
  EXPECT_FALSE(findDesktopEntry(tree.folders(), "missing"));
}

TEST(ApplicationIndex, FindsExecutablesOnTheSearchPathOnly) {
  AppTree tree;
  auto tool = tree.writeExecutable("/usr/bin/tool");
  // Lies in a folder of the search path but lacks the execute permission, so it must not be found.
  tree.writeDesktopFile(tree.root() / "usr/bin", "plain", "not executable");
  auto path = tree.folders().executableSearchPath;
  EXPECT_EQ(findExecutable("tool", path), tool);
  // An absolute path is accepted as it stands, while a relative one containing a slash is not
  // looked up in the search path.
  EXPECT_EQ(findExecutable(tool.string(), path), tool);
  EXPECT_FALSE(findExecutable("plain", path));
  EXPECT_FALSE(findExecutable("relative/tool", path));
  EXPECT_FALSE(findExecutable("", path));
}

TEST(ApplicationIndex, ASandboxedEntryStartsWithItsWholeLauncherCommand) {
  AppTree tree;
  const auto flatpak = tree.writeExecutable("/usr/bin/flatpak").string();
  const auto snapRun = tree.writeExecutable("/usr/bin/snap").string();
  const auto env = tree.writeExecutable("/usr/bin/env").string();
  const auto chromium = tree.writeExecutable("/usr/bin/chromium").string();
  using Command = std::vector<std::string>;
  // For a plain program only the resolved path remains. For a launcher, the parts that select the
  // application stay: run, the Flatpak options and app id, the snap name, or the variable and
  // program after env. File codes, --file-forwarding and the @@ markers go. Only the first word is
  // resolved to a path, so chromium behind env stays as written, and a first word that cannot be
  // found gives nullopt.
  struct Case {
    const char* name;
    const char* exec;
    std::optional<Command> command;
  } cases[] = {
      {"a plain program", "chromium --incognito %U", Command{chromium}},
      {"a Flatpak",
       "flatpak run --branch=stable --arch=x86_64 --command=chrome --file-forwarding com.google.Chrome @@u %U @@",
       Command{flatpak, "run", "--branch=stable", "--arch=x86_64", "--command=chrome", "com.google.Chrome"}},
      {"a Snap", "snap run firefox %u", Command{snapRun, "run", "firefox"}},
      {"a launcher behind env", "env BAMF_DESKTOP_FILE_HINT=/x.desktop chromium %U",
       Command{env, "BAMF_DESKTOP_FILE_HINT=/x.desktop", "chromium"}},
      {"a missing program", "nowhere %U", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DesktopEntry entry;
    entry.exec = c.exec;
    EXPECT_EQ(entryCommand(entry, tree.folders().executableSearchPath), c.command);
  }
}

// Several ids may share one identity, and the .desktop suffix makes no difference. An id can also
// come back unchanged, as org.gnome.TextEditor does.
TEST(AppIdentity, MapsWellKnownApplicationsToTheirIdentities) {
  struct Case {
    const char* appId;
    const char* appIdentity;
  } cases[] = {
      {"firefox-esr", "org.mozilla.firefox"},         {"firefox.desktop", "org.mozilla.firefox"},
      {"google-chrome", "com.google.Chrome"},         {"org.gnome.Nautilus", "com.apple.finder"},
      {"org.kde.dolphin", "com.apple.finder"},        {"org.gnome.Terminal", "com.apple.Terminal"},
      {"xfce4-terminal", "com.apple.Terminal"},       {"org.gnome.TextEditor", "org.gnome.TextEditor"},
      {"chromium", "org.chromium.Chromium"},          {"org.chromium.Chromium", "org.chromium.Chromium"},
      {"chromium_chromium", "org.chromium.Chromium"}, {"com.brave.Browser", "com.brave.Browser"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.appId);
    EXPECT_EQ(appIdentityForAppId(c.appId), c.appIdentity);
  }
  EXPECT_EQ(appIdentityForExecutable("/usr/lib/firefox-esr/firefox-esr"), "org.mozilla.firefox");
  EXPECT_EQ(appIdentityForExecutable("/opt/google/chrome/chrome"), "com.google.Chrome");
  EXPECT_EQ(appIdentityForExecutable("/snap/bin/firefox"), "org.mozilla.firefox");  // same file name
  // Unlike an app id, an unknown executable has no fallback and gives nullopt, as does a path that
  // ends without a file name.
  EXPECT_EQ(appIdentityForExecutable("/usr/bin/gedit"), std::nullopt);
  EXPECT_EQ(appIdentityForExecutable("/usr/bin/"), std::nullopt);

  // Every row can be found again by its identity, and names its usual id first.
  for (const auto& row : wellKnownApps()) {
    // Compares addresses, so the lookup must return the row in the table itself and not a copy. It
    // also fails if two rows share an identity, because only one of them can be returned.
    EXPECT_EQ(wellKnownApp(row.appIdentity), &row);
    // Stops here on an empty list, since front() on one is undefined.
    ASSERT_FALSE(row.appIds.empty());
    EXPECT_EQ(appIdentityForAppId(row.appIds.front()), row.appIdentity);
  }
  EXPECT_EQ(wellKnownApp("com.apple.Safari"), nullptr);
}

}  // namespace
}  // namespace lw::apps
