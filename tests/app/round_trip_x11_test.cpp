// Capture, close, launch: the round trip a user makes, through the real executable on the private
// display. A desktop of xterms (some running a command) and another application's window, at
// distinct frames on Desktops 1 and 2, is captured with the application's own capture (the main
// window's command, a name typed, Return), every window is closed, and the captured workspace is
// launched by its link. Every window must come back at its frame (the size within the window's size
// increments) on its Desktop, each terminal running the command it ran, and the card's final state
// must say so.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cmath>

#include "base/clock.h"
#include "base/files.h"
#include "base/json.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "store/profile_files.h"
#include "support/larchwise_app.h"
#include "support/process.h"
#include "support/x11_desktops.h"
#include "support/x_keyboard.h"

namespace lw::testing {
namespace {

namespace fs = std::filesystem;
using platform::WindowNumber;

std::string frameText(const Rect& r) {
  auto n = [](double v) { return std::to_string(static_cast<long>(std::lround(v))); };
  return "(" + n(r.origin.x) + ", " + n(r.origin.y) + ") " + n(r.size.width) + "x" + n(r.size.height);
}

// The other application: a GTK window (through gjs), its class "Lw-note".
constexpr const char* kNoteScript = R"(imports.gi.versions.Gtk = '3.0';
imports.gi.GLib.set_prgname('lw-note');
const Gtk = imports.gi.Gtk;
Gtk.init(null);
const note = new Gtk.Window({title: 'Note'});
note.set_default_size(320, 200);
note.connect('destroy', () => Gtk.main_quit());
note.show_all();
Gtk.main();
)";

// One window of the user's desktop: an xterm (with a command, or a plain shell) or the note, in a
// cell of a 4 × 2 grid, on a Desktop (0-based).
struct OpenWindow {
  enum Kind { terminal, terminalWithCommand, note } kind;
  int cell;
  std::uint32_t desktop = 0;
};

struct Row {
  const char* name;
  std::vector<OpenWindow> windows;
};

std::ostream& operator<<(std::ostream& out, const Row& row) { return out << row.name; }

constexpr auto kShell = OpenWindow::terminal;
constexpr auto kCommand = OpenWindow::terminalWithCommand;
constexpr auto kNote = OpenWindow::note;

const Row kRows[] = {
    {"OneTerminal", {{kCommand, 0}}},
    // Two "XTerm" entries, each with its command and its frame.
    {"TwoTerminalsWithCommands", {{kCommand, 0}, {kCommand, 6}}},
    {"ThreeTerminals", {{kCommand, 0}, {kShell, 1}, {kCommand, 5}}},
    {"EightTerminals",
     {{kCommand, 0}, {kShell, 1}, {kCommand, 2}, {kShell, 3}, {kCommand, 4}, {kShell, 5}, {kCommand, 6}, {kShell, 7}}},
    {"MixedApplications", {{kCommand, 0}, {kShell, 2}, {kNote, 5}}},
    {"TwoDesktops", {{kCommand, 0}, {kShell, 2}, {kCommand, 1, 1}, {kShell, 6, 1}, {kNote, 4, 1}}},
};

// What the test left on the desktop before the capture: the window's class, frame and Desktop, and
// for a terminal the mark its command prints (none for a plain shell).
struct Expected {
  std::string windowClass;
  Rect frame;
  std::uint32_t desktop;
  std::string mark;
};

constexpr const char* kMark = "lw-round-trip-";

struct RoundTrip : ::testing::TestWithParam<Row> {
  files::TemporaryDirectory tmp;
  fs::path home = tmp.path() / "home";
  fs::path runtime = tmp.path() / "runtime";
  fs::path output = tmp.path() / "larchwise.log";
  fs::path noteScript = tmp.path() / "note.js";
  std::shared_ptr<platform::x11::XcbConnection> connection = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows{connection};
  platform::x11::EwmhDesktopSystem desktops{connection, SystemClock::shared()};
  std::vector<std::unique_ptr<ChildProcess>> opened;
  std::set<pid_t> ownersBefore;
  std::unique_ptr<ChildProcess> app;

  void SetUp() override {
    ASSERT_TRUE(connection->ok());
    fs::create_directories(home);
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ASSERT_TRUE(files::writeAtomically(home / ".config/larchwise/defaults.json", returningUserDefaults()));
    // The other application: a GTK note window, known by its own desktop entry.
    ASSERT_TRUE(files::writeAtomically(noteScript, kNoteScript));
    ASSERT_TRUE(files::writeAtomically(home / ".local/share/applications/lw-note.desktop",
                                       "[Desktop Entry]\nType=Application\nName=Note\nExec=gjs " + noteScript.string() +
                                           "\nStartupWMClass=Lw-note\n"));
    for (const auto& w : windows.windowList(false)) ownersBefore.insert(w.ownerPid);
  }

