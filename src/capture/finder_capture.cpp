/*
 * Builds workspace folder items from a FolderWindowSource, and implements the source for a desktop
 * where folders cannot be asked for. captureFinderFolders asks for the count first and stops there
 * if it gets none; otherwise it reads all frames once and then the folders one by one. A folder
 * that cannot be read costs only its own entry.
 */
#include "capture/finder_capture.h"

#include <charconv>

#include "base/log.h"
#include "capture/capture_output.h"
#include "spaces/window_filters.h"

namespace lw {

namespace {
// Accepts only text that is a number from start to end, with one optional plus that from_chars
// itself would refuse.
std::optional<long long> integerOf(const std::string& text) {
  std::string_view digits(text);
  if (digits.starts_with('+')) digits.remove_prefix(1);
  long long value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}
}  // namespace

// The report stays untouched: nothing was asked, so no reading failed.
std::optional<std::string> UnavailableFolderWindowSource::windowCountText(CaptureReport&) {
  log::event("\U0001F4F8", "CAPTURE",
             "open folders are not captured: no file manager here tells which folder a "
             "window shows");
  return std::nullopt;
}

std::vector<FolderItem> captureFinderFolders(FolderWindowSource& source, const CaptureScreens& screens,
                                             CaptureReport& report) {
  auto countText = source.windowCountText(report);
  auto count = countText ? integerOf(trimmedOutput(*countText)) : std::nullopt;
  if (!count || *count <= 0) {
    log::line("  \u26A0\uFE0F No Finder windows open");
    return {};
  }
  log::line("  \U0001F4CB Found " + std::to_string(*count) + " Finder window(s)");
  const auto frames = source.windowFrames();
  log::line("  \U0001F4CB Found " + std::to_string(frames.size()) + " Finder AX window(s)");

  std::vector<FolderItem> folders;
  for (long long i = 0; i < *count; ++i) {
    // The source counts from 1, the frame list from 0.
    auto text = source.folderText(static_cast<int>(i + 1));
    if (!text) {
      report.addWarningOnce(kUnreadableTabsOrFoldersWarning);
      continue;
    }
    std::string path = trimmedOutput(*text);
    // Only one slash is cut; a lone "/" becomes empty and is skipped below.
    if (path.ends_with('/')) path.pop_back();
    if (path.empty() || !path.starts_with('/')) continue;
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.empty()) name = path;

    std::optional<Rect> frame;
    // A source may give fewer frames than folders; those past the end are captured without one.
    if (static_cast<std::size_t>(i) < frames.size()) {
      const Rect& ax = frames[static_cast<std::size_t>(i)];
      auto match = convertAXFrame(screens, ax.origin.x, ax.origin.y, ax.size.width, ax.size.height);
      if (match.bottomLeftOrigin.y >= -50) {
        // Only the origin is converted; the size is the same in both coordinate systems.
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
    item.openInFinder = true;
    item.savedWindowFrame = frame;
    folders.push_back(std::move(item));
    log::line("  \U0001F4C1 Captured folder: '" + name + "' frame=" + (frame ? "yes" : "none"));
  }
  return folders;
}

}  // namespace lw
