#pragma once
// The folders open in file-manager windows, as workspace folders with the window's frame.
// Which folder a window shows comes from a source; no file manager here tells it, so the
// application's source says so and gives none (guessing from window titles would be wrong).

#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "capture/capture_report.h"
#include "model/folder_item.h"

namespace lw {

struct CaptureScreens;

class FolderWindowSource {
 public:
  virtual ~FolderWindowSource() = default;
  // The answer to "how many folder windows are open", as text; none when it cannot be asked
  // (the source records the unreadable warning when asking failed).
  virtual std::optional<std::string> windowCountText(CaptureReport& report) = 0;
  // The folder window `number` (from 1) shows, as text; none when it cannot be read.
  virtual std::optional<std::string> folderText(int number) = 0;
  // The top-left frames of the file manager's windows, in the same order as the numbers.
  virtual std::vector<Rect> windowFrames() = 0;
};

class UnavailableFolderWindowSource final : public FolderWindowSource {
 public:
  std::optional<std::string> windowCountText(CaptureReport& report) override;
  std::optional<std::string> folderText(int) override { return std::nullopt; }
  std::vector<Rect> windowFrames() override { return {}; }
};

// One folder per folder window, in window order; windows that show no folder are skipped and
// recorded once as unreadable.
std::vector<FolderItem> captureFinderFolders(FolderWindowSource& source, const CaptureScreens& screens,
                                             CaptureReport& report);

}  // namespace lw
