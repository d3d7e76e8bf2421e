// Loading 1,000 and 10,000 generated workspaces through the store (the workspace file pair read,
// decoded and merged, as at every start) against a plain parse of the same two files with the JSON
// library: wall time and the peak resident memory each adds, beside the files' size. Each
// measurement runs in a new process of this program, so that no peak hides another.

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "base/clock.h"
#include "base/executor.h"
#include "base/files.h"
#include "base/json.h"
#include "base/settings.h"
#include "store/profile_manager.h"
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

void benchmark(int count) {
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
  std::printf("peak = the process's peak resident memory above that of the program doing nothing\n");
  for (int count : {1000, 10000}) lw::benchmark(count);
  return 0;
}
