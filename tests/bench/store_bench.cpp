// Loading 1,000 and 10,000 generated workspaces through the store (the workspace file pair read,
// decoded and merged, as at every start) against a plain parse of the same two files with the JSON
// library: wall time and the peak resident memory each adds, beside the files' size. Each
// measurement runs in a new process of this program, so that no peak hides another.
// Then the real application on the display: from its start to its mapped main window with 10,000
// workspaces (and the memory that holds, above a start with none), and, with 1,000, the longest
// the main thread does not answer a window-manager ping while the selection switches every 30 ms,
// with its memory after 20 and after 200 switches.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "base/build_info.h"
#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "platform/windows/x11/x11_window_system.h"
#include "platform/windows/x11/xcb_connection.h"
#include "store/profile_manager.h"
#include "support/larchwise_app.h"
#include "support/process.h"
#include "support/store_service_fakes.h"

namespace lw {
namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

class SilentHotkeys final : public HotkeyService {
 public:
  void refreshHotkeys(const std::vector<BrowserProfile>&) override {}
  bool isRecordingShortcut() const override { return false; }
};

// A workspace of the size users keep: browsers with windows of tabs, applications with options and
// saved frames, folders, links and environment values (some 5 KB of JSON over the two files).
BrowserProfile generatedWorkspace(int n) {
  BrowserProfile p = ProfileManager::makeDefaultProfile();
  p.name = "Workspace " + std::to_string(n);
  p.hotkeyEnabled = n % 7 == 0;
  if (p.hotkeyEnabled) p.hotkeyShortcut = "⌃⌥" + std::string(1, static_cast<char>('A' + n % 26));
  for (BrowserType type : {BrowserType::firefox, BrowserType::chrome}) {
    BrowserGroup group;
    group.browserType = type;
    group.profileDirectory = "Profile " + std::to_string(n % 5);
    WindowURLLists windows(2);
    for (int w = 0; w < 2; ++w)
      for (int t = 0; t < 3; ++t)
        windows[w].push_back("https://example.com/project/" + std::to_string(n) + "/page/" + std::to_string(w * 3 + t));
    group.setWindowURLs(std::move(windows));
    p.browsers.push_back(std::move(group));
  }
  for (int a = 0; a < 3; ++a) {
    ApplicationInfo app;
    app.name = "Application " + std::to_string(a);
    app.path = "/usr/share/applications/org.example.App" + std::to_string(a) + ".desktop";
    app.savedWindowPosition = Point{100.0 * a, 80.0};
    app.savedWindowSize = Size{1200, 800};
    app.customOptions.push_back(AppOption{Uuid::random(), "--profile", AppOptionType::textField, "work", true});
    p.applications.push_back(std::move(app));
  }
  for (int f = 0; f < 3; ++f) {
    FolderItem folder;
    folder.id = Uuid::random();
    folder.name = "Folder " + std::to_string(f);
    folder.path = "/home/user/projects/" + std::to_string(n) + "/" + std::to_string(f);
    p.folders.push_back(std::move(folder));
  }
  for (int l = 0; l < 2; ++l) {
    QuickLink link;
    link.id = Uuid::random();
    link.name = "Link " + std::to_string(l);
    link.url = "https://example.org/docs/" + std::to_string(n) + "/" + std::to_string(l);
    p.quickLinks.push_back(std::move(link));
  }
  p.environmentCredentials.push_back(AppOption{Uuid::random(), "PROJECT", AppOptionType::textField, "p", true});
  return p;
}

void writeFiles(const fs::path& dir, int count) {
  std::vector<SyncableProfile> synced;
  std::map<Uuid, DeviceOverlay> overlays;
  for (int n = 0; n < count; ++n) {
    auto [record, overlay] = generatedWorkspace(n).splitForSync();
    overlays.emplace(record.id, std::move(overlay));
    synced.push_back(std::move(record));
  }
  fs::create_directories(dir);
  (void)files::writeAtomically(dir / kSyncableProfilesFileName, json::dumpCompact(json::encode(synced)));
  (void)files::writeAtomically(dir / kDeviceOverlayFileName, json::dumpCompact(json::encode(overlays)));
}

struct Figures {
  double milliseconds = 0;
  double peakMB = 0;  // the process's peak resident memory
  std::size_t loaded = 0;
};

long residentKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

// The work of one measurement, in a fresh process of this program; its result is still held when
// the peak is read.
std::size_t runMeasurement(const std::string& kind, const fs::path& dataHome, long& peakKB) {
  const ProfileStorePaths paths{dataHome, std::nullopt};
  if (kind == "plain") {
    std::vector<nlohmann::ordered_json> documents;
    std::size_t n = 0;
    for (const char* name : {kSyncableProfilesFileName, kDeviceOverlayFileName}) {
      std::ifstream in(paths.appDataDirectory() / name, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      documents.push_back(nlohmann::ordered_json::parse(bytes));
      n += documents.back().size();
    }
    peakKB = residentKB("VmHWM:");
    return n;
  }
  if (kind == "store") {
    FakeClock clock;
    ManualExecutor main(clock);
    auto settings = Settings::inMemory();
    settings->setBool("migration_envvars_to_environment_v1_completed", true);
    SilentHotkeys hotkeys;
    testing::RecordingSyncEngine sync;
    testing::RecordingLauncher launcher;
    testing::RecordingAnalytics analytics;
    ProfileManager manager(ProfileManager::Dependencies{paths,
                                                        *settings,
                                                        clock,
                                                        main,
                                                        hotkeys,
                                                        sync,
                                                        launcher,
                                                        analytics,
                                                        {},
                                                        [] { return std::vector<std::string>{}; },
                                                        {}});
    peakKB = residentKB("VmHWM:");
    return manager.profiles().size();
  }
  peakKB = residentKB("VmHWM:");
  return 0;  // "none": the program alone
}

// Runs one measurement in a new process of this program: a forked copy would start with the
// parent's memory and peak.
Figures measured(const std::string& kind, const fs::path& dataHome) {
  int out[2];
  if (::pipe(out) != 0) return {};
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    ::close(out[1]);
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    ::execl(self.c_str(), self.c_str(), "measure", kind.c_str(), dataHome.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Figures f;
  // The last line is the measurement's own; the store's lines come before it.
  const auto last = text.rfind("\nRESULT ");
  long peakKB = 0;
  if (last == std::string::npos ||
      std::sscanf(text.c_str() + last + 8, "%lf %zu %ld", &f.milliseconds, &f.loaded, &peakKB) != 3)
    std::fprintf(stderr, "the %s measurement failed (status %d)\n", kind.c_str(), status);
  f.peakMB = static_cast<double>(peakKB) / 1024.0;
  return f;
}

// ---- the real application

double millisecondsSince(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double residentMB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The application with a scratch home holding `count` workspaces; a returning user, so a start
// shows the main window.
struct RunningApp {
  files::TemporaryDirectory root{"larchwise-store-bench-app"};
  fs::path home = root.path() / "home";
  fs::path runtime = root.path() / "runtime";
  std::vector<Uuid> ids;
  std::unique_ptr<testing::ChildProcess> process;
  Steady::time_point started;

  explicit RunningApp(int count) {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    // Nothing that a returning user has already seen: no one-time migration, no What's New.
    (void)files::writeAtomically(home / ".config/larchwise/defaults.json",
                                 json::dumpCompact(json::Json{{"hasCompletedOnboarding", true},
                                                              {"analytics_prompt_shown", true},
                                                              {"migration_envvars_to_environment_v1_completed", true},
                                                              {"whatsnew_last_seen_version", build::appVersion()}}));
    files::XdgDirs dirs;
    dirs.home = home;
    dirs.dataHome = home / ".local/share";
    const fs::path folder = ProfileStorePaths::fromXdg(dirs).appDataDirectory();
    writeFiles(folder, count);
    for (const auto& record : json::decodeText<std::vector<SyncableProfile>>(
             files::readWholeFile(folder / kSyncableProfilesFileName).valueOr("[]")))
      ids.push_back(record.id);
  }

  void start() {
    started = Steady::now();
    process = testing::startLarchwise(LARCHWISE_APP_PATH, home, runtime, {}, root.path() / "output.log");
  }

  // The main window once it is mapped.
  std::optional<platform::WindowNumber> waitForWindow(const platform::x11::X11WindowSystem& windows) {
    const auto deadline = Steady::now() + std::chrono::seconds(120);
    while (Steady::now() < deadline) {
      for (const auto& w : windows.windowList(true))
        if (w.title == std::string("Larchwise") && w.ownerPid == process->pid()) return w.windowNumber;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
  }

  // Hands one URL to the running application as a later start would.
  bool send(const std::string& url) const {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (runtime / "larchwise" / "instance").string();
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const std::string line = url + "\n";
    sent = sent && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::close(fd);
    return sent;
  }
};

struct StartFigures {
  double milliseconds = 0;
  double residentMB = 0;
  bool shown = false;
};

StartFigures startToWindow(int count, const platform::x11::X11WindowSystem& windows) {
  RunningApp app(count);
  app.start();
  StartFigures f;
  f.shown = app.waitForWindow(windows).has_value();
  f.milliseconds = millisecondsSince(app.started);
  f.residentMB = residentMB(app.process->pid());
  app.process->terminate(std::chrono::seconds(20));
  return f;
}

// Pings the window as a window manager would, at most one ping in flight: the longest wait for an
// answer is the longest the main thread was busy.
class Pinger {
 public:
  Pinger(platform::x11::XcbConnection& x, xcb_window_t window) : x_(x), window_(window) {
    protocols_ = x.atom("WM_PROTOCOLS");
    ping_ = x.atom("_NET_WM_PING");
    // Qt sends its answer to the root for structure (not substructure) notify and redirect.
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.conn(), x.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.conn());
  }

  // Pings every 5 ms while `work`, called each turn, says it is not done; the longest answer in ms,
  // or nothing when a ping went unanswered for a minute.
  std::optional<double> longestAnswer(const std::function<bool()>& work) {
    double longest = 0;
    bool waiting = false;  // for the answer to the ping sent at `sentAt`
    Steady::time_point sentAt = Steady::now(), nextPing = sentAt;
    for (bool done = false; !done || waiting;) {
      if (waiting && Steady::now() - sentAt > std::chrono::minutes(1)) return std::nullopt;
      done = done || work();
      if (!waiting && Steady::now() >= nextPing) {
        sendPing();
        sentAt = Steady::now();
        waiting = true;
      }
      pollfd fd{xcb_get_file_descriptor(x_.conn()), POLLIN, 0};
      ::poll(&fd, 1, 1);
      while (xcb_generic_event_t* event = xcb_poll_for_event(x_.conn())) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
          auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
          if (waiting && message->type == protocols_ && message->data.data32[0] == ping_ &&
              message->data.data32[1] == sequence_) {
            longest = std::max(longest, millisecondsSince(sentAt));
            waiting = false;
            nextPing = Steady::now() + std::chrono::milliseconds(5);
          }
        }
        std::free(event);
      }
    }
    return longest;
  }

 private:
  void sendPing() {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window_;
    event.type = protocols_;
    event.data.data32[0] = ping_;
    event.data.data32[1] = ++sequence_;
    event.data.data32[2] = window_;
    xcb_send_event(x_.conn(), 0, window_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(x_.conn());
  }

  platform::x11::XcbConnection& x_;
  xcb_window_t window_;
  xcb_atom_t protocols_ = 0, ping_ = 0;
  std::uint32_t sequence_ = 0;
};

void realStart(int count, double plainMilliseconds, double fileMB) {
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  if (!connection->ok()) {
    std::printf("no display: the application start is not measured\n");
    return;
  }
  platform::x11::X11WindowSystem windows(connection);
  const StartFigures empty = startToWindow(0, windows);
  const StartFigures full = startToWindow(count, windows);
  if (!empty.shown || !full.shown) {
    std::printf("the application showed no main window\n");
    return;
  }
  std::printf(
      "%6d workspaces, application start to its mapped window %7.0f ms (%.2fx the plain parse; %.0f ms with "
      "none) | resident +%6.1f MB (%.2fx the files)\n",
      count, full.milliseconds, full.milliseconds / plainMilliseconds, empty.milliseconds,
      full.residentMB - empty.residentMB, (full.residentMB - empty.residentMB) / fileMB);
}

void switches(int count) {
  auto connection = std::make_shared<platform::x11::XcbConnection>();
  if (!connection->ok()) return;
  platform::x11::X11WindowSystem windows(connection);
  RunningApp app(count);
  app.start();
  const auto window = app.waitForWindow(windows);
  if (!window) {
    std::printf("the application showed no main window\n");
    return;
  }
  platform::x11::XcbConnection x;
  Pinger pinger(x, static_cast<xcb_window_t>(*window));
  // Settled: the first ping answered.
  const auto settled = Steady::now() + std::chrono::milliseconds(500);
  if (!pinger.longestAnswer([&] { return Steady::now() > settled; })) {
    std::printf("the application answered no ping\n");
    app.process->terminate(std::chrono::seconds(20));
    return;
  }
  // One switch every 30 ms up to `upTo`; done once the application has stored the last one as its
  // selection (it handles them in order).
  int sent = 0;
  Steady::time_point next = Steady::now();
  const fs::path defaults = app.home / ".config/larchwise/defaults.json";
  auto switchesUpTo = [&](int upTo) {
    return [&, upTo] {
      const std::string last = app.ids[static_cast<std::size_t>(upTo - 1) % app.ids.size()].str();
      if (sent >= upTo)
        return testing::readText(defaults).find("\"SelectedProfileId\": \"" + last + "\"") != std::string::npos;
      if (Steady::now() < next) return false;
      if (!app.send("larchwise://edit?profileId=" + app.ids[static_cast<std::size_t>(sent) % app.ids.size()].str()))
        std::printf("switch %d was not handed over\n", sent);
      ++sent;
      next = Steady::now() + std::chrono::milliseconds(30);
      return false;
    };
  };
  const auto first20 = pinger.longestAnswer(switchesUpTo(20));
  const double after20 = residentMB(app.process->pid());
  const auto to100 = pinger.longestAnswer(switchesUpTo(100));
  const auto to200 = pinger.longestAnswer(switchesUpTo(200));
  const double after200 = residentMB(app.process->pid());
  if (!first20 || !to100 || !to200)
    std::printf("the application stopped answering pings while switching\n");
  else
    std::printf(
        "%6d workspaces, 100 switches 30 ms apart: longest main-thread stall %5.0f ms | resident after 20 "
        "switches %6.1f MB, after 200 %6.1f MB (%+.1f MB)\n",
        count, std::max(*first20, *to100), after20, after200, after200 - after20);
  app.process->terminate(std::chrono::seconds(20));
}

void benchmark(int count, bool withRealStart) {
  files::TemporaryDirectory tmp("larchwise-store-bench");
  const ProfileStorePaths paths{tmp.path() / "share", std::nullopt};
  writeFiles(paths.appDataDirectory(), count);
  const fs::path syncedFile = paths.appDataDirectory() / kSyncableProfilesFileName;
  const fs::path overlayFile = paths.appDataDirectory() / kDeviceOverlayFileName;
  const double fileMB = static_cast<double>(fs::file_size(syncedFile) + fs::file_size(overlayFile)) / (1024.0 * 1024.0);

  const Figures none = measured("none", paths.applicationSupport);
  const Figures plain = measured("plain", paths.applicationSupport);
  const Figures store = measured("store", paths.applicationSupport);
  std::printf(
      "%6d workspaces, files %5.1f MB | plain parse %7.0f ms, peak +%6.1f MB | store load %7.0f ms (%.2fx), "
      "peak +%6.1f MB (%.2fx the files) | %zu loaded\n",
      count, fileMB, plain.milliseconds, plain.peakMB - none.peakMB, store.milliseconds,
      store.milliseconds / plain.milliseconds, store.peakMB - none.peakMB, (store.peakMB - none.peakMB) / fileMB,
      store.loaded);
  if (withRealStart) realStart(count, plain.milliseconds, fileMB);
}

}  // namespace
}  // namespace lw

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "measure") {
    const auto start = std::chrono::steady_clock::now();
    long peakKB = 0;
    const std::size_t loaded = lw::runMeasurement(argv[2], argv[3], peakKB);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("\nRESULT %.3f %zu %ld\n", ms, loaded, peakKB);
    return 0;
  }
  // With no argument every part runs; "load", "start" or "switches" name the parts to run.
  auto wanted = [&](const char* part) {
    return argc == 1 ||
           std::find_if(argv + 1, argv + argc, [&](const char* a) { return std::string(a) == part; }) != argv + argc;
  };
  std::printf("peak = the process's peak resident memory above that of the program doing nothing\n");
  if (wanted("load")) lw::benchmark(1000, false);
  if (wanted("load") || wanted("start")) lw::benchmark(10000, wanted("start"));
  if (wanted("switches")) lw::switches(1000);
  return 0;
}
