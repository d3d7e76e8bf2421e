#include "capture/firefox_capture_bridge.h"

#include <cmath>

#include "base/files.h"
#include "base/log.h"
#include "base/uuid.h"
#include "platform/apps/linux/firefox_processes.h"
#include "platform/apps/linux/proc_process_table.h"

namespace lw {

namespace fs = std::filesystem;

FirefoxCaptureBridge::Connection FirefoxCaptureBridge::Connection::fromJson(const json::Json& j,
                                                                            const std::string& path) {
  json::Reader r(j, path);
  Connection c;
  c.session = r.required<std::string>("session");
  c.hostPID = r.required<std::int32_t>("hostPID");
  c.browserPID = r.required<std::int32_t>("browserPID");
  c.updated = r.required<double>("updated");
  c.version = r.required<std::int64_t>("version");
  return c;
}

json::Json FirefoxCaptureBridge::Connection::toJson() const {
  return json::Writer()
      .set("session", session)
      .set("hostPID", hostPID)
      .set("browserPID", browserPID)
      .set("updated", updated)
      .set("version", version)
      .take();
}

FirefoxCaptureBridge::Snapshot FirefoxCaptureBridge::Snapshot::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  Snapshot s;
  s.id = r.required<std::string>("id");
  s.session = r.required<std::string>("session");
  s.windows = r.optional<std::vector<std::vector<std::string>>>("windows");
  s.excluded = r.optional<std::int64_t>("excluded");
  s.error = r.optional<std::string>("error");
  return s;
}

namespace {

bool isSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Unreserved and reserved characters of a URL, and those a browser leaves unencoded in the
// addresses it reports (a query such as "?q={a}|b"); anything else must come percent-encoded.
bool isUrlChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=|^{}`\\";
  return allowed.find(c) != std::string_view::npos;
}

std::string lowercase(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

bool isWebTabUrl(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view scheme = url.substr(0, colon);
  if (!((scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z'))) return false;
  for (char c : scheme)
    if (!isSchemeChar(c)) return false;
  std::string lower = lowercase(scheme);
  if (lower != "http" && lower != "https") return false;
  for (std::size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    if (c == '%') {
      if (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])) return false;
      i += 2;
    } else if (!isUrlChar(c)) {
      return false;
    }
  }
  return true;
}

FirefoxCaptureBridge::FirefoxCaptureBridge(Dependencies deps) : deps_(std::move(deps)) {}

fs::path FirefoxCaptureBridge::defaultCacheRoot(const fs::path& home) {
  return home / ".cache" / "larchwise" / "FirefoxBridge";
}

FirefoxCaptureBridge::Dependencies FirefoxCaptureBridge::systemDependencies(Clock& clock, const fs::path& home) {
  return Dependencies{
      .clock = clock,
      .cacheRoot = defaultCacheRoot(home),
      .runningFirefoxProcesses = [] { return platform::runningFirefoxMainProcesses("/proc"); },
      .processIsRunning = [](std::int32_t pid) { return platform::ProcProcessTable().isRunning(pid); },
  };
}

fs::path FirefoxCaptureBridge::folderFor(std::int32_t browserPID) const {
  return deps_.cacheRoot / std::to_string(browserPID);
}

bool FirefoxCaptureBridge::folderIsTrusted(const fs::path& folder) const {
  // Anyone who could write here could fake a connection or read our requests.
  return files::isPrivateFolder(folder);
}

std::optional<FirefoxCaptureBridge::Connection> FirefoxCaptureBridge::liveConnection(std::int32_t browserPID) const {
  // kill() with 0 or a negative id signals a whole group, which proves nothing about one process.
  if (browserPID <= 0) return std::nullopt;
  fs::path folder = folderFor(browserPID);
  if (!folderIsTrusted(folder)) return std::nullopt;
  auto text = files::readWholeFile(folder / "connection.json");
  if (!text) return std::nullopt;
  Connection c;
  try {
    c = json::decodeText<Connection>(text.value());
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
  if (c.version != 1 || c.browserPID != browserPID) return std::nullopt;
  double now = deps_.clock.now().unixSeconds();
  if (!(std::fabs(now - c.updated) < kConnectionFreshnessSeconds)) return std::nullopt;
  if (c.hostPID <= 0 || !deps_.processIsRunning(c.hostPID) || !deps_.processIsRunning(browserPID)) return std::nullopt;
  return c;
}

void FirefoxCaptureBridge::removeExchangeFiles(const fs::path& request, const fs::path& response) {
  ::unlink(request.c_str());
  ::unlink(response.c_str());
}

std::optional<FirefoxCaptureBridge::Snapshot> FirefoxCaptureBridge::readSnapshot(const fs::path& response) const {
  auto read = files::readWholeFile(response, kMaxResponseBytes);
  auto text = read ? std::optional<std::string>(std::move(read).value()) : std::nullopt;
  if (!text) return std::nullopt;
  try {
    return Snapshot::fromJson(json::parse(*text), "");
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
}

FirefoxCaptureBridge::TabCapture FirefoxCaptureBridge::captureTabs(std::int32_t browserPID, Seconds limit) {
  std::lock_guard lock(captureLock_);
  auto connection = liveConnection(browserPID);
  if (!connection) return {};

  fs::path folder = folderFor(browserPID);
  fs::path request = folder / "request.json";
  fs::path response = folder / "response.json";
  std::string attemptID = Uuid::random().str();

  json::Json body = json::Writer()
                        .set("id", attemptID)
                        .set("session", connection->session)
                        .set("created", deps_.clock.now().unixSeconds())
                        .take();
  // Private from the start: the folder is the host's, and we never create folders there.
  if (!files::writeAtomically(request, json::dumpCompact(body),
                              {.mode = files::kPrivateMode, .createParents = false})) {
    removeExchangeFiles(request, response);
    return {};
  }

  Instant deadline = deps_.clock.monotonicNow() + toSteady(limit);
  for (;;) {
    if (auto snapshot = readSnapshot(response)) {
      bool accepted = snapshot->id == attemptID && snapshot->session == connection->session && !snapshot->error &&
                      snapshot->windows.has_value();
      std::size_t tabs = 0;
      if (accepted) {
        for (const auto& window : *snapshot->windows) {
          for (const auto& url : window) {
            if (!isWebTabUrl(url)) accepted = false;
          }
          tabs += window.size();
        }
      }
      if (accepted) {
        log::event("🦊", "FIREFOX/CAPTURE",
                   "PID=" + std::to_string(browserPID) + " windows=" + std::to_string(snapshot->windows->size()) +
                       " tabs=" + std::to_string(tabs));
        removeExchangeFiles(request, response);
        return TabCapture{std::move(snapshot->windows), snapshot->excluded.value_or(0)};
      }
    }
    deps_.clock.sleepFor(Seconds(kPollInterval));
    if (deps_.clock.monotonicNow() >= deadline) break;
  }
  removeExchangeFiles(request, response);
  return {};
}

bool FirefoxCaptureBridge::needsCompanionSetup() const {
  auto running = deps_.runningFirefoxProcesses();
  std::size_t live = 0;
  for (auto pid : running)
    if (liveConnection(pid)) ++live;
  return live < running.size();
}

}  // namespace lw
