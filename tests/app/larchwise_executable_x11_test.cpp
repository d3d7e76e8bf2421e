// The real executable on the private display: its window appears, a second start hands its URL
// to the first and exits, and a workspace activated through the URL scheme starts its applications
// and puts their windows in the workspace's arrangement, at their saved frames and on their Desktops.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QWidget>
#include <cmath>

#include "base/base64.h"
#include "base/build_info.h"
#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "model/arrangement.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/filemanager/file_manager.h"
#include "platform/hotkeys/x11/xcb_hotkey_backend.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/real_spaces_service.h"
#include "spaces/space_target_resolver.h"
#include "store/profile_manager.h"
#include "support/file_manager_bus.h"
#include "support/larchwise_app.h"
#include "support/process.h"
#include "support/qt_application.h"
#include "support/window_manager.h"
#include "support/x11_desktops.h"
#include "support/x_keyboard.h"
#include "support/x_pointer.h"

namespace lw::testing {
namespace {

namespace fs = std::filesystem;

struct LarchwiseExecutable : ::testing::Test {
  files::TemporaryDirectory tmp;
  fs::path home = tmp.path() / "home";
  fs::path runtime = tmp.path() / "runtime";
  fs::path output = tmp.path() / "first.log";

  fs::path defaults = home / ".config/larchwise/defaults.json";
  bool withRuntimeFolder = true;              // XDG_RUNTIME_DIR set
  std::vector<std::string> extraEnvironment;  // NAME=value, after the others

  void SetUp() override {
    fs::create_directories(home);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    // A returning user: the onboarding is done and this version's What's New seen, so a start shows
    // the main window alone.
    ASSERT_TRUE(files::writeAtomically(defaults, testing::returningUserDefaults()));
  }

  // The titles of the windows on screen.
  static std::vector<std::string> titlesOnScreen(const platform::x11::X11WindowSystem& windows) {
    std::vector<std::string> titles;
    for (const auto& w : windows.windowList(true)) titles.push_back(w.title.value_or(""));
    return titles;
  }
  static bool onScreen(const platform::x11::X11WindowSystem& windows, const std::string& title) {
    const auto titles = titlesOnScreen(windows);
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  }

  // The application with a scratch home, its output in `log`.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments, const fs::path& log) {
    return startLarchwise(LARCHWISE_APP_PATH, home, withRuntimeFolder ? runtime : fs::path(), arguments, log,
                          extraEnvironment);
  }

  // A workspace without browsers, as the tests write them.
  static BrowserProfile workspaceNamed(const std::string& name) {
    BrowserProfile work = ProfileManager::makeDefaultProfile();
    work.name = name;
    work.browsers.clear();
    return work;
  }

  static std::string read(const fs::path& file) { return readText(file); }

  // The workspace files as the application finds them in the scratch home.
  void writeWorkspaces(const std::vector<BrowserProfile>& profiles) {
    files::XdgDirs dirs;
    dirs.home = home;
    dirs.dataHome = home / ".local/share";
    const auto folder = ProfileStorePaths::fromXdg(dirs).appDataDirectory();
    std::vector<SyncableProfile> synced;
    std::map<Uuid, DeviceOverlay> overlays;
    for (const auto& p : profiles) {
      auto [record, overlay] = p.splitForSync();
      synced.push_back(record);
      overlays.emplace(p.id, overlay);
    }
    ASSERT_TRUE(files::writeAtomically(folder / "syncable_profiles.json", json::dumpCompact(json::encode(synced))));
    ASSERT_TRUE(files::writeAtomically(folder / "device_overlay.json", json::dumpCompact(json::encode(overlays))));
  }