  void TearDown() override {
    // Every window the test or the launch opened goes, then the application.
    opened.clear();
    for (const auto& w : windows.windowList(false))
      if (!ownersBefore.count(w.ownerPid) && (!app || w.ownerPid != app->pid())) ::kill(w.ownerPid, SIGTERM);
    if (app) app->terminate();
    desktops.requestCurrentDesktop(0);
  }

  // The application with a scratch home, its output in `log`.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments, const fs::path& log) {
    return startLarchwise(LARCHWISE_APP_PATH, home, runtime, arguments, log);
  }

  std::optional<WindowNumber> windowOf(pid_t pid) {
    auto owned = windows.windowsOfProcess(pid);
    return owned.empty() ? std::nullopt : std::optional(owned.front());
  }

  // Opens the window, puts it in its cell and on its Desktop, and answers where it is.
  void open(const OpenWindow& spec, std::size_t index, std::vector<Expected>& expected) {
    const double x = 40 + 460 * (spec.cell % 4), y = 60 + 440 * (spec.cell / 4);
    std::vector<std::string> argv;
    const std::string mark = spec.kind == OpenWindow::terminalWithCommand ? kMark + std::to_string(index) : "";
    if (spec.kind == OpenWindow::note) {
      argv = {"gjs", noteScript.string()};
    } else {
      argv = {"xterm", "-geometry", "40x10"};
      if (spec.kind == OpenWindow::terminalWithCommand)
        argv.insert(argv.end(), {"-e", "sh", "-c", "echo " + mark + "; exec sleep 1000"});
    }
    opened.push_back(std::make_unique<ChildProcess>(argv));
    const pid_t pid = opened.back()->pid();
    std::optional<WindowNumber> window;
    ASSERT_TRUE(waitFor([&] { return (window = windowOf(pid)).has_value(); })) << argv[0] << " showed no window";
    std::optional<Rect> frame;
    ASSERT_TRUE(waitFor([&] { return (frame = windows.frame(*window)) && frame->size.width > 0; }));
    ASSERT_TRUE(windows.setFrame(*window, {x, y, frame->size.width, frame->size.height}));
    if (spec.desktop != 0) {
      ASSERT_TRUE(desktops.moveWindowToDesktop(*window, spec.desktop));
      ASSERT_TRUE(waitFor([&] { return desktops.desktopOfWindow(*window) == spec.desktop; }));
    }
    std::string windowClass;
    for (const auto& e : windows.describeWindows({*window})) windowClass = e.ownerName.value_or("");
    expected.push_back({windowClass, *windows.frame(*window), spec.desktop, mark});
  }

  std::optional<WindowNumber> mainWindow() {
    for (const auto& w : windows.windowList(true))
      if (app && w.ownerPid == app->pid() && w.title == "Larchwise") return w.windowNumber;
    return std::nullopt;
  }

  // A window of the application other than `known`.
  std::optional<WindowNumber> otherWindow(WindowNumber known) {
    for (const auto& w : windows.windowList(true))
      if (app && w.ownerPid == app->pid() && w.windowNumber != known) return w.windowNumber;
    return std::nullopt;
  }

