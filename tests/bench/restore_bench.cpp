// A restore as users run it, against the floor of the same terminals started directly. The real
// `larchwise` executable runs on the display with a home of its own; each restore is a
// `larchwise://activate` link handed to it by a second start of the executable. The workspaces are
// the ones users have: saved frames alone, or what the application's own capture stores (run here
// over the real layers on terminals opened where the workspace wants them, and saved through the
// real store). Each row runs 5 pairs, app and floor alternating which goes first, and prints the
// median ratio with its spread, the card's final time against the last window, and the longest
// main-thread stall the application reported. An outside judge reads X itself (the client list,
// every window's frame with its decorations and its Desktop) and counts a window only at its
// position and size and on its Desktop. Started by scripts/bench, which brings up a private Xvfb
// with a window manager.
//
// Environment: LARCHWISE_BENCH_ROWS picks rows by key (frames, capture, desktops, foreign; comma
// separated, all by default), LARCHWISE_BENCH_PAIRS the pairs per row (5), LARCHWISE_BENCH_APP
// another build of the executable (the one built beside this benchmark by default), so that two
// builds can be measured back to back under the same load. The application's output of each row is
// kept as build/bench/larchwise-restore-bench-<key>.log, each line with the seconds since the row began.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/capture_services.h"
#include "base/build_info.h"
#include "base/clock.h"
#include "base/files.h"
#include "base/serial_queue.h"
#include "base/settings.h"
#include "capture/current_setup_capture.h"
#include "capture/firefox_capture_bridge.h"
#include "platform/apps/application_index.h"
#include "platform/apps/linux/linux_running_applications.h"
#include "platform/apps/url_opener.h"
#include "platform/desktops/x11/ewmh_desktop_system.h"
#include "platform/displays/x11/randr_display_source.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "spaces/monitor_manager.h"
#include "store/profile_files.h"
#include "store/profile_manager.h"
#include "support/firefox.h"
#include "support/own_processes.h"
#include "support/process.h"
#include "support/store_service_fakes.h"

extern char** environ;

namespace lw {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kWindows = 20;
// How long one run may take before the rest of its windows count as never placed.
constexpr auto kRunLimit = std::chrono::seconds(60);
// Position and size within this many pixels of the asked frame count as placed.
constexpr double kTolerance = 2;

double msBetween(Steady::time_point from, Steady::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  if (!(in >> one >> five >> fifteen)) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

// ---- The judge: what any X client sees, read without the application's own X11 layer ----

class XJudge {
 public:
  struct Seen {
    xcb_window_t window = 0;
    std::string title;
    Rect frame;  // with the window manager's decorations, top-left origin
    std::optional<std::uint32_t> desktop;
    pid_t pid = 0;
  };

  XJudge() : c_(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(c_)) throw std::runtime_error("no X display");
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    clientList_ = atom("_NET_CLIENT_LIST");
    wmName_ = atom("_NET_WM_NAME");
    utf8_ = atom("UTF8_STRING");
    extents_ = atom("_NET_FRAME_EXTENTS");
    wmDesktop_ = atom("_NET_WM_DESKTOP");
    wmPid_ = atom("_NET_WM_PID");
    currentDesktop_ = atom("_NET_CURRENT_DESKTOP");
    numberOfDesktops_ = atom("_NET_NUMBER_OF_DESKTOPS");
  }
  ~XJudge() { xcb_disconnect(c_); }
  XJudge(const XJudge&) = delete;
  XJudge& operator=(const XJudge&) = delete;

  // Every managed window: the client list, then all the requests for all windows sent before the
  // first reply is read. Nothing is kept between looks: the server hands a closed window's id to
  // the next client.
  std::vector<Seen> look() {
    std::vector<xcb_window_t> windows;
    if (auto* r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, clientList_, XCB_ATOM_WINDOW, 0, 4096),
                                         nullptr)) {
      auto* ids = static_cast<xcb_window_t*>(xcb_get_property_value(r));
      windows.assign(ids, ids + xcb_get_property_value_length(r) / 4);
      free(r);
    }
    struct Cookies {
      xcb_get_property_cookie_t name, legacyName, pid, extents, desktop;
      xcb_get_geometry_cookie_t geometry;
      xcb_translate_coordinates_cookie_t origin;
    };
    std::vector<Cookies> cookies;
    for (auto w : windows)
      cookies.push_back({xcb_get_property(c_, 0, w, wmName_, utf8_, 0, 256),
                         xcb_get_property(c_, 0, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
                         xcb_get_property(c_, 0, w, wmPid_, XCB_ATOM_CARDINAL, 0, 1),
                         xcb_get_property(c_, 0, w, extents_, XCB_ATOM_CARDINAL, 0, 4),
                         xcb_get_property(c_, 0, w, wmDesktop_, XCB_ATOM_CARDINAL, 0, 1), xcb_get_geometry(c_, w),
                         xcb_translate_coordinates(c_, w, root_, 0, 0)});
    std::vector<Seen> out;
    for (std::size_t i = 0; i < windows.size(); ++i) {
      const auto& k = cookies[i];
      Seen seen;
      seen.window = windows[i];
      seen.title = text(xcb_get_property_reply(c_, k.name, nullptr));
      const std::string legacy = text(xcb_get_property_reply(c_, k.legacyName, nullptr));
      if (seen.title.empty()) seen.title = legacy;
      if (auto pid = cardinals(xcb_get_property_reply(c_, k.pid, nullptr), 1)) seen.pid = static_cast<pid_t>((*pid)[0]);
      const auto extents = cardinals(xcb_get_property_reply(c_, k.extents, nullptr), 4);
      const auto desktop = cardinals(xcb_get_property_reply(c_, k.desktop, nullptr), 1);
      auto* geometry = xcb_get_geometry_reply(c_, k.geometry, nullptr);
      auto* origin = xcb_translate_coordinates_reply(c_, k.origin, nullptr);
      if (geometry && origin) {
        const auto e = extents.value_or(std::vector<std::uint32_t>{0, 0, 0, 0});
        seen.frame = {origin->dst_x - static_cast<double>(e[0]), origin->dst_y - static_cast<double>(e[2]),
                      static_cast<double>(geometry->width + e[0] + e[1]),
                      static_cast<double>(geometry->height + e[2] + e[3])};
        if (desktop) seen.desktop = (*desktop)[0];
        out.push_back(seen);
      }
      free(geometry);
      free(origin);
    }
    return out;
  }