  // A NUL-separated /proc file of the process as one text per entry.
  static std::vector<std::string> procEntries(pid_t pid, const char* name) {
    std::vector<std::string> out;
    std::string text = read(fs::path("/proc") / std::to_string(pid) / name);
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\0') {
        out.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    return out;
  }
};

// What xprop, a client of its own, reads of a window's property.
std::string xprop(platform::WindowNumber window, const std::string& property) {
  std::string out;
  if (FILE* pipe = ::popen(("xprop -id " + std::to_string(window) + " " + property + " 2>&1").c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    ::pclose(pipe);
  }
  return out;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(LarchwiseExecutable, StartsItsWindowAndTakesOverALaterStartsURL) {
  auto first = start({}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  const bool appeared = waitFor(
      [&] {
        for (const auto& w : windows.windowList(false))
          if (w.title == "Larchwise") return true;
        return false;
      },
      std::chrono::seconds(20));
  ASSERT_TRUE(appeared) << read(output);
  EXPECT_TRUE(read(output).find("\U0001F525 Global hotkeys registered successfully!") != std::string::npos);
  // The capture and the launch's open-tab check ask the companions through one bridge.
  const std::string log = read(output);
  const std::string bridgeLine = "[FIREFOX/BRIDGE] companion bridge over ";
  const auto firstBridge = log.find(bridgeLine);
  EXPECT_NE(firstBridge, std::string::npos) << log;
  EXPECT_EQ(log.find(bridgeLine, firstBridge + 1), std::string::npos) << "a second bridge object:\n" << log;

  const std::string id = "11111111-2222-3333-4444-555555555555";
  auto second = start({"larchwise://activate?id=" + id}, tmp.path() / "second.log");
  ASSERT_TRUE(second->waitForExit(std::chrono::seconds(20)));
  EXPECT_EQ(second->exitCode(), 0);
  const std::string line = "\u26A0\uFE0F larchwise://activate \u2014 profile " + id + " not found";
  EXPECT_TRUE(waitFor([&] { return read(output).find(line) != std::string::npos; })) << read(output);
  EXPECT_TRUE(first->running());
  EXPECT_TRUE(first->terminate());
}

// Closing the window leaves the application running for its hotkeys, which are grabbed from the
// start (no settings page opened), and a later start brings it back. Without a tray (openbox,
// xfwm4, metacity, marco) a notice says so; icewm's and fluxbox's task bars hold a tray, where the
// application stays without a word.
TEST_F(LarchwiseExecutable, ClosingKeepsItRunningForItsDefaultHotkeysAndAStartShowsItAgain) {
  auto first = start({}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  const auto mainWindow = [&]() -> std::optional<platform::WindowNumber> {
    for (const auto& w : windows.windowList(true))
      if (w.title == "Larchwise") return w.windowNumber;
    return std::nullopt;
  };
  ASSERT_TRUE(waitFor([&] { return mainWindow().has_value(); }, std::chrono::seconds(20))) << read(output);

  // The default quick switch (Super+;) and capture (Alt+Super+C) are held by the application, once
  // it says it took them.
  ASSERT_TRUE(waitFor(
      [&] {
        const auto lines = read(output);
        return lines.find("Registered global quick switch hotkey") != std::string::npos &&
               lines.find("Registered global capture setup hotkey") != std::string::npos;
      },
      std::chrono::seconds(20)))
      << read(output);
  FakeClock clock;
  ManualExecutor main{clock};
  XcbHotkeyBackend probe(main, {});
  ASSERT_TRUE(probe.available());
  EXPECT_EQ(probe.registerHotkey(0x3b, hotkey_modifier::super, {fourCharCode("PRBE"), 1}),
            HotkeyRegistration::alreadyTaken)
      << read(output);
  EXPECT_EQ(probe.registerHotkey('c', hotkey_modifier::alt | hotkey_modifier::super, {fourCharCode("PRBE"), 2}),
            HotkeyRegistration::alreadyTaken)
      << read(output);

  const auto noticeShown = [&] {
    for (const auto& title : titlesOnScreen(windows))
      if (title.rfind("Larchwise keeps running", 0) == 0) return true;
    return false;
  };
  const bool tray = displayHasTray(connection->conn());
  ASSERT_TRUE(windows.close(*mainWindow()));
  ASSERT_TRUE(waitFor([&] { return !mainWindow().has_value(); }, std::chrono::seconds(10)));
  if (!tray) {
    ASSERT_TRUE(waitFor(noticeShown)) << read(output);
  }
  EXPECT_TRUE(first->running());

  auto second = start({}, tmp.path() / "second.log");
  ASSERT_TRUE(second->waitForExit(std::chrono::seconds(20)));
  EXPECT_TRUE(waitFor([&] { return mainWindow().has_value(); }, std::chrono::seconds(30))) << read(output);
  EXPECT_TRUE(first->running());
  if (tray) {
    EXPECT_FALSE(noticeShown()) << "a tray holds the application: no notice";
  }
  EXPECT_TRUE(first->terminate());
}

// The taskbar setting is on the main window from its first map, as any other client reads it, and
// again after the window was closed and brought back (a window manager drops a hidden window's state).
TEST_F(LarchwiseExecutable, TheTaskbarSettingIsOnTheMainWindowAsXpropReadsIt) {
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  const auto mainWindow = [&]() -> std::optional<platform::WindowNumber> {
    for (const auto& w : windows.windowList(false))
      if (w.title == "Larchwise") return w.windowNumber;
    return std::nullopt;
  };
  const std::string skip = "_NET_WM_STATE_SKIP_TASKBAR";
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "in the taskbar" : "out of the taskbar");
    ASSERT_TRUE(files::writeAtomically(
        defaults, testing::returningUserDefaults(std::string(R"("showDockIcon": )") + (shown ? "true" : "false"))));
    const fs::path log = tmp.path() / (shown ? "shown.log" : "skipped.log");
    auto app = start({}, log);
    // Listed by the window manager: it has taken the window on with the state it found.
    ASSERT_TRUE(waitFor([&] { return mainWindow().has_value(); }, std::chrono::seconds(20))) << read(log);
    if (shown) {
      EXPECT_EQ(xprop(*mainWindow(), "_NET_WM_STATE").find(skip), std::string::npos);
    } else {
      EXPECT_TRUE(waitFor([&] { return xprop(*mainWindow(), "_NET_WM_STATE").find(skip) != std::string::npos; }))
          << xprop(*mainWindow(), "_NET_WM_STATE") << read(log);
      ASSERT_TRUE(windows.close(*mainWindow()));
      ASSERT_TRUE(waitFor([&] { return !mainWindow().has_value(); }, std::chrono::seconds(10)));
      auto again = start({}, tmp.path() / "again.log");
      ASSERT_TRUE(again->waitForExit(std::chrono::seconds(20)));
      ASSERT_TRUE(waitFor([&] { return mainWindow().has_value(); }, std::chrono::seconds(30))) << read(log);
      EXPECT_TRUE(waitFor([&] { return xprop(*mainWindow(), "_NET_WM_STATE").find(skip) != std::string::npos; }))
          << xprop(*mainWindow(), "_NET_WM_STATE") << read(log);
    }
    EXPECT_EQ(read(log).find("could not be left out of the taskbar"), std::string::npos) << read(log);
    EXPECT_TRUE(app->terminate());
  }
}

TEST_F(LarchwiseExecutable, AFirstStartOpensTheOnboardingInsteadOfTheMainWindow) {
  fs::remove(defaults);
  auto first = start({}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  ASSERT_TRUE(waitFor([&] { return onScreen(windows, "Welcome to Larchwise"); }, std::chrono::seconds(20)))
      << read(output);
  EXPECT_FALSE(onScreen(windows, "Larchwise"));
  EXPECT_TRUE(first->terminate());
}

TEST_F(LarchwiseExecutable, AFailedLoadShowsTheRecoveryScreenBeforeTheOnboarding) {
  fs::remove(defaults);  // a first start, which would open the onboarding
  files::XdgDirs dirs;
  dirs.home = home;
  dirs.dataHome = home / ".local/share";
  ASSERT_TRUE(
      files::writeAtomically(ProfileStorePaths::fromXdg(dirs).appDataDirectory() / "syncable_profiles.json", "{ not"));
  auto first = start({}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  ASSERT_TRUE(waitFor([&] { return onScreen(windows, "Larchwise"); }, std::chrono::seconds(20))) << read(output);
  EXPECT_FALSE(onScreen(windows, "Welcome to Larchwise"));
  EXPECT_TRUE(first->terminate());
}

TEST_F(LarchwiseExecutable, ATerminationSignalQuitsWithStatusZeroAndItsWritesOnDisk) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    const std::string name = signal == SIGTERM ? "SIGTERM" : signal == SIGINT ? "SIGINT" : "SIGHUP";
    SCOPED_TRACE(name);
    // Launching the workspace writes which one was launched last.
    BrowserProfile work = workspaceNamed("Signalled " + name);
    writeWorkspaces({work});
    const fs::path log = tmp.path() / (name + ".log");
    auto app = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, log);
    ASSERT_TRUE(waitFor([&] { return read(log).find("Starting profile launch: " + work.name) != std::string::npos; },
                        std::chrono::seconds(20)))
        << read(log);
    ASSERT_EQ(::kill(app->pid(), signal), 0);
    ASSERT_TRUE(app->waitForExit(std::chrono::seconds(10))) << read(log);
    EXPECT_EQ(app->exitCode(), 0) << read(log);
    EXPECT_NE(read(log).find(name + " received: quitting"), std::string::npos) << read(log);
    const auto stored = json::parse(read(defaults));
    EXPECT_EQ(stored.value("lastLaunchedWorkspaceID", std::string()), work.id.str());
  }
}

// Without a runtime folder the socket goes to a folder of this user's own under the temporary
// folder, open to nobody else: another user's copy can neither answer nor hand URLs to this one.
TEST_F(LarchwiseExecutable, WithoutARuntimeFolderTheSocketIsInAPrivateFolderUnderTheTemporaryOne) {
  const fs::path temp = tmp.path() / "temp";
  fs::create_directories(temp);
  ::chmod(temp.c_str(), 01777);  // shared, as /tmp is
  withRuntimeFolder = false;
  extraEnvironment = {"TMPDIR=" + temp.string()};
  auto first = start({}, output);
  const fs::path folder = temp / ("larchwise-" + std::to_string(::geteuid()));
  ASSERT_TRUE(waitFor([&] { return fs::exists(folder / "instance"); }, std::chrono::seconds(20))) << read(output);
  struct stat st {};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  const std::string id = "11111111-2222-3333-4444-555555555555";
  auto second = start({"larchwise://activate?id=" + id}, tmp.path() / "second.log");
  ASSERT_TRUE(second->waitForExit(std::chrono::seconds(20)));
  EXPECT_EQ(second->exitCode(), 0);
  EXPECT_TRUE(waitFor([&] { return read(output).find("profile " + id + " not found") != std::string::npos; }))
      << read(output);
  EXPECT_TRUE(first->terminate());
}

// A build that names no analytics server never asks the usage-data question: What's New does not
// wait for it and opens by itself on the first start of a version.
TEST_F(LarchwiseExecutable, ADefaultBuildOpensWhatsNewByItself) {
  ASSERT_TRUE(files::writeAtomically(defaults, R"({"hasCompletedOnboarding": true})"));
  auto first = start({}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  // The window manager shows the title with the application's name after it.
  const std::string title = "What's New in Larchwise " + build::appVersion();
  EXPECT_TRUE(waitFor(
      [&] {
        const auto titles = titlesOnScreen(windows);
        return std::any_of(titles.begin(), titles.end(), [&](const std::string& t) { return t.starts_with(title); });
      },
      std::chrono::seconds(20)))
      << read(output);
  EXPECT_TRUE(first->terminate());
}

TEST_F(LarchwiseExecutable, RefusesASocketFolderOpenToOthersAndRunsUnguarded) {
  fs::create_directories(runtime / "larchwise");
  ::chmod((runtime / "larchwise").c_str(), 0755);
  auto first = start({}, output);
  EXPECT_TRUE(waitFor([&] { return read(output).find("single-instance folder refused") != std::string::npos; },
                      std::chrono::seconds(20)))
      << read(output);
  EXPECT_FALSE(fs::exists(runtime / "larchwise" / "instance"));
  EXPECT_TRUE(first->terminate());
}

TEST_F(LarchwiseExecutable, AWorkspaceActivatedByURLStartsItsApplicationWithItsCredentials) {
  const std::string title = "larchwise-launched-" + std::to_string(::getpid());
  const fs::path entry = home / ".local/share/applications/larchwise-scratch-term.desktop";
  ASSERT_TRUE(files::writeAtomically(entry, "[Desktop Entry]\nType=Application\nName=Scratch Term\nExec=xterm -T " +
                                                title + " -geometry 40x10+60+60\n"));
  BrowserProfile work = workspaceNamed("Terminals");
  ApplicationInfo term;
  term.name = "Scratch Term";
  term.path = entry.string();
  work.applications = {term};
  AppOption token;
  token.name = "LARCHWISE_TEST_TOKEN";
  token.type = AppOptionType::secretField;
  token.value = "s3cret-value";
  work.environmentCredentials = {token};
  writeWorkspaces({work});

  auto first = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  pid_t launched = 0;
  const bool appeared = waitFor(
      [&] {
        for (const auto& w : windows.windowList(false))
          if (w.title == title) launched = w.ownerPid;
        return launched > 0;
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(appeared) << read(output);
  // The credential reaches the application through its environment only, and the application's
  // environment is not the shell's own.
  const auto environment = procEntries(launched, "environ");
  EXPECT_NE(std::find(environment.begin(), environment.end(), "LARCHWISE_TEST_TOKEN=s3cret-value"), environment.end());
  for (const auto& argument : procEntries(launched, "cmdline")) EXPECT_EQ(argument.find("s3cret"), std::string::npos);
  EXPECT_EQ(read(output).find("s3cret"), std::string::npos);
  for (const auto& variable : procEntries(first->pid(), "environ"))
    EXPECT_EQ(variable.find("LARCHWISE_TEST_TOKEN"), std::string::npos);
  ::kill(launched, SIGTERM);
  EXPECT_TRUE(first->terminate());
}

TEST_F(LarchwiseExecutable, AWorkspaceActivatedByURLPutsItsApplicationInItsArrangement) {
  // The system's own xterm entry, so the running terminal is known by that entry's identity.
  const fs::path entry = "/usr/share/applications/debian-xterm.desktop";
  if (!fs::exists(entry)) GTEST_SKIP() << "no xterm desktop entry";
  BrowserProfile work = workspaceNamed("Arranged");
  ApplicationInfo term;
  term.name = "XTerm";
  term.path = entry.string();
  term.windowArrangement = WindowArrangement::leftHalf;
  work.applications = {term};
  writeWorkspaces({work});

  auto first = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  platform::x11::RandrDisplaySource displays(connection);
  const auto screens = displays.displays();
  ASSERT_FALSE(screens.empty());
  platform::Display screen = screens.front();
  for (const auto& d : screens)
    if (d.isPrimary) screen = d;
  // The window's frame includes its decorations; xterm sizes itself in whole character cells.
  const double cell = 20;
  const double left = screen.globalFrame.origin.x;
  const double half = screen.visibleFrame.width() / 2;
  pid_t launched = 0;
  std::optional<Rect> frame;
  const bool arranged = waitFor(
      [&] {
        for (const auto& w : windows.windowList(false))
          if (w.title == "xterm") {
            launched = w.ownerPid;
            frame = windows.frame(w.windowNumber);
          }
        return frame && std::abs(frame->origin.x - left) < cell && std::abs(frame->width() - half) < cell;
      },
      std::chrono::seconds(30));
  EXPECT_TRUE(arranged) << (frame ? "x " + std::to_string(frame->origin.x) + ", width " +
                                        std::to_string(frame->width()) + " for half " + std::to_string(half)
                                  : std::string("no window"))
                        << "\n"
                        << read(output);
  if (launched > 0) ::kill(launched, SIGTERM);
  EXPECT_TRUE(first->terminate());
}

// xterms told apart by their window class, each the application of its own desktop entry, restored
// from saved frames of the size an xterm of that geometry takes.
// The line the launch writes with the card's final state.
constexpr const char* kFinalCard = kFinalCardLine;

struct RestoredTerminals : LarchwiseExecutable {
  std::shared_ptr<platform::x11::XcbConnection> connection = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows{connection};
  platform::x11::RandrDisplaySource displays{connection};
  platform::x11::EwmhDesktopSystem desktops{connection, SystemClock::shared()};
  Size size;
  double primaryHeight = 0;

  void SetUp() override {
    LarchwiseExecutable::SetUp();
    ASSERT_TRUE(connection->ok());
    primaryHeight = displays.displays().front().frame.height();
    // The frame an xterm of this geometry takes under this window manager.
    ChildProcess probe({"/usr/bin/xterm", "-T", "lw-probe", "-geometry", "40x10+0+0"});
    std::optional<Rect> frame;
    ASSERT_TRUE(waitFor([&] {
      if (auto w = windowTitled("lw-probe")) frame = windows.frame(*w);
      return frame && frame->width() > 0;
    }));
    size = frame->size;
  }
  void TearDown() override { desktops.requestCurrentDesktop(0); }

  std::optional<platform::WindowNumber> windowTitled(const std::string& title) {
    for (const auto& w : windows.windowList(false))
      if (w.title == title) return w.windowNumber;
    return std::nullopt;
  }
  // "lw-term-a" is the application, the window class and the title.
  ApplicationInfo terminal(const std::string& id, Point topLeft) {
    const std::string wmClass = "LwTerm" + id.substr(id.size() - 1);
    const fs::path entry = home / ".local/share/applications" / (id + ".desktop");
    EXPECT_TRUE(files::writeAtomically(entry, "[Desktop Entry]\nType=Application\nName=" + id +
                                                  "\nExec=/usr/bin/xterm -class " + wmClass + " -T " + id +
                                                  " -geometry 40x10\nStartupWMClass=" + wmClass + "\n"));
    ApplicationInfo app;
    app.name = id;
    app.path = entry.string();
    app.savedWindowFrames =
        std::vector<Rect>{{topLeft.x, primaryHeight - topLeft.y - size.height, size.width, size.height}};
    return app;
  }
  std::string displayIdentity() {
    RealSpacesService spaces(desktops, displays, windows);
    auto list = spaces.copyManagedDisplaySpaces();
    if (!list || list->empty()) return {};
    return list->front().value(std::string(spaces_keys::kDisplayIdentifier), std::string());
  }
  // Every title at its top-left corner and on its Desktop (0-based).
  bool landed(const std::map<std::string, std::pair<Point, std::uint32_t>>& expected, std::string& why) {
    why.clear();
    for (const auto& [title, where] : expected) {
      auto w = windowTitled(title);
      auto frame = w ? windows.frame(*w) : std::nullopt;
      auto desktop = w ? desktops.desktopOfWindow(*w) : std::nullopt;
      if (!frame || !desktop) {
        why += title + ": no window; ";
        continue;
      }
      if (std::abs(frame->origin.x - where.first.x) > 2 || std::abs(frame->origin.y - where.first.y) > 2 ||
          *desktop != where.second)
        why += title + " at (" + std::to_string(frame->origin.x) + ", " + std::to_string(frame->origin.y) + ") on " +
               std::to_string(*desktop) + "; ";
    }
    return why.empty();
  }
  void stopTerminals() {
    for (const auto& w : windows.windowList(false))
      if (w.title && w.title->starts_with("lw-term-")) ::kill(w.ownerPid, SIGTERM);
  }
};

TEST_F(RestoredTerminals, AcrossDesktopsEachTerminalOpensOnItsDesktopAtItsFrame) {
  LW_REQUIRE_DESKTOPS(desktops, 2u);
  const std::string display = displayIdentity();
  ASSERT_FALSE(display.empty());
  BrowserProfile work = workspaceNamed("Desks");
  work.applications = {terminal("lw-term-a", {60, 80}), terminal("lw-term-b", {420, 120}),
                       terminal("lw-term-c", {200, 320})};
  work.spaceLayouts =
      std::vector<SpaceLayout>{{display, 1, SpaceType::user, {{"lw-term-a", "lw-term-a"}, {"lw-term-c", "lw-term-c"}}},
                               {display, 2, SpaceType::user, {{"lw-term-b", "lw-term-b"}}}};
  writeWorkspaces({work});

  auto first = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  ASSERT_TRUE(waitFor([&] { return read(output).find(kFinalCard) != std::string::npos; }, std::chrono::seconds(60)))
      << read(output);
  std::string why;
  EXPECT_TRUE(
      landed({{"lw-term-a", {{60, 80}, 0}}, {"lw-term-b", {{420, 120}, 1}}, {"lw-term-c", {{200, 320}, 0}}}, why))
      << why << "\n"
      << read(output);
  const std::string log = read(output);
  EXPECT_NE(log.find(std::string(kFinalCard) + "success severity=- unplaced=[]"), std::string::npos) << log;
  EXPECT_NE(log.find("invariant holds: preflight ran before every mutation"), std::string::npos) << log;
  EXPECT_NE(log.find("Space 2: 1 app(s) in target group"), std::string::npos) << log;
  // The restore ends on the primary Desktop.
  EXPECT_EQ(desktops.currentDesktop(), 0u);
  stopTerminals();
  EXPECT_TRUE(first->terminate());
}

TEST_F(RestoredTerminals, OnTheCurrentDesktopTerminalsArePlacedAndVerified) {
  BrowserProfile work = workspaceNamed("Here");
  work.applications = {terminal("lw-term-d", {100, 100}), terminal("lw-term-e", {500, 260})};
  writeWorkspaces({work});

  auto first = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  std::string why;
  EXPECT_TRUE(waitFor(
      [&] {
        return landed({{"lw-term-d", {{100, 100}, 0}}, {"lw-term-e", {{500, 260}, 0}}}, why);
      },
      std::chrono::seconds(60)))
      << why << "\n"
      << read(output);
  EXPECT_TRUE(waitFor([&] {
    return read(output).find(std::string(kFinalCard) + "success severity=- unplaced=[]") != std::string::npos;
  })) << read(output);
  stopTerminals();
  EXPECT_TRUE(first->terminate());
}

// The final card waits for the verdict of every item the launch started: the terminal is at its
// frame when the card turns final, and each failure is named with its reason on the card and in the log.
TEST_F(RestoredTerminals, TheFinalCardComesAfterThePlacementAndNamesEachFailureAndWhy) {
  const fs::path failing = home / ".local/share/applications/lw-failing.desktop";
  ASSERT_TRUE(
      files::writeAtomically(failing, "[Desktop Entry]\nType=Application\nName=Bar\nExec=/bin/sh -c \"exit 1\"\n"));
  ApplicationInfo bar;
  bar.name = "Bar";
  bar.path = failing.string();
  ApplicationInfo missing;
  missing.name = "Foo Editor";
  missing.path = (home / ".local/share/applications/foo-editor.desktop").string();
  fs::create_directories(home / "gone");
  fs::remove(home / "gone");
  FolderItem gone;
  gone.name = "gone";
  gone.path = (home / "gone").string();
  // A terminal given a command and nothing to place: done once its window shows.
  ApplicationInfo console;
  console.name = "XTerm";
  console.path = "/usr/share/applications/debian-xterm.desktop";
  AppOption command;
  command.name = "Command";
  command.type = AppOptionType::terminalCommand;
  command.value = "sleep 60";
  console.customOptions = {command};
  BrowserProfile work = workspaceNamed("Honest");
  work.applications = {missing, bar, terminal("lw-term-v", {140, 120})};
  if (fs::exists(console.path)) work.applications.push_back(console);
  work.folders = {gone};
  writeWorkspaces({work});

  std::set<pid_t> ownersBefore;
  for (const auto& w : windows.windowList(false)) ownersBefore.insert(w.ownerPid);
  auto first = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  ASSERT_TRUE(waitFor([&] { return read(output).find(kFinalCard) != std::string::npos; }, std::chrono::seconds(60)))
      << read(output);
  // Read on X as soon as the card is final: the terminal is already at its frame.
  std::string why;
  EXPECT_TRUE(landed({{"lw-term-v", {{140, 120}, 0}}}, why)) << why << "\n" << read(output);
  const std::string log = read(output);
  const auto card = log.find(kFinalCard);
  const auto placed = log.find("\u2705 [VERDICT] 'lw-term-v' placed");
  EXPECT_NE(placed, std::string::npos) << log;
  EXPECT_LT(placed, card) << "the card turned final before the terminal was placed\n" << log;
  EXPECT_NE(log.find(std::string(kFinalCard) + "partialError severity=- unplaced=[]"), std::string::npos) << log;
  for (const std::string sentence :
       {"Foo Editor is not installed", "the folder ~/gone does not exist", "Bar exited with status 1"}) {
    EXPECT_NE(log.find("\u274C [VERDICT] " + sentence), std::string::npos) << sentence << "\n" << log;
    const auto named = log.find(sentence, card);
    EXPECT_TRUE(named != std::string::npos && log.find('\n', card) > named)
        << "the final card does not name: " << sentence << "\n"
        << log;
  }
  if (fs::exists(console.path)) {
    EXPECT_NE(log.find("[VERDICT] 'XTerm' showed its window"), std::string::npos) << log;
  }
  // Every window the launch opened goes.
  for (const auto& w : windows.windowList(false))
    if (w.ownerPid != first->pid() && !ownersBefore.count(w.ownerPid)) ::kill(w.ownerPid, SIGTERM);
  EXPECT_TRUE(first->terminate());
}

// Windows the launches did not open stay where they are, whatever items are pinned to a monitor: an
// account that still holds the monitor preferences earlier versions gave it (a terminal and Firefox
// among them) loses them, so nothing moves the user's own terminal or browser.
TEST_F(RestoredTerminals, ForeignWindowsStayPutAcrossLaunchesWithPinnedItems) {
  const std::string seeded =
      R"([{"id":"0C1D2E3F-0000-4000-8000-000000000001","appName":"Firefox","appBundleIdentifier":"org.mozilla.firefox","preferredMonitor":"Any available","autoAdjust":true},)"
      R"({"id":"0C1D2E3F-0000-4000-8000-000000000002","appName":"Terminal","appBundleIdentifier":"com.apple.Terminal","preferredMonitor":"Monitor 1","autoAdjust":true},)"
      R"({"id":"0C1D2E3F-0000-4000-8000-000000000003","appName":"Slack","appBundleIdentifier":"com.slack.Slack","preferredMonitor":"Any available","autoAdjust":true}])";
  ASSERT_TRUE(files::writeAtomically(
      defaults,
      testing::returningUserDefaults(R"("appMonitorPreferences": {"$data": ")" + base64::encode(seeded) + R"("})")));
  // A window this computer takes for Firefox's, and a plain terminal.
  ASSERT_TRUE(files::writeAtomically(home / ".local/share/applications/firefox.desktop",
                                     "[Desktop Entry]\nType=Application\nName=Firefox\nExec=/usr/bin/xterm -class "
                                     "LwFox\nStartupWMClass=LwFox\n"));
  ChildProcess fox({"/usr/bin/xterm", "-class", "LwFox", "-T", "lw-foreign-fox", "-geometry", "40x10+620+330"});
  ChildProcess term({"/usr/bin/xterm", "-T", "lw-foreign-term", "-geometry", "40x10+330+210"});
  std::map<std::string, Rect> before;
  ASSERT_TRUE(waitFor([&] {
    for (const std::string title : {"lw-foreign-fox", "lw-foreign-term"})
      if (auto w = windowTitled(title))
        if (auto frame = windows.frame(*w)) before[title] = *frame;
    return before.size() == 2;
  }));

  std::vector<BrowserProfile> pinned;
  for (const std::string id : {"lw-term-p", "lw-term-q"}) {
    BrowserProfile work = workspaceNamed("Pinned " + id);
    work.applications = {terminal(id, {80, 90})};
    work.applications[0].preferredMonitor = "Monitor 1";
    pinned.push_back(work);
  }
  writeWorkspaces(pinned);
  auto first = start({"larchwise://activate?id=" + pinned[0].id.str() + "&source=test"}, output);
  for (std::size_t launch = 0; launch < pinned.size(); ++launch) {
    SCOPED_TRACE(pinned[launch].name);
    if (launch > 0) {
      auto next =
          start({"larchwise://activate?id=" + pinned[launch].id.str() + "&source=test"}, tmp.path() / "next.log");
      ASSERT_TRUE(next->waitForExit(std::chrono::seconds(20)));
    }
    ASSERT_TRUE(waitFor([&] { return occurrences(read(output), kFinalCard) == launch + 1; }, std::chrono::seconds(60)))
        << read(output);
    // Read once each launch has ended, its placements checked.
    for (const auto& [title, frame] : before) {
      auto w = windowTitled(title);
      ASSERT_TRUE(w) << title;
      EXPECT_EQ(windows.frame(*w), frame) << title << "\n" << read(output);
    }
  }
  const std::string log = read(output);
  EXPECT_NE(log.find("MonitorManager: Removed the monitor preferences given to every new account"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("MonitorManager: Found running app"), std::string::npos) << log;
  stopTerminals();
  EXPECT_TRUE(first->terminate());
}

// The user's own monitor preferences (not the list earlier versions seeded): the one of an
// application the workspace starts places the window that start opens; the one of an application
// the workspace does not hold (the Firefox-like window) moves nothing, pinned items or not.
TEST_F(RestoredTerminals, AMonitorPreferencePlacesOnlyTheWindowsTheLaunchOpens) {
  const std::string preferences =
      R"([{"id":"5A0E0C55-0000-4000-8000-0000000000A1","appName":"Firefox","appBundleIdentifier":"org.mozilla.firefox","preferredMonitor":"Monitor 1","autoAdjust":true},)"
      R"({"id":"5A0E0C55-0000-4000-8000-0000000000A2","appName":"lw-term-m","appBundleIdentifier":"lw-term-m","preferredMonitor":"Monitor 1","autoAdjust":true}])";
  ASSERT_TRUE(
      files::writeAtomically(defaults, testing::returningUserDefaults(R"("appMonitorPreferences": {"$data": ")" +
                                                                      base64::encode(preferences) + R"("})")));
  ASSERT_TRUE(files::writeAtomically(home / ".local/share/applications/firefox.desktop",
                                     "[Desktop Entry]\nType=Application\nName=Firefox\nExec=/usr/bin/xterm -class "
                                     "LwFox\nStartupWMClass=LwFox\n"));
  ChildProcess fox({"/usr/bin/xterm", "-class", "LwFox", "-T", "lw-foreign-fox", "-geometry", "40x10+620+330"});
  std::optional<Rect> before;
  ASSERT_TRUE(waitFor([&] {
    if (auto w = windowTitled("lw-foreign-fox")) before = windows.frame(*w);
    return before.has_value();
  }));

  BrowserProfile work = workspaceNamed("Preferred");
  work.applications = {terminal("lw-term-p", {80, 90}), terminal("lw-term-m", {0, 0})};
  work.applications[0].preferredMonitor = "Monitor 1";
  work.applications[1].savedWindowFrames.reset();  // no place of its own: the preference gives it one
  writeWorkspaces({work});
  auto app = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  ASSERT_TRUE(waitFor([&] { return read(output).find(kFinalCard) != std::string::npos; }, std::chrono::seconds(60)))
      << read(output);
  const std::string log = read(output);
  EXPECT_NE(log.find("the monitor preference for lw-term-m (Monitor 1) places the window this start opens"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("'lw-term-m' placed"), std::string::npos) << log;
  EXPECT_NE(log.find("terminal=success"), std::string::npos) << log;
  EXPECT_EQ(log.find("MonitorManager: Found running app"), std::string::npos) << log;
  auto w = windowTitled("lw-foreign-fox");
  ASSERT_TRUE(w);
  EXPECT_EQ(windows.frame(*w), before) << log;
  stopTerminals();
  EXPECT_TRUE(app->terminate());
}

// A workspace that wants the running "lw-term-r" on the second Desktop; the terminal once failed to
// move, so the launch asks before moving it.
struct AskingWorkspaces : RestoredTerminals {
  std::string display;
  std::unique_ptr<ChildProcess> running;
  platform::WindowNumber term = 0;

  void SetUp() override {
    RestoredTerminals::SetUp();
    if (HasFatalFailure()) return;
    LW_REQUIRE_DESKTOPS(desktops, 2u);
    display = displayIdentity();
    ASSERT_FALSE(display.empty());
    ASSERT_TRUE(files::writeAtomically(defaults,
                                       testing::returningUserDefaults(R"("SpaceMoveFailedBundleIDs": ["lw-term-r"])")));
    running = std::make_unique<ChildProcess>(std::vector<std::string>{"/usr/bin/xterm", "-class", "LwTermr", "-T",
                                                                      "lw-term-r", "-geometry", "40x10+300+300"});
    ASSERT_TRUE(waitFor([&] { return onScreen(windows, "lw-term-r"); }));
    term = *windowTitled("lw-term-r");
  }
  BrowserProfile askingWorkspace(const std::string& name) {
    BrowserProfile work = workspaceNamed(name);
    work.applications = {terminal("lw-term-r", {60, 80})};
    work.applications[0].preferredDesktop = 2;
    work.applications[0].desktopWasUserAssigned = true;
    work.spaceLayouts = std::vector<SpaceLayout>{{display, 2, SpaceType::user, {{"lw-term-r", "lw-term-r"}}}};
    // As a capture leaves it: the Desktop number bound to this display's live Desktop.
    RealSpacesService spaces(desktops, displays, windows);
    work.spaceMapsByDisplay = SpaceTargetResolver::bindSpaceMaps(
        *work.spaceLayouts, SpaceTargetResolver::parseLiveSpaces(*spaces.copyManagedDisplaySpaces()),
        SystemClock::shared().now());
    return work;
  }
  // Qt adds the application's name to the title.
  std::optional<platform::WindowNumber> titledFrom(const std::string& prefix) {
    for (const auto& w : windows.windowList(false))
      if (w.title && w.title->starts_with(prefix)) return w.windowNumber;
    return std::nullopt;
  }
  std::optional<platform::WindowNumber> question() { return titledFrom("Move 1 app to its Desktop?"); }
  // Waits until the question is up and has the keyboard.
  bool asked() {
    return waitFor([&] { return question() && windows.activeWindow() == question(); }, std::chrono::seconds(60));
  }
};

// The Desktop question takes the keyboard while it is up: Escape and Return answer it, and the
// launch card behind it hears neither.
TEST_F(AskingWorkspaces, EscapeAndReturnInTheDesktopQuestionAnswerTheQuestion) {
  XKeyboard keyboard;
  ASSERT_TRUE(keyboard.ok());
  const BrowserProfile escaped = askingWorkspace("Asked Escape"), returned = askingWorkspace("Asked Return");
  writeWorkspaces({escaped, returned});

  // The question's Cancel stops the launch; Move (the row ticked with Space first) lets it go on to
  // its final card.
  struct Case {
    const BrowserProfile& workspace;
    std::vector<std::uint32_t> keys;
    const char* outcome;
    std::string ended;
  };
  const Case cases[] = {{escaped, {0xff1b}, "outcome=cancel", "terminal=cancelled"},
                        {returned, {0x20, 0xff0d}, "outcome=moveSelected", "terminal=success"}};
  std::unique_ptr<ChildProcess> app;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.workspace.name);
    ASSERT_EQ(desktops.desktopOfWindow(term), 0u);
    const std::string url = "larchwise://activate?id=" + c.workspace.id.str() + "&source=test";
    if (!app) {
      app = start({url}, output);
    } else {
      auto next = start({url}, tmp.path() / "next.log");
      ASSERT_TRUE(next->waitForExit(std::chrono::seconds(20)));
    }
    ASSERT_TRUE(asked()) << (question() ? "the question does not have the keyboard\n" : "no question\n")
                         << read(output);
    for (std::uint32_t key : c.keys) keyboard.chord({key});
    EXPECT_TRUE(waitFor([&] {
      return read(output).find(std::string("dialog returned: ") + c.outcome) != std::string::npos;
    })) << read(output);
    EXPECT_TRUE(waitFor([&] { return !question(); })) << "the question stays up";
    ASSERT_TRUE(waitFor([&] { return read(output).find(c.ended) != std::string::npos; }, std::chrono::seconds(60)))
        << read(output);
  }
  const std::string log = read(output);
  EXPECT_EQ(log.find("asks whether to cancel opening"), std::string::npos) << "the card heard a key\n" << log;
  EXPECT_EQ(occurrences(log, kFinalCard), 2u) << log;
  EXPECT_EQ(desktops.desktopOfWindow(term), 1u) << "Return moved the terminal";
  stopTerminals();
  EXPECT_TRUE(app->terminate());
}

// The card's own cancel while the Desktop question is up: clicked, the card takes the keyboard and
// asks; Return confirms. The launch ends cancelled in the log and on the card, its question goes, and
// the workspace's other terminal is never started.
TEST_F(AskingWorkspaces, ACancelConfirmedOnTheCardEndsTheLaunchCancelledAndTakesItsQuestionBack) {
  XKeyboard keyboard;
  XPointer pointer;
  ASSERT_TRUE(keyboard.ok());
  ASSERT_TRUE(pointer.ok());
  BrowserProfile work = askingWorkspace("Cancelled");
  work.applications.push_back(terminal("lw-term-s", {400, 80}));
  writeWorkspaces({work});
  auto app = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  ASSERT_TRUE(asked()) << read(output);

  std::optional<Rect> card;
  ASSERT_TRUE(waitFor([&] {
    auto w = titledFrom("Launch card");
    card = w ? windows.frame(*w) : std::nullopt;
    return card && card->width() > 0;
  })) << "no card\n"
      << read(output);
  // The user drags the question off the card, then clicks the card, which gives it the keyboard (a
  // click on its Cancel asks at once).
  auto questionFrame = windows.frame(*question());
  ASSERT_TRUE(questionFrame);
  const Rect aside(0, card->maxY() + 40, questionFrame->width(), questionFrame->height());
  windows.setFrame(*question(), aside);
  ASSERT_TRUE(waitFor([&] {
    questionFrame = question() ? windows.frame(*question()) : std::nullopt;
    return questionFrame && !questionFrame->intersects(*card);
  })) << "the question stays on the card";
  pointer.moveTo(static_cast<int>(card->midX()), static_cast<int>(card->midY()));
  pointer.press();
  pointer.release();
  ASSERT_TRUE(waitFor([&] { return windows.activeWindow() == titledFrom("Launch card"); })) << read(output);
  const std::string asks = "asks whether to cancel opening \"Cancelled\"";
  if (read(output).find(asks) == std::string::npos) keyboard.chord({0xff1b});  // Escape
  ASSERT_TRUE(waitFor([&] { return read(output).find(asks) != std::string::npos; })) << read(output);
  keyboard.chord({0xff0d});  // Return

  ASSERT_TRUE(waitFor([&] { return read(output).find(kFinalCard) != std::string::npos; }, std::chrono::seconds(30)))
      << read(output);
  EXPECT_TRUE(waitFor([&] { return !question(); })) << "the question stays up\n" << read(output);
  EXPECT_TRUE(waitFor([&] { return read(output).find("dialog returned: outcome=cancel") != std::string::npos; }))
      << read(output);
  const std::string log = read(output);
  EXPECT_NE(log.find("terminal=cancelled"), std::string::npos) << log;
  EXPECT_EQ(occurrences(log, kFinalCard), 1u) << log;
  EXPECT_EQ(log.find("Launched lw-term-s"), std::string::npos) << log;
  EXPECT_FALSE(windowTitled("lw-term-s")) << "a terminal of the cancelled launch started";
  EXPECT_EQ(desktops.desktopOfWindow(term), 0u) << "the cancelled launch moved the terminal";
  stopTerminals();
  EXPECT_TRUE(app->terminate());
}

TEST_F(RestoredTerminals, ARestoreInFlightSkipsItsRepeatAndTurnsAwayAnotherWorkspace) {
  LW_REQUIRE_DESKTOPS(desktops, 2u);
  const std::string display = displayIdentity();
  ASSERT_FALSE(display.empty());
  // An application that never shows a window holds the restore in its window wait.
  const fs::path silent = home / ".local/share/applications/lw-silent.desktop";
  ASSERT_TRUE(files::writeAtomically(silent, "[Desktop Entry]\nType=Application\nName=lw-silent\nExec=/bin/true\n"));
  ApplicationInfo quiet;
  quiet.name = "lw-silent";
  quiet.path = silent.string();
  BrowserProfile busy = workspaceNamed("Busy");
  busy.applications = {terminal("lw-term-g", {60, 60}), quiet};
  busy.spaceLayouts = std::vector<SpaceLayout>{{display, 2, SpaceType::user, {{"lw-silent", ""}}},
                                               {display, 1, SpaceType::user, {{"lw-term-g", "lw-term-g"}}}};
  BrowserProfile other = workspaceNamed("Other");
  other.applications = {terminal("lw-term-h", {300, 60})};
  writeWorkspaces({busy, other});

  auto first = start({"larchwise://activate?id=" + busy.id.str() + "&source=test"}, output);
  ASSERT_TRUE(waitFor([&] { return read(output).find("Starting profile launch: Busy") != std::string::npos; },
                      std::chrono::seconds(30)))
      << read(output);
  auto again = start({"larchwise://activate?id=" + busy.id.str() + "&source=test"}, tmp.path() / "again.log");
  ASSERT_TRUE(again->waitForExit(std::chrono::seconds(20)));
  auto another = start({"larchwise://activate?id=" + other.id.str() + "&source=test"}, tmp.path() / "other.log");
  ASSERT_TRUE(another->waitForExit(std::chrono::seconds(20)));
  EXPECT_TRUE(waitFor([&] {
    const std::string log = read(output);
    return log.find("'Busy' already active — skipping redundant relaunch") != std::string::npos &&
           log.find("'Other' ignored — a restore is already in flight") != std::string::npos;
  })) << read(output);
  ASSERT_TRUE(waitFor([&] { return read(output).find(kFinalCard) != std::string::npos; }, std::chrono::seconds(60)))
      << read(output);
  EXPECT_EQ(read(output).find("Starting profile launch: Other"), std::string::npos);
  EXPECT_FALSE(windowTitled("lw-term-h"));
  stopTerminals();
  EXPECT_TRUE(first->terminate());
}

// The file manager still lists a window the user just closed: the launch reopens its folder. A
// folder whose window is on screen is not opened a second time.
TEST_F(LarchwiseExecutable, AFolderWhoseWindowWasJustClosedIsOpenedAgain) {
  ensureApplication();
  FileManagerBus bus;  // the application's session bus too: it inherits the address
  ASSERT_TRUE(bus.ready());
  TestFileManagerService service;
  ASSERT_TRUE(bus.offer(service));
  const fs::path projects = home / "Projects";
  fs::create_directories(projects);
  service.windows = {{"1", {QString::fromStdString(fileURI(projects))}}};
  // The file manager's window, of the process that owns the service: this one.
  QWidget window;
  window.setWindowTitle("Projects");
  window.resize(320, 200);
  window.show();
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  ASSERT_TRUE(connection->ok());
  platform::x11::X11WindowSystem windows(connection);
  const auto listed = [&] {
    for (const auto& w : windows.windowList(false))
      if (w.title == "Projects") return true;
    return false;
  };
  ASSERT_TRUE(waitWithEvents(listed));

  FolderItem folder;
  folder.name = "Projects";
  folder.path = projects.string();
  BrowserProfile open = workspaceNamed("Folder open");
  open.folders = {folder};
  BrowserProfile closed = workspaceNamed("Folder closed");
  closed.folders = {folder};
  writeWorkspaces({open, closed});

  auto app = start({"larchwise://activate?id=" + open.id.str() + "&source=test"}, output);
  ASSERT_TRUE(waitWithEvents([&] { return occurrences(read(output), kFinalCard) == 1; }, std::chrono::seconds(60)))
      << read(output);
  EXPECT_EQ(service.showFoldersCalls.load(), 0) << read(output);
  EXPECT_NE(read(output).find("'~/Projects' was open in the file manager already"), std::string::npos) << read(output);

  window.hide();  // closed; the file manager still lists it
  ASSERT_TRUE(waitWithEvents([&] { return !listed(); }));
  auto second = start({"larchwise://activate?id=" + closed.id.str() + "&source=test"}, tmp.path() / "second.log");
  ASSERT_TRUE(waitWithEvents([&] { return occurrences(read(output), kFinalCard) == 2; }, std::chrono::seconds(60)))
      << read(output);
  EXPECT_TRUE(waitWithEvents([&] { return service.showFoldersCalls.load() == 1; })) << read(output);
  EXPECT_NE(read(output).find("no window on screen shows " + projects.string()), std::string::npos) << read(output);
  // Each launch gives the folder its verdict.
  EXPECT_NE(read(output).find("'~/Projects' opened in the file manager"), std::string::npos) << read(output);
  EXPECT_TRUE(app->terminate());
}

// A program that does its work without a window (a mount script) and ends with status 0 is done:
// the launch's card says success without waiting out the window wait.
TEST_F(LarchwiseExecutable, AProgramWithNoWindowThatEndsWellIsDone) {
  const fs::path entry = home / ".local/share/applications/lw-mount.desktop";
  ASSERT_TRUE(files::writeAtomically(entry,
                                     "[Desktop Entry]\nType=Application\nName=lw-mount\nExec=/bin/sh -c "
                                     "\"exit 0\"\n"));
  ApplicationInfo mount;
  mount.name = "lw-mount";
  mount.path = entry.string();
  BrowserProfile work = workspaceNamed("Mount");
  work.applications = {mount};
  writeWorkspaces({work});
  auto app = start({"larchwise://activate?id=" + work.id.str() + "&source=test"}, output);
  ASSERT_TRUE(waitFor([&] { return read(output).find(kFinalCard) != std::string::npos; }, std::chrono::seconds(30)))
      << read(output);
  const std::string log = read(output);
  EXPECT_NE(log.find("'lw-mount' finished with status 0 and has no window to place: done"), std::string::npos) << log;
  EXPECT_NE(log.find("terminal=success"), std::string::npos) << log;
  EXPECT_EQ(log.find("showed no window within"), std::string::npos) << log;
  EXPECT_TRUE(app->terminate());
}

TEST_F(LarchwiseExecutable, AQuickLinkByURLReachesTheHandlerOfItsScheme) {
  const fs::path received = tmp.path() / "received";
  const fs::path handler = tmp.path() / "handler.sh";
  ASSERT_TRUE(files::writeAtomically(handler, "#!/bin/sh\nprintf '%s' \"$1\" > '" + received.string() +
                                                  ".tmp' && mv '" + received.string() + ".tmp' '" + received.string() +
                                                  "'\n"));
  fs::permissions(handler, fs::perms::owner_all);
  ASSERT_TRUE(files::writeAtomically(home / ".local/share/applications/larchwise-test-handler.desktop",
                                     "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + handler.string() +
                                         " %u\nMimeType=x-scheme-handler/x-larchwise-test;\n"));
  ASSERT_TRUE(files::writeAtomically(
      home / ".config/mimeapps.list",
      "[Default Applications]\nx-scheme-handler/x-larchwise-test=larchwise-test-handler.desktop\n"));
  BrowserProfile work = workspaceNamed("Links");
  QuickLink link;
  link.id = Uuid::random();
  link.name = "Ping";
  link.url = "x-larchwise-test://ping?n=1&m=two";
  work.quickLinks = {link};
  writeWorkspaces({work});

  auto first = start({"larchwise://quick-link?profileId=" + work.id.str() + "&linkId=" + link.id.str()}, output);
  EXPECT_TRUE(waitFor([&] { return fs::exists(received); }, std::chrono::seconds(30))) << read(output);
  EXPECT_EQ(read(received), link.url);
  EXPECT_TRUE(waitFor([&] {
    return read(output).find("\u2705 larchwise://quick-link \u2014 opened Ping") != std::string::npos;
  })) << read(output);
  EXPECT_TRUE(first->terminate());
}

}  // namespace
}  // namespace lw::testing
