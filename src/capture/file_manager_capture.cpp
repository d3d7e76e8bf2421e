/*
 * Turns the folders shown in file-manager windows into workspace folder items with bottom-left
 * window frames. captureFileManagerFolders drives a FolderWindowSource in a fixed order: the
 * count, then the frames, then each folder by number. FileManagerFolderWindowSource depends on
 * that order, because counting is what stores the folders and the owner's process id that its
 * other methods read. Folders and frames share one index, so an unknown frame keeps its place as
 * an empty entry.
 */
#include "capture/file_manager_capture.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>

#include "base/log.h"
#include "capture/capture_output.h"
#include "platform/apps/app_identity.h"
#include "platform/apps/running_applications.h"
#include "platform/filemanager/file_manager.h"
#include "spaces/window_filters.h"

namespace lw {

namespace {
// from_chars takes no leading plus, so one is stripped first. The whole text must be a number:
// "+3" gives 3, while "3 windows", empty text and a value too large for long long give none.
std::optional<long long> integerOf(const std::string& text) {
  std::string_view digits(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::string> UnavailableFolderWindowSource::windowCountText(CaptureReport&) {
  log::event("\U0001F4F8", "CAPTURE",
             "open folders are not captured: no file manager here tells which folder a "
             "window shows");
  return std::nullopt;
}

namespace {
// Unicode case folding makes "ÉTUDES" equal "études", which lowering single bytes of UTF-8 would
// miss.
bool sameFolderTitle(const std::string& a, const std::string& b) {
  return icu::UnicodeString::fromUTF8(a).caseCompare(icu::UnicodeString::fromUTF8(b), U_FOLD_CASE_DEFAULT) == 0;
}
}  // namespace

// The result has one slot per folder, in folder order. Only the last path component is compared,
// so /a/src and /b/src both look for the title "src": the first takes the frontmost such window,
// the second the next one, as the title cannot tell them apart.
std::vector<std::optional<platform::WindowNumber>> fileManagerWindowsOfFolders(
    const platform::WindowSystem& windows, const std::set<pid_t>& owners,
    const std::vector<std::filesystem::path>& folders) {
  std::vector<std::optional<platform::WindowNumber>> out(folders.size());
  if (owners.empty()) return out;
  const auto list = windows.windowList(false);
  std::set<platform::WindowNumber> taken;
  for (std::size_t i = 0; i < folders.size(); ++i) {
    // An empty path would look for an empty title and so claim a window that has none, since a
    // missing title is read as empty text.
    if (folders[i].empty()) continue;
    const std::string title = folders[i].filename().string();
    for (const auto& entry : list) {
      if (!owners.contains(entry.ownerPid) || taken.contains(entry.windowNumber)) continue;
      if (!sameFolderTitle(entry.title.value_or(""), title)) continue;
      out[i] = entry.windowNumber;
      taken.insert(entry.windowNumber);
      break;
    }
  }
  return out;
}

// The file manager, the window system and the applications are borrowed and must outlive this
// source; only the note flag is shared ownership. Without a flag, the note is added each time it
// applies.
FileManagerFolderWindowSource::FileManagerFolderWindowSource(FileManager& fileManager,
                                                             const platform::WindowSystem& windows,
                                                             const platform::RunningApplications* apps,
                                                             std::shared_ptr<std::atomic<bool>> noteGiven)
    : fileManager_(fileManager), windows_(windows), apps_(apps), noteGiven_(std::move(noteGiven)) {}

bool FileManagerFolderWindowSource::fileManagerWindowOpen() const {
  // Without the running applications nothing tells a file manager's window apart: assume one is.
  if (!apps_) return true;
  for (const auto& entry : windows_.windowList(true)) {
    auto app = apps_->application(entry.ownerPid);
    // A window whose owner is not a known application does not count as a file manager's.
    if (app && app->appIdentity == apps::app_identities::kFileManager) return true;
  }
  return false;
}

// Failing to learn the folders is a warning only if a file manager's window is open, as the
// workspace then lacks something visible; otherwise it is just a note.
std::optional<std::string> FileManagerFolderWindowSource::windowCountText(CaptureReport& report) {
  auto open = fileManager_.openFolderWindows();
  if (!open) {
    if (fileManagerWindowOpen()) {
      log::event("\U0001F4F8", "CAPTURE", "open folders could not be read: no file manager tells them");
      report.addWarningOnce(kOpenFoldersUnreadableWarning);
    } else {
      log::event("\U0001F4F8", "CAPTURE", "open folders not captured: no file manager tells them, none is open");
      // exchange returns the former value, so of all captures sharing the flag only the first adds
      // the note, even if two get here at once.
      if (!noteGiven_ || !noteGiven_->exchange(true)) report.addNote(kOpenFoldersNotToldNote);
    }
    return std::nullopt;
  }
  ownerPid_ = open->ownerPid;
  // Windows without a folder get no number: windows showing [/a, /b], [] and [/c] leave /a and /c,
  // the count is "2", and number 2 is /c.
  folders_.clear();
  for (const auto& window : open->windows)
    if (!window.empty()) folders_.push_back(window.front());  // a window's first tab speaks for it
  return std::to_string(folders_.size());
}

std::optional<std::string> FileManagerFolderWindowSource::folderText(int number) {
  // The test against 1 runs first, so a negative number never reaches the cast, where it would
  // become a huge index.
  if (number < 1 || static_cast<std::size_t>(number) > folders_.size()) return std::nullopt;
  return folders_[static_cast<std::size_t>(number - 1)].string();
}

std::vector<std::optional<Rect>> FileManagerFolderWindowSource::windowFrames() {
  std::vector<std::optional<Rect>> frames;
  std::set<pid_t> owners;
  // Without a process id there is no owner to match, and every folder gets an empty frame.
  if (ownerPid_ > 0) owners.insert(ownerPid_);
  for (const auto& window : fileManagerWindowsOfFolders(windows_, owners, folders_))
    frames.push_back(window ? windows_.frame(*window) : std::nullopt);
  return frames;
}

std::vector<FolderItem> captureFileManagerFolders(FolderWindowSource& source, const CaptureScreens& screens,
                                                  CaptureReport& report) {
  auto countText = source.windowCountText(report);
  auto count = countText ? integerOf(trimmedOutput(*countText)) : std::nullopt;
  // No answer, text that is no number, zero and a negative count all end in an empty list. Any
  // warning about it is left to the source, which knows why.
  if (!count || *count <= 0) {
    log::line("  \u26A0\uFE0F No Finder windows open");
    return {};
  }
  log::line("  \U0001F4CB Found " + std::to_string(*count) + " Finder window(s)");
  const auto frames = source.windowFrames();
  std::size_t known = 0;
  for (const auto& f : frames) known += f ? 1 : 0;
  log::line("  \U0001F4CB Found " + std::to_string(known) + " Finder AX window(s)");

  std::vector<FolderItem> folders;
  for (long long i = 0; i < *count; ++i) {
    // Folders are numbered from 1 but frames are indexed from 0, so folder 1 goes with frames[0].
    auto text = source.folderText(static_cast<int>(i + 1));
    if (!text) {
      report.addWarningOnce(kUnreadableTabsOrFoldersWarning);
      continue;
    }
    std::string path = trimmedOutput(*text);
    // "/srv/docs/" becomes "/srv/docs" with the name "docs". A lone "/" becomes empty and is
    // skipped by the next test, as is text that is not an absolute path.
    if (path.ends_with('/')) path.pop_back();
    if (path.empty() || !path.starts_with('/')) continue;
    std::string name = path.substr(path.find_last_of('/') + 1);
    // This happens when a slash is still left at the end: "/srv//" is cut to "/srv/", nothing
    // follows its last slash, and the whole path serves as the name.
    if (name.empty()) name = path;

    std::optional<Rect> frame;
    if (static_cast<std::size_t>(i) < frames.size() && frames[static_cast<std::size_t>(i)]) {
      const Rect& ax = *frames[static_cast<std::size_t>(i)];
      auto match = convertWindowFrame(screens, ax.origin.x, ax.origin.y, ax.size.width, ax.size.height);
      // A frame whose converted y is below -50 is dropped, but the folder is still captured: -50
      // keeps its frame, -51 does not.
      if (match.bottomLeftOrigin.y >= -50) {
        frame = Rect{match.bottomLeftOrigin, ax.size};
        log::line("  \U0001F4C1 Finder window[" + std::to_string(i) + "] AX=(" + wholeText(ax.origin.x) + "," +
                  wholeText(ax.origin.y) + ") \u2192 NS=(" + wholeText(match.bottomLeftOrigin.x) + "," +
                  wholeText(match.bottomLeftOrigin.y) + ") " + wholeText(ax.size.width) + "\u00D7" +
                  wholeText(ax.size.height));
      }
    }
    FolderItem item;
    item.id = Uuid::random();
    item.name = name;
    item.path = path;
    item.isEnabled = true;
    item.openInFileManager = true;
    item.savedWindowFrame = frame;
    folders.push_back(std::move(item));
    log::line("  \U0001F4C1 Captured folder: '" + name + "' frame=" + (frame ? "yes" : "none"));
  }
  return folders;
}

}  // namespace lw
