#include "capture/firefox_capture_bridge.h"

#include <cmath>

#include "base/files.h"
#include "base/json.h"
#include "base/log.h"
#include "base/uuid.h"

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

bool isWebTabUrl(std::string_view url) {
  // The companion applies the same rule (extension/background.js) before it answers.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
      if (lower(url[i]) != prefix[i]) return false;
    return true;
  };
  std::size_t rest = startsWith("https://") ? 8 : startsWith("http://") ? 7 : 0;
  if (rest == 0 || rest == url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#') return false;
  for (char c : url)
    if (c <= ' ' || c >= 0x7F || c == '"' || c == '<' || c == '>') return false;
  return true;
}

FirefoxCaptureBridge::FirefoxCaptureBridge(Dependencies deps) : deps_(std::move(deps)) {
  log::event("\U0001F98A", "FIREFOX/BRIDGE", "companion bridge over " + deps_.cacheRoot.string());
}

fs::path FirefoxCaptureBridge::defaultCacheRoot(const fs::path& home) {
  return home / ".cache" / "larchwise" / "FirefoxBridge";
}

fs::path FirefoxCaptureBridge::folderFor(std::int32_t browserPID) const {
  return deps_.cacheRoot / std::to_string(browserPID);
}

bool FirefoxCaptureBridge::folderIsTrusted(const fs::path& folder) const {
  // Anyone who could write here, or above it up to our own cache folder, could fake a connection or
  // read our requests.
  return files::isPrivateFolder(folder, deps_.cacheRoot.parent_path());
}

std::optional<FirefoxCaptureBridge::Connection> FirefoxCaptureBridge::liveConnection(std::int32_t browserPID) const {
  // kill() with 0 or a negative id signals a whole group, which proves nothing about one process.
  if (browserPID <= 0) return std::nullopt;
  fs::path folder = folderFor(browserPID);
  if (!folderIsTrusted(folder)) return std::nullopt;
  auto text = files::readWholeFile(folder / "connection.json", kMaxConnectionBytes, files::Symlinks::refuse);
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
  files::removeFile(request);
  files::removeFile(response);
}

std::optional<FirefoxCaptureBridge::Snapshot> FirefoxCaptureBridge::readSnapshot(const fs::path& response) const {
  auto read = files::readWholeFile(response, kMaxResponseBytes, files::Symlinks::refuse);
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
      if (accepted) {
        // One odd address costs its own tab only; it is left out like the companion's own.
        std::size_t tabs = 0, skipped = 0;
        for (std::size_t w = 0; w < snapshot->windows->size(); ++w) {
          std::vector<std::string> kept;
          for (std::size_t t = 0; t < (*snapshot->windows)[w].size(); ++t) {
            auto& url = (*snapshot->windows)[w][t];
            if (isWebTabUrl(url)) {
              kept.push_back(std::move(url));
              continue;
            }
            ++skipped;  // the address itself stays out of the log: it may carry a token
            log::event("🦊", "FIREFOX/CAPTURE",
                       "PID=" + std::to_string(browserPID) + " skipped tab " + std::to_string(t) + " of window " +
                           std::to_string(w) + ": not a web URL");
          }
          tabs += kept.size();
          (*snapshot->windows)[w] = std::move(kept);
        }
        log::event("🦊", "FIREFOX/CAPTURE",
                   "PID=" + std::to_string(browserPID) + " windows=" + std::to_string(snapshot->windows->size()) +
                       " tabs=" + std::to_string(tabs));
        removeExchangeFiles(request, response);
        return TabCapture{std::move(snapshot->windows),
                          snapshot->excluded.value_or(0) + static_cast<std::int64_t>(skipped)};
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