  std::optional<std::uint32_t> currentDesktop() { return rootCardinal(currentDesktop_); }
  std::optional<std::uint32_t> desktopCount() { return rootCardinal(numberOfDesktops_); }

  // The pager's request: the window manager moves the window to `desktop`.
  void sendToDesktop(xcb_window_t window, std::uint32_t desktop) { clientMessage(window, wmDesktop_, desktop); }
  void switchToDesktop(std::uint32_t desktop) { clientMessage(root_, currentDesktop_, desktop); }

 private:
  xcb_atom_t atom(const char* name) {
    auto* r = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::string(name).size()), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    free(r);
    return a;
  }
  static std::string text(xcb_get_property_reply_t* r) {
    if (!r) return {};
    std::string out(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<std::size_t>(xcb_get_property_value_length(r)));
    free(r);
    return out;
  }
  static std::optional<std::vector<std::uint32_t>> cardinals(xcb_get_property_reply_t* r, std::size_t count) {
    std::optional<std::vector<std::uint32_t>> out;
    if (r && r->format == 32 && static_cast<std::size_t>(xcb_get_property_value_length(r)) >= count * 4) {
      auto* values = static_cast<std::uint32_t*>(xcb_get_property_value(r));
      out = std::vector<std::uint32_t>(values, values + count);
    }
    free(r);
    return out;
  }
  std::optional<std::uint32_t> rootCardinal(xcb_atom_t property) {
    auto values = cardinals(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, property, XCB_ATOM_CARDINAL, 0, 1), nullptr), 1);
    return values ? std::optional((*values)[0]) : std::nullopt;
  }
  void clientMessage(xcb_window_t window, xcb_atom_t type, std::uint32_t value) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = value;
    event.data.data32[1] = 2;  // a pager's request
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c_);
  }

  xcb_connection_t* c_;
  xcb_window_t root_ = 0;
  xcb_atom_t clientList_, wmName_, utf8_, extents_, wmDesktop_, wmPid_, currentDesktop_, numberOfDesktops_;
};

// Where window i of a run must end: its frame and its Desktop (0-based).
struct Expected {
  Rect frame;
  std::uint32_t desktop = 0;
};

bool at(const XJudge::Seen& seen, const Expected& expected) {
  const Rect& f = seen.frame;
  const Rect& e = expected.frame;
  return std::abs(f.origin.x - e.origin.x) <= kTolerance && std::abs(f.origin.y - e.origin.y) <= kTolerance &&
         std::abs(f.size.width - e.size.width) <= kTolerance && std::abs(f.size.height - e.size.height) <= kTolerance &&
         seen.desktop == expected.desktop;
}

