/*
 * Asks the companions of a running browser for their open tabs by exchanging JSON files in folders
 * below the cache root. A companion's host keeps a heartbeat in connection.json; if
 * liveConnectionIn accepts it, the capture writes request.json beside it and polls for
 * response.json. An answer counts only if it repeats both the attempt id and the session, so
 * leftovers of an earlier exchange are passed over. captureTabs merges the answers of several
 * companions, and the setup checks rest on the same liveness test.
 */
#include "capture/firefox_capture_bridge.h"

#include <algorithm>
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
  // Windows may be missing, as in a response that reports an error, so callers must test for them
  // before use.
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

// Lists the plain folder first, whether or not it exists, then those named browser-host in order
// of host number. For browser 412 that is "412", "412-90", "412-1033"; "4123", "412-" and "412-x"
// are left out. Sorting the names as text would put 1033 before 90.
std::vector<fs::path> FirefoxCaptureBridge::companionFolders(std::int32_t browserPID) const {
  std::vector<fs::path> folders{folderFor(browserPID)};
  if (browserPID <= 0) return folders;
  const std::string prefix = std::to_string(browserPID) + "-";
  std::vector<std::pair<long long, fs::path>> hosts;
  std::error_code ec;
  // Errors end the walk instead of throwing, so a missing cache root leaves just the plain folder.
  for (fs::directory_iterator it(deps_.cacheRoot, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // At most ten characters may follow the prefix, which keeps the number within what stoll can
    // hold.
    if (!name.starts_with(prefix) || name.size() == prefix.size() || name.size() > prefix.size() + 10) continue;
    const std::string digits = name.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) continue;
    hosts.emplace_back(std::stoll(digits), it->path());
  }
  std::sort(hosts.begin(), hosts.end());
  for (auto& [host, folder] : hosts) folders.push_back(std::move(folder));
  return folders;
}

