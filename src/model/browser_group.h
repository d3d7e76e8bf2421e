#pragma once
// One browser of a workspace: which browser and profile, its URLs (optionally divided into
// windows), and where its windows go.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/json_fwd.h"
#include "model/application_info.h"
#include "model/arrangement.h"
#include "model/browser_type.h"
#include "model/hashing.h"

namespace lw {

using URLList = std::vector<std::string>;
using WindowURLLists = std::vector<URLList>;

// `urls` and `windowURLs` are reachable only through the operations below, which keep the rule
// that assigning a different URL list forgets the division into windows. The operations store
// texts as given; they neither trim nor check them.
class BrowserGroup {
 public:
  // A new group: a fresh id and every other field at its default.
  BrowserGroup();
  // A group built whole (read from a file or merged); the URL lists are taken as they are.
  explicit BrowserGroup(Uuid id, URLList urls = {}, std::optional<WindowURLLists> windowURLs = std::nullopt);

  Uuid id;
  BrowserType browserType = BrowserType::none;
  std::string profileDirectory;
  WindowArrangement windowArrangement = WindowArrangement::none;
  std::string preferredMonitor{kAnyMonitor};
  std::optional<std::int64_t> preferredDesktop;
  std::optional<Point> savedWindowPosition;
  std::optional<Size> savedWindowSize;
  bool desktopWasUserAssigned = false;
  bool monitorWasUserAssigned = false;

  const URLList& urls() const { return urls_; }
  const std::optional<WindowURLLists>& windowURLs() const { return windowURLs_; }

  // Assigns every URL as one list; a list that differs from the current one drops `windowURLs`.
  void setURLs(URLList urls);
  // Sets the per-window lists (empty windows dropped) and `urls` as their concatenation.
  void setWindowURLs(WindowURLLists windows);
  // Appends to that window (counted from 0); an absent or out-of-range window means the last one.
  void addURL(const std::string& url, std::optional<std::int64_t> window = std::nullopt);
  // Replaces or removes the URL at a position of a window; out of range changes no URL.
  void replaceURL(std::int64_t window, std::int64_t position, const std::string& url);
  void removeURL(std::int64_t window, std::int64_t position);

  static BrowserGroup fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const BrowserGroup&) const = default;

 private:
  WindowURLLists workingWindows() const;
  void writeBack(WindowURLLists windows, bool hadWindowURLs);

  URLList urls_;
  std::optional<WindowURLLists> windowURLs_;
};

}  // namespace lw