// The number i of a title "<prefix><i>", when it is one.
std::optional<int> numberIn(const std::string& title, const std::string& prefix) {
  if (!title.starts_with(prefix) || title.size() == prefix.size()) return std::nullopt;
  const std::string digits = title.substr(prefix.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return std::stoi(digits);
}

int shownCount(const std::vector<XJudge::Seen>& seen, const std::string& prefix, int count) {
  int shown = 0;
  for (const auto& s : seen)
    if (auto i = numberIn(s.title, prefix); i && *i < count) ++shown;
  return shown;
}

int placedCount(const std::vector<XJudge::Seen>& seen, const std::string& prefix,
                const std::vector<Expected>& expected) {
  int placed = 0;
  for (const auto& s : seen)
    if (auto i = numberIn(s.title, prefix); i && *i < static_cast<int>(expected.size()) && at(s, expected[*i]))
      ++placed;
  return placed;
}

// The windows "<prefix><i>" not where they belong, with where they are, for a run that timed out.
std::string misplaced(const std::vector<XJudge::Seen>& seen, const std::string& prefix,
                      const std::vector<Expected>& expected) {
  std::string out;
  std::vector<bool> found(expected.size());
  for (const auto& s : seen) {
    auto i = numberIn(s.title, prefix);
    if (!i || *i >= static_cast<int>(expected.size())) continue;
    found[static_cast<std::size_t>(*i)] = true;
    if (at(s, expected[static_cast<std::size_t>(*i)])) continue;
    char text[160];
    std::snprintf(text, sizeof text, " %s at %.0f,%.0f %.0fx%.0f on %d;", s.title.c_str(), s.frame.origin.x,
                  s.frame.origin.y, s.frame.width(), s.frame.height(), s.desktop ? static_cast<int>(*s.desktop) : -1);
    out += text;
  }
  for (std::size_t i = 0; i < found.size(); ++i)
    if (!found[i]) out += " " + prefix + std::to_string(i) + " not shown;";
  return out;
}

// Ends every process that owns a window titled "<prefix>…" and waits until the windows are gone.
void closeWindows(XJudge& judge, const std::string& prefix) {
  const auto start = Steady::now();
  std::set<pid_t> signalled;
  while (Steady::now() - start < std::chrono::seconds(20)) {
    bool any = false;
    for (const auto& s : judge.look())
      if (s.title.starts_with(prefix)) {
        any = true;
        if (s.pid > 0 && signalled.insert(s.pid).second) ::kill(s.pid, SIGTERM);
      }
    if (!any) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "windows titled %s… still open after 20 s\n", prefix.c_str());
}

// A terminal's window as the window manager frames it: its size, and where its frame lands when its
// geometry asks for +0+0.
struct TerminalFrame {
  Size size;
  Point originAtZero;
};

TerminalFrame terminalFrame(XJudge& judge, const std::vector<std::string>& prefix) {
  std::vector<std::string> argv = prefix;
  argv.insert(argv.end(), {"/usr/bin/xterm", "-T", "lw-bench-probe", "-geometry", "40x10+0+0"});
  testing::ChildProcess probe(argv);
  for (int i = 0; i < 1000; ++i) {
    for (const auto& s : judge.look())
      if (s.title == "lw-bench-probe" && s.frame.width() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the manager's decorations settle
        for (const auto& again : judge.look())
          if (again.title == "lw-bench-probe") return {again.frame.size, again.frame.origin};
      }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("the probe terminal never showed");
}

// The i-th window's top-left corner: five columns, overlapping as real workspaces do.
Point target(int i) { return {20.0 + (i % 5) * 150, 20.0 + (i / 5) * 120}; }

std::vector<std::string> xtermArguments(const std::string& wmClass, const std::string& title, Point at,
                                        const TerminalFrame& terminal, const std::string& cells = "40x10") {
  const long x = std::lround(at.x - terminal.originAtZero.x), y = std::lround(at.y - terminal.originAtZero.y);
  return {"/usr/bin/xterm",
          "-class",
          wmClass,
          "-T",
          title,
          "-geometry",
          cells + "+" + std::to_string(x) + "+" + std::to_string(y)};
}

// ---- The application: its own home, its output stamped line by line as it comes ----

std::string executable() {
  const char* other = std::getenv("LARCHWISE_BENCH_APP");
  return other && *other ? other : LARCHWISE_APP_PATH;
}

class Application {
 public:
  struct Line {
    Steady::time_point at;
    std::string text;
  };

  Application(const fs::path& root, const fs::path& keptLog) : root_(root), keptLog_(keptLog) {
    home_ = root / "home";
    runtime_ = root / "runtime";
    fs::create_directories(home_ / ".local/share/applications");
    fs::create_directories(runtime_);
    ::chmod(runtime_.c_str(), 0700);
    // A returning user: the onboarding is done and this version's What's New seen, so a start shows
    // the main window alone.
    (void)files::writeAtomically(
        home_ / ".config/larchwise/defaults.json",
        R"({"hasCompletedOnboarding": true, "whatsnew_last_seen_version": ")" + build::appVersion() + R"("})");
  }
  ~Application() { stop(); }

  // The environment the application and its links run in.
  std::map<std::string, std::string> variables() const {
    return {{"HOME", home_.string()},
            {"XDG_RUNTIME_DIR", runtime_.string()},
            {"XDG_CONFIG_HOME", (home_ / ".config").string()},
            {"XDG_DATA_HOME", (home_ / ".local/share").string()},
            {"XDG_CACHE_HOME", (home_ / ".cache").string()},
            {"XDG_STATE_HOME", (home_ / ".local/state").string()}};
  }
  files::XdgDirs dirs() const {
    auto env = variables();
    return files::XdgDirs::fromVariables(env);
  }
  fs::path applicationsFolder() const { return home_ / ".local/share/applications"; }

  // `argv` run in the environment the application gives what it starts: the same home and
  // folders. A terminal's start depends on them (its user fonts and settings).
  std::vector<std::string> inItsEnvironment(const std::vector<std::string>& argv) const {
    std::vector<std::string> out = {"/usr/bin/env"};
    for (const auto& [name, value] : variables()) out.push_back(name + "=" + value);
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
  }

  // Starts the first instance and waits for its main window.
  bool start(XJudge& judge) {
    const fs::path fifo = root_ / "output";
    ::mkfifo(fifo.c_str(), 0600);
    process_ = std::make_unique<testing::ChildProcess>(command({}, fifo));
    reader_ = std::thread([this, fifo] { readLines(fifo); });
    const auto begin = Steady::now();
    while (Steady::now() - begin < std::chrono::seconds(60)) {
      for (const auto& s : judge.look())
        if (s.title == "Larchwise" && s.pid == process_->pid()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A second start of the executable handing `url` to the first, as a clicked link does.
  std::unique_ptr<testing::ChildProcess> open(const std::string& url) const {
    return std::make_unique<testing::ChildProcess>(command({url}, root_ / "link.log"));
  }

  void stop() {
    if (!process_) return;
    process_->terminate(std::chrono::seconds(10));
    process_.reset();
    if (reader_.joinable()) reader_.join();
  }

  // The processor time the application has used so far, in milliseconds.
  double cpuMs() const {
    if (!process_) return 0;
    std::ifstream in("/proc/" + std::to_string(process_->pid()) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> field; ++i)
      if (i >= 14) ticks += std::atof(field.c_str());
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }

  std::size_t lineCount() const {
    std::lock_guard lock(mutex_);
    return lines_.size();
  }
  // The first line from `from` on that contains `fragment`.
  std::optional<Line> find(std::size_t from, const std::string& fragment) const {
    std::lock_guard lock(mutex_);
    for (std::size_t i = from; i < lines_.size(); ++i)
      if (lines_[i].text.find(fragment) != std::string::npos) return lines_[i];
    return std::nullopt;
  }

 private:
  std::vector<std::string> command(const std::vector<std::string>& arguments, const fs::path& output) const {
    // Links open through the generic opener: no desktop environment's own tool, no browser fallback.
    std::vector<std::string> argv = {
        "/usr/bin/env",     "-u", "XDG_CURRENT_DESKTOP",      "-u",           "DESKTOP_SESSION", "-u",
        "KDE_FULL_SESSION", "-u", "GNOME_DESKTOP_SESSION_ID", "BROWSER=false"};
    for (const auto& [name, value] : variables()) argv.push_back(name + "=" + value);
    std::string shell = "exec \"$0\"";
    for (std::size_t i = 0; i < arguments.size(); ++i) shell += " \"$" + std::to_string(i + 1) + "\"";
    shell += " >'" + output.string() + "' 2>&1";
    argv.insert(argv.end(), {"/bin/sh", "-c", shell, executable()});
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  void readLines(const fs::path& fifo) {
    std::ofstream kept(keptLog_);
    const int fd = ::open(fifo.c_str(), O_RDONLY);
    if (fd < 0) return;
    std::string pending;
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      const auto now = Steady::now();
      pending.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = pending.find('\n')) != std::string::npos) {
        std::string text = pending.substr(0, end);
        pending.erase(0, end + 1);
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%10.3f ", msBetween(started_, now) / 1000);
        kept << stamp << text << '\n';
        std::lock_guard lock(mutex_);
        lines_.push_back({now, std::move(text)});
      }
    }
    ::close(fd);
  }

  fs::path root_, keptLog_, home_, runtime_;
  Steady::time_point started_ = Steady::now();
  std::unique_ptr<testing::ChildProcess> process_;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// The application's code run here (the capture, the store) logs on standard output: while this
// lives its lines go to the row's log instead of between the figures.
class LinesToLog {
 public:
  explicit LinesToLog(const fs::path& log) : saved_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
      ::dup2(fd, STDOUT_FILENO);
      ::close(fd);
    }
  }
  ~LinesToLog() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }
  LinesToLog(const LinesToLog&) = delete;
  LinesToLog& operator=(const LinesToLog&) = delete;

 private:
  int saved_;
};

// ---- The workspaces ----

// "lw-bench-<i>" is the application (its own desktop entry, told apart by its window class) and
// the title of its window.
std::string benchName(int i) { return "lw-bench-" + std::to_string(i); }
std::string benchClass(int i) { return "LwBench" + std::to_string(i); }

fs::path writeEntry(const fs::path& folder, int i) {
  const fs::path entry = folder / (benchName(i) + ".desktop");
  (void)files::writeAtomically(entry, "[Desktop Entry]\nType=Application\nName=" + benchName(i) +
                                          "\nExec=/usr/bin/xterm -class " + benchClass(i) + " -T " + benchName(i) +
                                          " -geometry 40x10\nStartupWMClass=" + benchClass(i) + "\n");
  return entry;
}

// Saved frames alone, on the current Desktop.
BrowserProfile framesOnlyWorkspace(const Application& app, const std::vector<Expected>& expected,
                                   double primaryHeight) {
  BrowserProfile work = ProfileManager::makeDefaultProfile();
  work.browsers.clear();
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    ApplicationInfo info;
    info.name = benchName(i);
    info.path = writeEntry(app.applicationsFolder(), i).string();
    const Rect& f = expected[static_cast<std::size_t>(i)].frame;
    info.savedWindowFrames = std::vector<Rect>{Rect({f.origin.x, primaryHeight - f.origin.y - f.height()}, f.size)};
    work.applications.push_back(info);
  }
  return work;
}

