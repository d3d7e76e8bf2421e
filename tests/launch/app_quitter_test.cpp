// Quitting before a workspace opens: exact identities, the kept sets, Larchwise spared, and the
// wait for quit applications to go.

#include "launch/app_quitter.h"
#include "launch/launch_timings.h"

#include <gtest/gtest.h>

#include "base/log.h"
#include "model/browser_profile.h"
#include "platform/apps/fake_running_applications.h"
#include "platform/apps/process_table.h"
#include "platform/windows/fake_window_system.h"

namespace lw {
namespace {

struct QuitFixture : ::testing::Test {
  FakeClock clock;
  platform::FakeRunningApplications apps;
  platform::FakeWindowSystem windows;
  platform::FakeProcessTable processes;
  AppQuitter quitter{{apps, windows, processes, clock, 1, "org.larchwise.Larchwise",
                      [](const std::string& path) -> std::optional<std::string> {
                        if (path == "/apps/notes.desktop") return "org.example.Notes";
                        if (path == "/apps/mail.desktop") return "org.example.Mail";
                        return std::nullopt;
                      }}};

  // A regular application: it owns an ordinary window, and its process runs.
  void run(pid_t pid, std::string name, std::optional<std::string> identity, std::int32_t layer = 0) {
    apps.add({.pid = pid, .appIdentity = std::move(identity), .localizedName = name});
    windows.addWindow({.number = static_cast<platform::WindowNumber>(pid * 10), .pid = pid, .layer = layer});
    processes.running.insert(pid);
  }
  std::vector<std::string> terminated() const {
    std::vector<std::string> out;
    for (const auto& r : apps.requests())
      if (r.starts_with("terminate ")) out.push_back(r.substr(10));
    return out;
  }
  static BrowserProfile workspace(std::vector<BrowserType> browsers, std::vector<std::string> whitelist = {}) {
    BrowserProfile p;
    for (auto b : browsers) {
      BrowserGroup g;
      g.browserType = b;
      p.browsers.push_back(g);
    }
    ApplicationInfo notes;
    notes.name = "Notes";
    notes.path = "/apps/notes.desktop";
    ApplicationInfo mail;
    mail.name = "Mail";
    mail.path = "/apps/mail.desktop";
    mail.isEnabled = false;
    p.applications = {notes, mail};
    p.whitelistApps = std::move(whitelist);
    return p;
  }
};

TEST_F(QuitFixture, PreviousWorkspaceAppsAndOtherBrowsersByExactIdentity) {
  run(1, "Notes", "org.example.Notes");  // Larchwise's own pid is never quit
  run(10, "Archive Utility", "org.example.ArchiveUtility");
  run(11, "Arc", "company.thebrowser.Browser");
  run(12, "Notes", "org.example.Notes");
  run(13, "Mail", "org.example.Mail");            // disabled in the workspace
  run(14, "Google Chrome", "com.google.Chrome");  // the first browser
  run(15, "Firefox", "org.mozilla.firefox");
  run(16, "Notes Helper", "org.example.NotesHelper");

  log::Capture lines;
  quitter.quitPreviousWorkspaceApps(workspace({BrowserType::chrome, BrowserType::firefox}));
  EXPECT_EQ(terminated(), (std::vector<std::string>{"12", "11", "15"}));
  EXPECT_TRUE(lines.contains("🚪 Quitting: Notes"));
  EXPECT_TRUE(lines.contains("🚪 Quitting browser: Firefox"));
}

TEST_F(QuitFixture, IrrelevantAppsSpareTheWorkspaceTheKeptListsTheBrowserAndLarchwise) {
  run(20, "Notes", "org.example.Notes");
  run(21, "Slack", "com.slack.Slack");  // kept, named in another case
  run(22, "Google Chrome", "com.google.Chrome");
  run(23, "Chrome Remote Desktop", "org.chromium.RemoteDesktop");  // not the workspace's browser
  run(24, "Larchwise", "org.larchwise.Larchwise");
  run(25, "xfce4-panel", "xfce4-panel", 4);  // a panel: not a regular application
  run(26, "Dock", "org.example.Dock");
  run(27, "Spotify", "com.spotify.Client");
  run(28, "Mail", "org.example.Mail");  // disabled in the workspace: quit

  log::Capture lines;
  quitter.quitIrrelevantApps(workspace({BrowserType::chrome}, {"SLACK"}));
  EXPECT_EQ(terminated(), (std::vector<std::string>{"23", "26", "27", "28"}));
  EXPECT_TRUE(lines.contains("🛡️ Skipping Larchwise itself: larchwise"));
  EXPECT_TRUE(lines.contains("🚪 Quitting irrelevant app: Spotify"));

  platform::FakeRunningApplications none;
  AppQuitter nothing{{none, windows, processes, clock, 1, "", {}}};
  nothing.quitIrrelevantApps(workspace({}));
  EXPECT_TRUE(none.requests().empty());
}

TEST_F(QuitFixture, TheFileManagerAndTheSessionAreSparedByIdentityInAnyLanguage) {
  // A German desktop: names are translated, identities and programs are not.
  run(30, "Dateien", "com.apple.finder");  // the file manager, whichever it is
  apps.add({.pid = 31, .localizedName = "GNOME Shell", .executablePath = "/usr/bin/gnome-shell"});
  windows.addWindow({.number = 310, .pid = 31});
  apps.add({.pid = 32, .appIdentity = "org.kde.plasmashell", .localizedName = "Plasma-Arbeitsfläche"});
  windows.addWindow({.number = 320, .pid = 32});
  apps.add({.pid = 33,
            .appIdentity = "org.gnome.TextEditor",
            .bundlePath = "/usr/share/applications/org.gnome.TextEditor.desktop",
            .localizedName = "Texteditor"});
  windows.addWindow({.number = 330, .pid = 33});
  apps.add({.pid = 34,
            .appIdentity = "com.apple.Terminal",
            .bundlePath = "/usr/share/applications/org.gnome.Console.desktop",
            .localizedName = "Konsole"});
  windows.addWindow({.number = 340, .pid = 34});
  run(35, "Rechner", "org.gnome.Calculator");
  run(36, "Finder", "org.example.Finder");  // only named like the macOS one: quit

  log::Capture lines;
  // Kept by desktop-file id (one mapped to a well-known identity), and by a name an older list wrote.
  quitter.quitIrrelevantApps(workspace({}, {"org.gnome.TextEditor", "org.gnome.Console", "rechner"}));
  EXPECT_EQ(terminated(), std::vector<std::string>{"36"});
  EXPECT_TRUE(lines.contains("🛡️ Skipping the desktop's own Dateien"));
}

TEST_F(QuitFixture, WaitsForQuitApplicationsToGoAndNamesOneThatStays) {
  run(30, "Notes", "org.example.Notes");
  run(31, "Firefox", "org.mozilla.firefox");
  // Notes goes at once; Firefox stays.
  apps.add({});  // unrelated entry without a name
  processes.running.erase(30);
  log::Capture lines;
  Instant before = clock.monotonicNow();
  quitter.quitPreviousWorkspaceApps(workspace({BrowserType::chrome}));
  EXPECT_GE(clock.monotonicNow() - before, toSteady(launch_timings::quitWait));
  EXPECT_TRUE(lines.contains("⚠️ Firefox is still running 5 s after it was asked to quit"));
  EXPECT_FALSE(lines.contains("Notes is still running"));

  processes.running.clear();
  before = clock.monotonicNow();
  quitter.quitPreviousWorkspaceApps(workspace({BrowserType::chrome}));
  EXPECT_EQ(clock.monotonicNow(), before) << "nothing left to wait for";
}

}  // namespace
}  // namespace lw
