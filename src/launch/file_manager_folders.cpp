/*
 * Opens a workspace's folders in the file manager and moves their windows to the saved frames,
 * giving a verdict for each distinct folder. openFileManagerFolders first drops unusable paths,
 * then matches the rest against the windows already open, so that those are only moved and the
 * others are opened one by one. Both routes end in applyFileManagerWindowFrame, which requests a
 * frame and polls until it lands. The process id learned from the file manager is kept in
 * ownerPid_ and widens the later window searches. The waits block the calling thread.
 */
#include "launch/file_manager_folders.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <set>

#include "base/files.h"
#include "base/log.h"
#include "capture/file_manager_capture.h"
#include "launch/launch_timings.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/running_applications.h"
#include "platform/filemanager/file_manager.h"

namespace lw {

namespace fs = std::filesystem;

namespace {

// Largest difference allowed for each of x, y, width and height, bounds included: 100 against 102
// matches, 100 against 102.5 does not.
constexpr double kTolerance = 2.0;

// Compares by Unicode case folding and not byte by byte, so "STRASSE" equals "straße" too.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
  auto ua = icu::UnicodeString::fromUTF8(a);
  auto ub = icu::UnicodeString::fromUTF8(b);
  return ua.caseCompare(ub, U_FOLD_CASE_DEFAULT) == 0;
}

bool within(const Rect& a, const Rect& b) {
  return std::abs(a.origin.x - b.origin.x) <= kTolerance && std::abs(a.origin.y - b.origin.y) <= kTolerance &&
         std::abs(a.size.width - b.size.width) <= kTolerance && std::abs(a.size.height - b.size.height) <= kTolerance;
}

// The path is normalized first because the filename of a path ending in a slash is empty:
// "/a/Docs/" gives "Docs".
std::string folderTitle(const std::string& path) {
  return fs::path(FileManagerFolders::normalizedFolderPath(path)).filename().string();
}

}  // namespace

FileManagerFolders::FileManagerFolders(Dependencies deps) : deps_(std::move(deps)) {}

std::optional<std::string> FileManagerFolders::folderIdentityKey(const std::string& path) {
  return files::fileIdentity(path);
}

// Works on the text alone and never touches the disk, so links stay unresolved: "/a/b/../c/"
// becomes "/a/c". The size test keeps the root "/" from being emptied.
std::string FileManagerFolders::normalizedFolderPath(const std::string& path) {
  std::string out = fs::path(path).lexically_normal().string();
  while (out.size() > 1 && out.ends_with('/')) out.pop_back();
  return out;
}

// Splits the candidates into those a window already shows and those still to open, as indexes into
// the two input lists. With candidates A, B, A and windows "?", B, alreadyOpen holds 1 → 1 and
// toOpen holds 0.
FileManagerWindowMatch FileManagerFolders::matchOpenFileManagerWindows(const std::vector<std::string>& candidatePaths,
                                                                       const std::vector<std::string>& windowPaths) {
  // The file identity lets two spellings of one folder match. A path without an identity falls
  // back to its normalized text, marked with a prefix.
  auto keyOf = [](const std::string& path) {
    if (auto identity = folderIdentityKey(path)) return *identity;
    return "path:" + normalizedFolderPath(path);
  };
  std::map<std::string, std::size_t> windowByKey;
  // emplace keeps the first entry for a key, so of two windows on one folder the earlier in the
  // list is used. "?" stands for a window without a known folder and must match nothing.
  for (std::size_t i = 0; i < windowPaths.size(); ++i)
    if (windowPaths[i] != "?") windowByKey.emplace(keyOf(windowPaths[i]), i);

  FileManagerWindowMatch match;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < candidatePaths.size(); ++i) {
    std::string key = keyOf(candidatePaths[i]);
    // A repeated folder goes into neither result, so it is opened or moved once and gets a single
    // verdict.
    if (!seen.insert(key).second) continue;
    if (auto it = windowByKey.find(key); it != windowByKey.end()) {
      match.alreadyOpen.emplace(i, it->second);
    } else {
      match.toOpen.push_back(i);
    }
  }
  return match;
}

// Shortens a path under the home folder for messages: with home "/home/u", "/home/u/Docs/" becomes
// "~/Docs". The slash in the prefix test keeps "/home/user2" from matching. A path outside home
// comes back exactly as given.
std::string FileManagerFolders::displayPath(const std::string& path) const {
  if (deps_.home.empty()) return path;
  const std::string home = normalizedFolderPath(deps_.home.string());
  const std::string normal = normalizedFolderPath(path);
  if (normal == home) return "~";
  if (home != "/" && normal.starts_with(home + "/")) return "~" + normal.substr(home.size());
  return path;
}