// The terminals opened where the workspace wants them, then the application's own capture over the
// real layers, as the capture window runs it.
std::optional<BrowserProfile> capturedWorkspace(const Application& app, XJudge& judge,
                                                const std::vector<Expected>& expected, const TerminalFrame& terminal) {
  std::vector<std::unique_ptr<testing::ChildProcess>> terminals;
  for (int i = 0; i < static_cast<int>(expected.size()); ++i) {
    writeEntry(app.applicationsFolder(), i);
    terminals.push_back(std::make_unique<testing::ChildProcess>(app.inItsEnvironment(
        xtermArguments(benchClass(i), benchName(i), expected[static_cast<std::size_t>(i)].frame.origin, terminal))));
  }
  std::set<xcb_window_t> sent;
  const auto begin = Steady::now();
  while (placedCount(judge.look(), "lw-bench-", expected) < static_cast<int>(expected.size())) {
    if (Steady::now() - begin > std::chrono::seconds(30)) {
      std::fprintf(stderr, "the terminals to capture never reached their frames:%s\n",
                   misplaced(judge.look(), "lw-bench-", expected).c_str());
      return std::nullopt;
    }
    for (const auto& s : judge.look())
      if (auto i = numberIn(s.title, "lw-bench-");
          i && expected[static_cast<std::size_t>(*i)].desktop != 0 && sent.insert(s.window).second)
        judge.sendToDesktop(s.window, expected[static_cast<std::size_t>(*i)].desktop);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  Clock& clock = SystemClock::shared();
  SerialQueue main("bench.capture-main", clock);
  SerialQueue worker("bench.capture-worker", clock);
  auto settings = Settings::inMemory();
  auto x11 = std::make_shared<platform::x11::XcbConnection>();
  platform::x11::X11WindowSystem windows(x11);
  platform::x11::RandrDisplaySource displays(x11);
  platform::x11::EwmhDesktopSystem desktops(x11, clock);
  const files::XdgDirs dirs = app.dirs();
  auto folders = apps::ApplicationFolders::fromXdg(dirs, {"/usr/bin", "/bin"});
  platform::LinuxRunningApplications running(
      windows, std::make_shared<const apps::ApplicationIndex>(apps::ApplicationIndex::scan(folders)),
      folders.executableSearchPath);
  MonitorManager monitors(*settings, displays, windows, main, clock, running);
  platform::FakeUrlOpener opener;
  testing::OwnProcessTable processTable;
  testing::RecordingHotkeyService hotkeys;
  testing::RecordingSyncEngine sync;
  testing::RecordingLauncher launcher;
  testing::RecordingAnalytics analytics;
  ProfileManager store(
      {ProfileStorePaths::fromXdg(dirs), *settings, clock, main, hotkeys, sync, launcher, analytics, {}, [] {
         return std::vector<std::string>{};
       }});
  FirefoxCaptureBridge bridge(testing::systemBridgeDependencies(clock, dirs.home));
  CaptureServices services({*settings, clock, main, worker, dirs, analytics, monitors, displays, windows, desktops,
                            running, processTable, opener, store, bridge});
  auto captured = services.captureCurrentSetup("Captured", false);
  main.drain();
  terminals.clear();
  closeWindows(judge, "lw-bench-");
  if (!captured.profile) return std::nullopt;
  return captured.profile;
}

// Saves the workspaces through the store, as the application saves a capture.
void saveWorkspaces(const Application& app, const std::vector<BrowserProfile>& workspaces) {
  Clock& clock = SystemClock::shared();
  SerialQueue main("bench.store-main", clock);
  auto settings = Settings::inMemory();
  testing::RecordingHotkeyService hotkeys;
  testing::RecordingSyncEngine sync;
  testing::RecordingLauncher launcher;
  testing::RecordingAnalytics analytics;
  ProfileManager store(
      {ProfileStorePaths::fromXdg(app.dirs()), *settings, clock, main, hotkeys, sync, launcher, analytics, {}, [] {
         return std::vector<std::string>{};
       }});
  for (const auto& work : workspaces)
    if (!store.addProfile(work, WorkspaceCreationSource::capture))
      std::fprintf(stderr, "the store refused workspace %s\n", work.name.c_str());
  main.drain();
}

// One line of what the capture stored for the first application and the workspace's Desktops.
std::string describe(const BrowserProfile& work) {
  std::ostringstream out;
  out << work.applications.size() << " apps";
  if (!work.applications.empty()) {
    const auto& a = work.applications.front();
    out << ", first: monitor=" << a.preferredMonitor
        << " desktop=" << (a.preferredDesktop ? std::to_string(*a.preferredDesktop) : "-")
        << " position=" << (a.savedWindowPosition ? "yes" : "no") << " size=" << (a.savedWindowSize ? "yes" : "no")
        << " frames=" << (a.savedWindowFrames ? a.savedWindowFrames->size() : 0) << " path=" << a.path;
  }
  out << ", Desktop layouts=" << (work.spaceLayouts ? work.spaceLayouts->size() : 0);
  return out.str();
}

// ---- Runs ----

struct Run {
  int placed = 0;
  double placedMs = 0;            // until every window was at its frame and on its Desktop, or the limit
  std::optional<double> shownMs;  // until every window was listed, wherever it was
  std::optional<double> cardFinalMs;
  std::string card;  // the card's final state
  std::optional<double> stallMs;
  std::string stallPhase;
  std::optional<double> handoverMs;  // until the application began the launch
  int held = 0;                      // windows still at their frames once the launch had ended
  double appCpuMs = 0;               // processor time the application used during the run
};

std::string afterPrefix(const std::string& text, const std::string& prefix) {
  const auto at = text.find(prefix);
  return at == std::string::npos ? std::string() : text.substr(at + prefix.size());
}

Run runApplication(Application& app, XJudge& judge, const BrowserProfile& work, const std::vector<Expected>& expected) {
  const int count = static_cast<int>(expected.size());
  const std::size_t mark = app.lineCount();
  Run run;
  const double cpuBefore = app.cpuMs();
  const auto start = Steady::now();
  auto link = app.open("larchwise://activate?id=" + work.id.str() + "&source=bench");
  std::optional<Steady::time_point> placedAt;
  while (Steady::now() - start < kRunLimit) {
    const auto seen = judge.look();
    if (!run.shownMs && shownCount(seen, "lw-bench-", count) == count) run.shownMs = msBetween(start, Steady::now());
    if (!placedAt && (run.placed = placedCount(seen, "lw-bench-", expected)) == count) placedAt = Steady::now();
    if (!run.cardFinalMs)
      if (auto line = app.find(mark, "[HUD] terminal=")) {
        run.cardFinalMs = msBetween(start, line->at);
        run.card = afterPrefix(line->text, "terminal=").substr(0, afterPrefix(line->text, "terminal=").find(' '));
      }
    if (placedAt && run.cardFinalMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.placedMs = msBetween(start, placedAt.value_or(Steady::now()));
  run.appCpuMs = app.cpuMs() - cpuBefore;
  if (!placedAt) std::printf("  the application left:%s\n", misplaced(judge.look(), "lw-bench-", expected).c_str());
  if (auto line = app.find(mark, "Starting profile launch: " + work.name)) run.handoverMs = msBetween(start, line->at);
  if (auto line = app.find(mark, "[STALL] main thread during restore: max=")) {
    const std::string rest = afterPrefix(line->text, "max=");
    run.stallMs = std::atoi(rest.c_str());
    const std::string worst = afterPrefix(line->text, "worst=");
    run.stallPhase = worst.substr(0, worst.find(" samples="));
  }
  link->waitForExit(std::chrono::seconds(10));
  // The launch reads its last windows back after they reach their frames; closing them at once
  // would fail those looks.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  run.held = placedCount(judge.look(), "lw-bench-", expected);
  closeWindows(judge, "lw-bench-");
  return run;
}

// The floor: the same terminals started directly, all at once and in the same order, each asking
// for its frame on its command line; one on another Desktop is sent there when it shows, as a pager
// would. Timed until every window is at its frame and on its Desktop.
Run runFloor(const Application& app, XJudge& judge, const std::vector<Expected>& expected,
             const TerminalFrame& terminal) {
  const int count = static_cast<int>(expected.size());
  Run run;
  std::vector<std::unique_ptr<testing::ChildProcess>> terminals;
  const double cpuBefore = app.cpuMs();
  const auto start = Steady::now();
  for (int i = 0; i < count; ++i)
    terminals.push_back(std::make_unique<testing::ChildProcess>(
        app.inItsEnvironment(xtermArguments("LwFloor" + std::to_string(i), "lw-floor-" + std::to_string(i),
                                            expected[static_cast<std::size_t>(i)].frame.origin, terminal))));
  std::set<xcb_window_t> sent;
  while (Steady::now() - start < kRunLimit) {
    const auto seen = judge.look();
    if (!run.shownMs && shownCount(seen, "lw-floor-", count) == count) run.shownMs = msBetween(start, Steady::now());
    if ((run.placed = placedCount(seen, "lw-floor-", expected)) == count) break;
    for (const auto& s : seen)
      if (auto i = numberIn(s.title, "lw-floor-");
          i && *i < count && expected[static_cast<std::size_t>(*i)].desktop != 0 && sent.insert(s.window).second)
        judge.sendToDesktop(s.window, expected[static_cast<std::size_t>(*i)].desktop);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.placedMs = msBetween(start, Steady::now());
  run.appCpuMs = app.cpuMs() - cpuBefore;
  run.held = run.placed;
  if (run.placed < count) std::printf("  the floor left:%s\n", misplaced(judge.look(), "lw-floor-", expected).c_str());
  terminals.clear();
  closeWindows(judge, "lw-floor-");
  return run;
}

// ---- Rows ----

std::string msText(std::optional<double> ms) { return ms ? std::to_string(std::lround(*ms)) + " ms" : "-"; }

struct Row {
  std::string key;
  std::string name;
  bool captured = false;         // else saved frames alone
  bool withoutDesktops = false;  // the capture as it stores a workspace where the manager keeps no Desktops
  int onSecondDesktop = 0;       // the last this many windows belong on Desktop 2
  int foreign = 0;               // unrelated windows open through the row
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string spread(std::vector<double> values, const char* format) {
  if (values.empty()) return "n/a";
  std::sort(values.begin(), values.end());
  char text[96];
  char pattern[32];
  std::snprintf(pattern, sizeof pattern, "%s (%s–%s)", format, format, format);
  std::snprintf(text, sizeof text, pattern, median(values), values.front(), values.back());
  return text;
}

std::string runRow(const Row& row, XJudge& judge, int pairs, const fs::path& logFolder) {
  const std::string loadBefore = loadAverage();
  std::printf("== %s (load average %s)\n", row.name.c_str(), loadBefore.c_str());
  std::fflush(stdout);
  if (row.onSecondDesktop > 0 && judge.desktopCount().value_or(0) < 2) return row.name + ": skipped, one Desktop";

  files::TemporaryDirectory scratch("larchwise-restore-bench");
  Application app(scratch.path(), logFolder / ("larchwise-restore-bench-" + row.key + ".log"));
  const TerminalFrame terminal = terminalFrame(judge, app.inItsEnvironment({}));
  closeWindows(judge, "lw-bench-probe");
  std::vector<Expected> expected;
  for (int i = 0; i < kWindows; ++i)
    expected.push_back({{target(i), terminal.size}, i >= kWindows - row.onSecondDesktop ? 1u : 0u});

  std::vector<std::unique_ptr<testing::ChildProcess>> foreign;
  for (int j = 0; j < row.foreign; ++j)
    foreign.push_back(std::make_unique<testing::ChildProcess>(
        app.inItsEnvironment(xtermArguments("LwForeign", "lw-foreign-" + std::to_string(j),
                                            {1000.0 + (j % 8) * 100, 80.0 + (j / 8) * 150}, terminal, "20x4"))));
  if (row.foreign > 0 && !testing::waitFor(
                             [&] {
                               int shown = 0;
                               for (const auto& s : judge.look()) shown += s.title.starts_with("lw-foreign-");
                               return shown == row.foreign;
                             },
                             std::chrono::seconds(60)))
    return row.name + ": the foreign windows never showed";

  const double primaryHeight = [] {
    platform::x11::RandrDisplaySource displays(std::make_shared<platform::x11::XcbConnection>());
    return displays.displays().front().frame.height();
  }();
  std::optional<BrowserProfile> work;
  std::vector<BrowserProfile> copies;
  {
    LinesToLog quiet(logFolder / ("larchwise-restore-bench-" + row.key + "-setup.log"));
    work = row.captured ? capturedWorkspace(app, judge, expected, terminal)
                        : framesOnlyWorkspace(app, expected, primaryHeight);
    if (work && row.withoutDesktops) {
      work->spaceLayouts.reset();
      work->spaceMapsByDisplay.reset();
      for (auto& a : work->applications) a.preferredDesktop.reset();
    }
    // One copy per run: launching the same workspace again within seconds is skipped as a repeat.
    for (int k = 0; work && k <= pairs; ++k) {
      BrowserProfile copy = *work;
      copy.id = Uuid::random();
      copy.name = "Bench " + row.key + " " + std::to_string(k);
      copies.push_back(copy);
    }
    saveWorkspaces(app, copies);
  }
  if (!work) return row.name + ": the capture failed";
  std::printf("workspace: %s\n", describe(*work).c_str());
  if (!app.start(judge)) return row.name + ": the application never showed its window";

  std::vector<double> ratios, appMs, floorMs, cardMinusPlaced, handover;
  int complete = 0, cardsShown = 0;
  double worstStall = -1;
  std::string worstPhase;
  std::map<std::string, int> cards;
  // Pair 0 warms both sides up and is not counted.
  for (int k = 0; k <= pairs; ++k) {
    if (judge.currentDesktop().value_or(0) != 0) judge.switchToDesktop(0);
    Run a, f;
    if (k % 2 == 0) {
      a = runApplication(app, judge, copies[static_cast<std::size_t>(k)], expected);
      f = runFloor(app, judge, expected, terminal);
    } else {
      f = runFloor(app, judge, expected, terminal);
      a = runApplication(app, judge, copies[static_cast<std::size_t>(k)], expected);
    }
    const double ratio = a.placedMs / f.placedMs;
    std::printf(
        "  %s %d: app %s (%d of %d, %d held, all shown %s, card %s %s, stall %s, handover %s, its cpu %s) "
        "floor %s (%d of %d, all shown %s, app cpu meanwhile %s) ratio %.2f\n",
        k == 0 ? "warm-up" : "pair", k, msText(a.placedMs).c_str(), a.placed, kWindows, a.held,
        msText(a.shownMs).c_str(), a.card.empty() ? "none" : a.card.c_str(), msText(a.cardFinalMs).c_str(),
        msText(a.stallMs).c_str(), msText(a.handoverMs).c_str(), msText(a.appCpuMs).c_str(), msText(f.placedMs).c_str(),
        f.placed, kWindows, msText(f.shownMs).c_str(), msText(f.appCpuMs).c_str(), ratio);
    std::fflush(stdout);
    if (k == 0) continue;
    ratios.push_back(ratio);
    appMs.push_back(a.placedMs);
    floorMs.push_back(f.placedMs);
    if (a.placed == kWindows && f.placed == kWindows) ++complete;
    if (a.cardFinalMs) {
      ++cardsShown;
      ++cards[a.card];
      cardMinusPlaced.push_back(*a.cardFinalMs - a.placedMs);
    }
    if (a.handoverMs) handover.push_back(*a.handoverMs);
    if (a.stallMs && *a.stallMs > worstStall) {
      worstStall = *a.stallMs;
      worstPhase = a.stallPhase;
    }
  }
  app.stop();
  foreign.clear();
  closeWindows(judge, "lw-foreign-");

  std::string cardStates;
  for (const auto& [state, n] : cards) cardStates += (cardStates.empty() ? "" : ",") + state + "×" + std::to_string(n);
  char line[1024];
  std::snprintf(line, sizeof line,
                "%s N=%d: ratio %s | app_ms %s floor_ms %s | placed %d/%zu | card %s "
                "card_final_minus_last_placed_ms %s | longest_stall_ms %s (%s) | handover_ms %s | load %s → %s",
                row.name.c_str(), kWindows, spread(ratios, "%.2f").c_str(), spread(appMs, "%.0f").c_str(),
                spread(floorMs, "%.0f").c_str(), complete, ratios.size(),
                cardStates.empty() ? "none" : cardStates.c_str(), spread(cardMinusPlaced, "%.0f").c_str(),
                worstStall < 0 ? "n/a" : std::to_string(std::lround(worstStall)).c_str(), worstPhase.c_str(),
                spread(handover, "%.0f").c_str(), loadBefore.c_str(), loadAverage().c_str());
  (void)cardsShown;
  return line;
}

}  // namespace
}  // namespace lw

int main(int argc, char** argv) {
  using namespace lw;
  std::set<std::string> keys;
  if (const char* rows = std::getenv("LARCHWISE_BENCH_ROWS")) {
    std::stringstream list(rows);
    for (std::string key; std::getline(list, key, ',');)
      if (!key.empty()) keys.insert(key);
  }
  int pairs = 5;
  if (const char* text = std::getenv("LARCHWISE_BENCH_PAIRS")) pairs = std::max(1, std::atoi(text));
  const fs::path logFolder = fs::path(argc > 0 ? argv[0] : ".").parent_path();

  std::printf("load average at the start (1, 5, 15 min): %s on %u cores; application %s\n", loadAverage().c_str(),
              std::thread::hardware_concurrency(), executable().c_str());
  XJudge judge;
  const std::vector<Row> rows = {{"frames", "frames only", false, false, 0, 0},
                                 {"capture", "capture form", true, false, 0, 0},
                                 {"nodesk", "capture form without Desktops", true, true, 0, 0},
                                 {"desktops", "two Desktops (10 + 10), captured", true, false, kWindows / 2, 0},
                                 {"foreign", "40 foreign windows open, frames only", false, false, 0, 40}};
  std::vector<std::string> results;
  for (const auto& row : rows)
    if (keys.empty() || keys.contains(row.key)) results.push_back(runRow(row, judge, pairs, logFolder));
  std::printf("== restore bench results (median (min–max) of %d pairs)\n", pairs);
  for (const auto& line : results) std::printf("%s\n", line.c_str());
  return 0;
}
