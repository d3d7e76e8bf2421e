/*
 * Holds the URLs of a browser group as a flat list and, optionally, split by window, and keeps the
 * two in step on each edit. The edits work alike: workingWindows copies the content as window
 * lists, the copy is changed, and writeBack stores it through setWindowURLs or setURLs. A group
 * without a split stays without one after addURL, replaceURL and removeURL.
 */
#include "model/browser_group.h"

#include "base/json.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

namespace {

URLList concatenated(const WindowURLLists& windows) {
  URLList out;
  for (const auto& w : windows) out.insert(out.end(), w.begin(), w.end());
  return out;
}

bool inRange(std::int64_t index, std::size_t size) { return index >= 0 && static_cast<std::uint64_t>(index) < size; }

}  // namespace

BrowserGroup::BrowserGroup() : id(Uuid::random()) {}

BrowserGroup::BrowserGroup(Uuid id, URLList urls, std::optional<WindowURLLists> windowURLs)
    : id(id), urls_(std::move(urls)), windowURLs_(std::move(windowURLs)) {}

void BrowserGroup::setURLs(URLList urls) {
  // Setting the same list again keeps the window split; a different list no longer fits it, so the
  // split is dropped below.
  if (urls == urls_) return;
  urls_ = std::move(urls);
  windowURLs_.reset();
}

void BrowserGroup::setWindowURLs(WindowURLLists windows) {
  // Empty windows are not stored: [[a], [], [b]] becomes [[a], [b]] with the flat list [a, b].
  std::erase_if(windows, [](const URLList& w) { return w.empty(); });
  // Has to come before windowURLs_ is assigned, because setURLs may clear it.
  setURLs(concatenated(windows));
  if (windows.empty())
    windowURLs_.reset();
  else
    windowURLs_ = std::move(windows);
}

WindowURLLists BrowserGroup::workingWindows() const {
  WindowURLLists windows;
  if (windowURLs_ && !windowURLs_->empty())
    windows = *windowURLs_;
  else if (!urls_.empty())
    windows.push_back(urls_);
  // At least one window comes back, possibly empty; addURL relies on that when it takes
  // windows.size() - 1.
  if (windows.empty()) windows.emplace_back();
  return windows;
}

// hadWindowURLs prevents the single window that workingWindows makes up from the flat list from
// being stored as a real split.
void BrowserGroup::writeBack(WindowURLLists windows, bool hadWindowURLs) {
  if (hadWindowURLs)
    setWindowURLs(std::move(windows));
  else
    setURLs(concatenated(windows));
}

void BrowserGroup::addURL(const std::string& url, std::optional<std::int64_t> window) {
  bool had = windowURLs_.has_value();
  auto windows = workingWindows();
  // A missing or out-of-range window means the last one: with two windows, 5 and -1 both go to
  // index 1.
  std::size_t target =
      window && inRange(*window, windows.size()) ? static_cast<std::size_t>(*window) : windows.size() - 1;
  windows[target].push_back(url);
  writeBack(std::move(windows), had);
}

void BrowserGroup::replaceURL(std::int64_t window, std::int64_t position, const std::string& url) {
  bool had = windowURLs_.has_value();
  auto windows = workingWindows();
  if (inRange(window, windows.size())) {
    auto& w = windows[static_cast<std::size_t>(window)];
    if (inRange(position, w.size())) w[static_cast<std::size_t>(position)] = url;
  }
  writeBack(std::move(windows), had);
}

// In a group with a split, removing a window's last URL removes the window on write-back, so later
// indices shift: taking (0, 0) from [[a], [b, c]] leaves [[b, c]], now window 0.
void BrowserGroup::removeURL(std::int64_t window, std::int64_t position) {
  bool had = windowURLs_.has_value();
  auto windows = workingWindows();
  if (inRange(window, windows.size())) {
    auto& w = windows[static_cast<std::size_t>(window)];
    if (inRange(position, w.size())) w.erase(w.begin() + position);
  }
  writeBack(std::move(windows), had);
}

BrowserGroup BrowserGroup::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  auto id = r.required<Uuid>("id");
  auto browserType = r.required<BrowserType>("browserType");
  auto profileDirectory = r.required<std::string>("profileDirectory");
  auto urls = r.required<URLList>("urls");
  // A stored split is taken as it stands, even if it does not add up to `urls`; workingWindows
  // then prefers the split.
  BrowserGroup g(id, std::move(urls), r.optional<WindowURLLists>("windowURLs"));
  g.browserType = browserType;
  g.profileDirectory = std::move(profileDirectory);
  g.windowArrangement = r.optionalOr("windowArrangement", WindowArrangement::none);
  g.preferredMonitor = r.optionalOr("preferredMonitor", std::string(kAnyMonitor));
  g.preferredDesktop = r.optional<std::int64_t>("preferredDesktop");
  g.savedWindowPosition = r.optional<Point>("savedWindowPosition");
  g.savedWindowSize = r.optional<Size>("savedWindowSize");
  g.desktopWasUserAssigned = r.optionalOr("desktopWasUserAssigned", false);
  g.monitorWasUserAssigned = r.optionalOr("monitorWasUserAssigned", false);
  return g;
}

Json BrowserGroup::toJson() const {
  return Writer()
      .set("id", id)
      .set("browserType", browserType)
      .set("profileDirectory", profileDirectory)
      .set("urls", urls_)
      .setOptional("windowURLs", windowURLs_)
      .set("windowArrangement", windowArrangement)
      .set("preferredMonitor", preferredMonitor)
      .setOptional("preferredDesktop", preferredDesktop)
      .setOptional("savedWindowPosition", savedWindowPosition)
      .setOptional("savedWindowSize", savedWindowSize)
      .set("desktopWasUserAssigned", desktopWasUserAssigned)
      .set("monitorWasUserAssigned", monitorWasUserAssigned)
      .take();
}

// Both URL members go in, so the same URLs split differently between windows are different input
// to the hash.
void BrowserGroup::hashInto(Hasher& h) const {
  h.addAll(id, browserType, profileDirectory, urls_, windowURLs_, windowArrangement, preferredMonitor, preferredDesktop,
           savedWindowPosition, savedWindowSize, desktopWasUserAssigned, monitorWasUserAssigned);
}

}  // namespace lw