// Verdicts come out grouped, not in workspace order: rejected folders first, then those already
// open, then the newly opened ones.
std::vector<FileManagerFolders::FolderVerdict> FileManagerFolders::openFileManagerFolders(
    const BrowserProfile& workspace) {
  std::vector<const FolderItem*> candidates;
  std::vector<FolderVerdict> verdicts;
  for (const auto& folder : workspace.folders) {
    if (!folder.isEnabled || !folder.openInFileManager) continue;
    // A relative text could be taken for an option by the program that opens it.
    std::error_code ec;
    const std::string shown = displayPath(folder.path);
    std::optional<std::string> why;
    if (!fs::path(folder.path).is_absolute())
      why = "the folder " + shown + " is not a full path";
    else if (!fs::exists(folder.path, ec))
      why = "the folder " + shown + " does not exist";
    else if (!fs::is_directory(folder.path, ec))
      why = shown + " is not a folder";
    if (why) {
      log::line("⚠️ Folder skipped: " + *why);
      verdicts.push_back({shown, FolderVerdict::Kind::failed, *why});
      continue;
    }
    candidates.push_back(&folder);
  }
  if (candidates.empty()) return verdicts;
  const auto frameVerdict = [](FrameResult result) {
    switch (result) {
      case FrameResult::restored:
        return FolderVerdict::Kind::placed;
      case FrameResult::offTarget:
        return FolderVerdict::Kind::offTarget;
      case FrameResult::noWindow:
        break;
    }
    return FolderVerdict::Kind::noWindow;
  };

  std::vector<std::string> paths;
  for (const auto* folder : candidates) paths.push_back(folder->path);
  // A folder the file manager already shows is moved to its frame, not opened a second time.
  auto open = deps_.fileManager.openFolderWindows();
  std::vector<std::string> windowPaths;
  std::vector<fs::path> shownFolders;
  // Without an answer both lists stay empty, so every candidate counts as not open and is opened.
  if (open) {
    for (const auto& window : open->windows) {
      // A window without folders still gets an entry in both lists, because the index found by the
      // match is used again on the windows looked up from shownFolders. Only a window's first
      // folder is considered.
      windowPaths.push_back(window.empty() ? std::string("?") : window.front().string());
      shownFolders.push_back(window.empty() ? fs::path() : window.front());
    }
    // Has to be stored before fileManagerOwners is called below, which adds this process to its
    // set.
    ownerPid_ = open->ownerPid;
  }
  auto match = matchOpenFileManagerWindows(paths, windowPaths);
  log::line("📁 Opening " + std::to_string(match.toOpen.size()) + " saved folder(s) in the file manager");

  if (!match.alreadyOpen.empty()) {
    const auto windows = fileManagerWindowsOfFolders(deps_.windows, fileManagerOwners(), shownFolders);
    for (const auto& [index, windowIndex] : match.alreadyOpen) {
      const FolderItem& folder = *candidates[index];
      const auto window = windows[windowIndex];
      log::line("📁 Already open in the file manager: '" + folder.name + "'" +
                (window ? "" : " (its window is not known here)"));
      auto kind = FolderVerdict::Kind::alreadyOpen;
      // A folder without a saved frame stays alreadyOpen even when its window is unknown. With a
      // saved frame, an unknown window gives noWindow, and otherwise the frame's landing decides
      // between placed and offTarget.
      if (folder.savedWindowFrame)
        kind = !window ? FolderVerdict::Kind::noWindow
               : applyFileManagerWindowFrame(*window, folder.name, *folder.savedWindowFrame)
                   ? FolderVerdict::Kind::placed
                   : FolderVerdict::Kind::offTarget;
      verdicts.push_back({displayPath(folder.path), kind, {}});
    }
  }

  // One folder is opened and framed before the next is requested. The window is found by title
  // from the front, so "/a/Docs" and "/b/Docs", both titled "Docs", could be confused if they were
  // opened together.
  for (std::size_t index : match.toOpen) {
    const FolderItem& folder = *candidates[index];
    deps_.fileManager.showFolders({fs::path(folder.path)});
    log::line("📁 Asked the file manager to open '" + folder.name + "'");
    auto kind = FolderVerdict::Kind::opened;
    if (folder.savedWindowFrame) {
      // The pause is needed only for a frame; a folder without one goes straight to the next.
      deps_.clock.sleepFor(launch_timings::folderSettleAfterOpen);
      kind = frameVerdict(restoreFrontFileManagerWindowFrame(folder, *folder.savedWindowFrame));
    }
    verdicts.push_back({displayPath(folder.path), kind, {}});
  }
  return verdicts;
}