  // The id of the stored workspace of this name.
  std::optional<std::string> storedWorkspace(const std::string& name) {
    files::XdgDirs dirs;
    dirs.home = home;
    dirs.dataHome = home / ".local/share";
    const std::string text = readText(ProfileStorePaths::fromXdg(dirs).appDataDirectory() / "syncable_profiles.json");
    if (text.empty()) return std::nullopt;
    try {
      for (const auto& p : json::parse(text))
        if (p.value("name", std::string()) == name) return p.value("id", std::string());
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }

  // Every expected window matched to a distinct window of its class at its frame (the size within
  // the window's size increments) on its Desktop; the faults, one a line.
  std::string unmatched(const std::vector<Expected>& expected) {
    std::vector<platform::WindowListEntry> present;
    for (const auto& w : windows.windowList(false))
      if (!ownersBefore.count(w.ownerPid) && w.ownerPid != app->pid()) present.push_back(w);
    std::set<WindowNumber> taken;
    std::string faults;
    for (const auto& e : expected) {
      bool found = false;
      for (const auto& w : present) {
        if (taken.count(w.windowNumber) || w.ownerName != e.windowClass) continue;
        const auto frame = windows.frame(w.windowNumber);
        if (!frame || desktops.desktopOfWindow(w.windowNumber) != e.desktop) continue;
        const auto hints = windows.sizeHints(w.windowNumber);
        const double stepW = hints ? std::max(1.0, hints->increment.width) : 1;
        const double stepH = hints ? std::max(1.0, hints->increment.height) : 1;
        if (std::abs(frame->origin.x - e.frame.origin.x) <= 2 && std::abs(frame->origin.y - e.frame.origin.y) <= 2 &&
            std::abs(frame->size.width - e.frame.size.width) < stepW + 2 &&
            std::abs(frame->size.height - e.frame.size.height) < stepH + 2) {
          taken.insert(w.windowNumber);
          found = true;
          // A terminal runs its own command again, and a plain one none.
          const std::string started = readText("/proc/" + std::to_string(w.ownerPid) + "/cmdline");
          const bool runsMark = !e.mark.empty() && started.find(e.mark) != std::string::npos;
          if (e.mark.empty() ? started.find(kMark) != std::string::npos : !runsMark)
            faults += e.windowClass + " " + frameText(e.frame) + " is back but runs " +
                      (e.mark.empty() ? "a command" : "without its command") + "\n";
          break;
        }
      }
      if (!found)
        faults +=
            e.windowClass + " " + frameText(e.frame) + " on Desktop " + std::to_string(e.desktop + 1) + ": not back\n";
    }
    if (!faults.empty()) {
      faults += "windows now:\n";
      for (const auto& w : present) {
        const auto desktop = desktops.desktopOfWindow(w.windowNumber);
        faults += "  " + w.ownerName.value_or("?") + " " + frameText(windows.frame(w.windowNumber).value_or(Rect{})) +
                  " on Desktop " + (desktop ? std::to_string(*desktop + 1) : std::string("?")) + "\n";
      }
    }
    return faults;
  }
};

// Each captured window is an entry of its own ("XTerm" several times over): every one must get a
// window of its own, never another entry's, and the card may say "success" only when all landed.
TEST_P(RoundTrip, EveryWindowComesBackAtItsFrameOnItsDesktop) {
  const Row& row = GetParam();
  for (const auto& w : row.windows)
    if (w.desktop > 0) {
      LW_REQUIRE_DESKTOPS(desktops, w.desktop + 1);
    }
  std::vector<Expected> expected;
  for (std::size_t i = 0; i < row.windows.size(); ++i) {
    open(row.windows[i], i, expected);
    if (HasFatalFailure()) return;
  }

  app = start({}, output);
  std::optional<WindowNumber> main;
  ASSERT_TRUE(waitFor([&] { return (main = mainWindow()).has_value(); }, std::chrono::seconds(20))) << readText(output);
  ASSERT_TRUE(waitFor([&] {
    return readText(output).find("\U0001F525 Global hotkeys registered successfully!") != std::string::npos;
  })) << readText(output);

  // The main window's Capture command (Ctrl+Shift+C) opens the capture window; a name typed into
  // it, Return.
  ASSERT_TRUE(waitFor([&] { return windows.activate(*main); })) << readText(output);
  XKeyboard keyboard;
  ASSERT_TRUE(keyboard.ok());
  keyboard.chord({0xffe3, 0xffe1, 'c'});
  std::optional<WindowNumber> panel;
  ASSERT_TRUE(waitFor([&] { return (panel = otherWindow(*main)).has_value(); })) << readText(output);
  ASSERT_TRUE(waitFor([&] { return windows.activate(*panel); })) << readText(output);
  // The window puts the keyboard in its name field a moment after it shows, and keys typed before
  // then are lost: the name is typed again (over what arrived) until the capture begins.
  const std::string begun = "\U0001F4F8 Capturing current setup as '";
  std::string log;
  for (int attempt = 0; attempt < 10 && log.find(begun) == std::string::npos; ++attempt) {
    keyboard.chord({0xffe3, 'a'});
    for (const char c : std::string("roundtrip")) keyboard.chord({static_cast<std::uint32_t>(c)});
    keyboard.chord({0xff0d});
    waitFor([&] { return (log = readText(output)).find(begun) != std::string::npos; }, std::chrono::seconds(1));
  }
  ASSERT_NE(log.find(begun), std::string::npos) << log;
  const auto nameAt = log.find(begun) + begun.size();
  const std::string name = log.substr(nameAt, log.find('\'', nameAt) - nameAt);
  std::optional<std::string> id;
  ASSERT_TRUE(waitFor([&] { return (id = storedWorkspace(name)).has_value(); }, std::chrono::seconds(40)))
      << readText(output);

  // Every window closed.
  opened.clear();
  ASSERT_TRUE(waitFor([&] {
    for (const auto& w : windows.windowList(false))
      if (!ownersBefore.count(w.ownerPid) && w.ownerPid != app->pid()) return false;
    return true;
  }));

  auto link = start({"larchwise://activate?id=" + *id + "&source=test"}, tmp.path() / "link.log");
  ASSERT_TRUE(link->waitForExit(std::chrono::seconds(20)));
  ASSERT_TRUE(
      waitFor([&] { return readText(output).find(kFinalCardLine) != std::string::npos; }, std::chrono::seconds(60)))
      << readText(output);
  const std::string faults = unmatched(expected);
  log = readText(output);
  EXPECT_TRUE(faults.empty()) << faults << "\n" << log;
  const auto cardAt = log.find(kFinalCardLine);
  const std::string card = log.substr(cardAt, log.find('\n', cardAt) - cardAt);
  EXPECT_EQ(card, std::string(kFinalCardLine) + "success severity=- unplaced=[] failed=[]") << log;
  EXPECT_EQ(desktops.currentDesktop(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Desktops, RoundTrip, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lw::testing