std::optional<FirefoxCaptureBridge::Connection> FirefoxCaptureBridge::liveConnectionIn(const fs::path& folder,
                                                                                       std::int32_t browserPID) const {
  // kill() with 0 or a negative id signals a whole group, which proves nothing about one process.
  if (browserPID <= 0) return std::nullopt;
  if (!folderIsTrusted(folder)) return std::nullopt;
  // The size limit bounds how much a stray file can make us read, and a symlink could lead out of
  // the folder that was just checked.
  auto text = files::readWholeFile(folder / "connection.json", kMaxConnectionBytes, files::Symlinks::refuse);
  if (!text) return std::nullopt;
  Connection c;
  // A malformed heartbeat is treated like a missing one.
  try {
    c = json::decodeText<Connection>(text.value());
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
  if (c.version != 1 || c.browserPID != browserPID) return std::nullopt;
  // A host's own folder is named after it: a heartbeat of another host there is not trusted.
  if (folder != folderFor(browserPID) &&
      folder.filename().string() != std::to_string(browserPID) + "-" + std::to_string(c.hostPID))
    return std::nullopt;
  double now = deps_.clock.now().unixSeconds();
  // Written as a negated "less than" so that a NaN time fails too. The absolute difference also
  // rules out a heartbeat too far in the future, and an age of exactly the limit is already too
  // old.
  if (!(std::fabs(now - c.updated) < kConnectionFreshnessSeconds)) return std::nullopt;
  // A fresh file can outlive its writer for a while, so both processes must still be running. The
  // host id comes from the file and is tested for being positive before it is used.
  if (c.hostPID <= 0 || !deps_.processIsRunning(c.hostPID) || !deps_.processIsRunning(browserPID)) return std::nullopt;
  return c;
}

std::optional<FirefoxCaptureBridge::Connection> FirefoxCaptureBridge::liveConnection(std::int32_t browserPID) const {
  // One live companion answers the question, so the remaining folders are not read.
  for (const auto& folder : companionFolders(browserPID))
    if (auto c = liveConnectionIn(folder, browserPID)) return c;
  return std::nullopt;
}

std::vector<FirefoxCaptureBridge::Connection> FirefoxCaptureBridge::liveConnections(std::int32_t browserPID) const {
  std::vector<Connection> live;
  for (const auto& folder : companionFolders(browserPID))
    if (auto c = liveConnectionIn(folder, browserPID)) live.push_back(std::move(*c));
  return live;
}

void FirefoxCaptureBridge::removeExchangeFiles(const fs::path& request, const fs::path& response) {
  files::removeFile(request);
  files::removeFile(response);
}

// A missing, oversized or malformed response gives none, which the polling loop takes as "not yet"
// and reads again, so a half-written file only costs another round.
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

// Sends all requests first and then waits for them against one shared deadline, so several slow
// companions do not add up their waits. Companions that stay silent are left out and the others'
// answers are still returned.
std::vector<FirefoxCaptureBridge::TabCapture> FirefoxCaptureBridge::captureTabsOfEachCompanion(std::int32_t browserPID,
                                                                                               Seconds limit) {
  // Held for the whole exchange because the file names in a folder are fixed: a second capture
  // would overwrite the first one's request. A second caller therefore waits for the first to
  // finish before its own limit starts.
  std::lock_guard lock(captureLock_);
  struct Exchange {
    fs::path request;
    fs::path response;
    std::string attemptID;
    std::string session;
    std::optional<TabCapture> answer;
    bool done = false;
  };
  std::vector<Exchange> exchanges;
  for (const auto& folder : companionFolders(browserPID)) {
    auto connection = liveConnectionIn(folder, browserPID);
    if (!connection) continue;
    Exchange e{folder / "request.json", folder / "response.json", Uuid::random().str(), connection->session, {}};
    json::Json body = json::Writer()
                          .set("id", e.attemptID)
                          .set("session", e.session)
                          .set("created", deps_.clock.now().unixSeconds())
                          .take();
    // Private from the start: the folder is the host's, and we never create folders there.
    if (!files::writeAtomically(e.request, json::dumpCompact(body),
                                {.mode = files::kPrivateMode, .createParents = false})) {
      removeExchangeFiles(e.request, e.response);
      // A request that cannot be written drops this companion only.
      continue;
    }
    exchanges.push_back(std::move(e));
  }
  if (exchanges.empty()) return {};

  // The deadline uses the monotonic clock, so setting the system time neither shortens nor extends
  // the wait.
  Instant deadline = deps_.clock.monotonicNow() + toSteady(limit);
  for (;;) {
    bool waiting = false;
    for (auto& e : exchanges) {
      if (e.done) continue;
      auto snapshot = readSnapshot(e.response);
      // Anything but a complete answer to this very attempt means waiting on, including a response
      // that carries an error.
      if (!snapshot || snapshot->id != e.attemptID || snapshot->session != e.session || snapshot->error ||
          !snapshot->windows) {
        waiting = true;
        continue;
      }
      // One odd address costs its own tab only; it is left out like the companion's own.
      std::size_t tabs = 0, skipped = 0;
      // A window whose tabs are all refused stays as an empty list. Refused tabs are added to the
      // companion's own count: with three tabs, one of them no web address, and 2 already
      // excluded, the answer holds two tabs and 3 excluded.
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
      // Both files go as soon as the answer is in memory, without waiting for the other
      // companions.
      removeExchangeFiles(e.request, e.response);
      e.answer =
          TabCapture{std::move(snapshot->windows), snapshot->excluded.value_or(0) + static_cast<std::int64_t>(skipped)};
      e.done = true;
    }
    if (!waiting) break;
    // The deadline is tested after the sleep, so even a limit of zero gets one read of each
    // response.
    deps_.clock.sleepFor(Seconds(kPollInterval));
    if (deps_.clock.monotonicNow() >= deadline) break;
  }
  std::vector<TabCapture> answers;
  for (auto& e : exchanges) {
    // Withdraws requests nobody answered, as this capture no longer waits for them.
    if (!e.done) removeExchangeFiles(e.request, e.response);
    if (e.answer) answers.push_back(std::move(*e.answer));
  }
  return answers;
}

// If no companion answered, windows stays unset, which callers can tell from an answer with an
// empty window list. The dereference below holds because an answer is stored only once its windows
// are known to be there.
FirefoxCaptureBridge::TabCapture FirefoxCaptureBridge::captureTabs(std::int32_t browserPID, Seconds limit) {
  TabCapture merged;
  for (auto& answer : captureTabsOfEachCompanion(browserPID, limit)) {
    if (!merged.windows) merged.windows.emplace();
    for (auto& window : *answer.windows) merged.windows->push_back(std::move(window));
    merged.excluded += answer.excluded;
  }
  return merged;
}

// Counts browser processes, not companions: with two running and one connected, 1 < 2 asks for
// setup, while with none running 0 < 0 does not.
bool FirefoxCaptureBridge::needsCompanionSetup() const {
  auto running = deps_.runningFirefoxProcesses();
  std::size_t live = 0;
  for (auto pid : running)
    if (liveConnection(pid)) ++live;
  return live < running.size();
}

bool FirefoxCaptureBridge::needsChromiumCompanionSetup() const {
  // Without a way to list the processes there is nothing to set up.
  if (!deps_.runningChromiumProcesses) return false;
  for (auto pid : deps_.runningChromiumProcesses())
    if (!liveConnection(pid)) return true;
  return false;
}

}  // namespace lw