// Joins the processes with the file manager's identity and the one that reported the open windows,
// so either source is enough. The set is empty when neither knows a process.
std::set<pid_t> FileManagerFolders::fileManagerOwners() const {
  std::set<pid_t> owners;
  for (const auto& app : deps_.running.runningApplications())
    if (app.appIdentity == apps::app_identities::kFileManager) owners.insert(app.pid);
  if (ownerPid_ > 0) owners.insert(ownerPid_);
  return owners;
}

// Gives nothing for a window whose kind is unknown or other, so those never take a folder's frame.
// An unreadable title becomes an empty string.
std::optional<std::pair<std::string, platform::WindowNumber>> FileManagerFolders::titledWindow(
    platform::WindowNumber window) const {
  auto kind = deps_.windows.kind(window);
  if (!kind || *kind == platform::WindowKind::other) return std::nullopt;
  return std::make_pair(deps_.windows.title(window).value_or(""), window);
}

// Polls for a window of the file manager titled like the folder's last path component. The list is
// scanned before the wait is checked, so there is at least one scan, and one more after the last
// sleep: a wait of 3 with a poll of 1 would give four scans.
FileManagerFolders::FrameResult FileManagerFolders::restoreFrontFileManagerWindowFrame(const FolderItem& folder,
                                                                                       const Rect& savedFrame) {
  const std::string title = folderTitle(folder.path);
  const std::string& name = folder.name;
  bool fileManagerRunning = false;
  Seconds waited{0};
  for (;;) {
    // Read again each round, since the file manager may start only in answer to the request to
    // open the folder.
    const std::set<pid_t> owners = fileManagerOwners();
    // Stays true once an owner was seen; it only selects the message logged after the wait.
    fileManagerRunning = fileManagerRunning || !owners.empty();
    // Front to back: a window just opened for the folder is the front one of its title.
    for (const auto& entry : deps_.windows.windowList(false)) {
      if (!owners.contains(entry.ownerPid)) continue;
      auto titled = titledWindow(entry.windowNumber);
      if (titled && equalIgnoringCase(titled->first, title))
        return applyFileManagerWindowFrame(titled->second, name, savedFrame) ? FrameResult::restored
                                                                             : FrameResult::offTarget;
    }
    if (waited >= launch_timings::folderWindowWait) break;
    deps_.clock.sleepFor(launch_timings::folderWindowPoll);
    waited += launch_timings::folderWindowPoll;
  }
  if (!fileManagerRunning) {
    log::line("📁 [FRAME] Finder not running — cannot restore frame for '" + name + "'");
  } else {
    log::line("📁 [FRAME] No Finder window titled '" + title + "' — cannot restore frame for '" + name + "'");
  }
  return FrameResult::noWindow;
}

bool FileManagerFolders::applyFileManagerWindowFrame(platform::WindowNumber window, const std::string& name,
                                                     const Rect& savedFrame) {
  const double height = deps_.primaryScreenHeight();
  // Saved frames measure y upward from the bottom of the primary screen, window frames downward
  // from its top. On a screen 1000 high, a saved y of 100 with height 300 becomes 1000 - 100 - 300
  // = 600.
  const Rect target(savedFrame.origin.x, height - savedFrame.origin.y - savedFrame.size.height, savedFrame.size.width,
                    savedFrame.size.height);
  deps_.windows.setFrame(window, target);

  // The window manager applies requests asynchronously: read back until it lands or the wait ends.
  std::optional<Rect> landed = deps_.windows.frame(window);
  Seconds waited{0};
  // A frame that cannot be read counts as not landed, so polling goes on. The time counted is the
  // sum of the sleeps, not the time spent reading.
  while (!(landed && within(*landed, target)) && waited < launch_timings::folderVerifyWait) {
    deps_.clock.sleepFor(launch_timings::folderVerifyPoll);
    waited += launch_timings::folderVerifyPoll;
    landed = deps_.windows.frame(window);
  }
  const bool restored = landed && within(*landed, target);
  // The two rectangles in this message use different y directions: the saved frame is printed as
  // stored, the landed one as read from the window. Flip one before comparing them.
  std::string line = std::string("📁 [FRAME] ") + (restored ? "Restored" : "⚠️ Off-target for") +
                     " Finder window '" + name + "' → NS=" + rectLogDescription(savedFrame);
  if (!restored) line += " (landed AX " + (landed ? rectLogDescription(*landed) : std::string("unreadable")) + ")";
  log::line(line);
  return restored;
}

}  // namespace lw
