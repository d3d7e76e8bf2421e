#pragma once
// The what's-new sheet's paging over one entry: one page per feature, then the closing page when
// the entry has a closing action. Reports each page that comes on screen and every close to the
// manager; the sheet closes only through it. Qt-free; main thread only.

#include <functional>
#include <string>

#include "ui/main/whats_new_catalogue.h"

namespace lw {

class WhatsNewManager;

class WhatsNewPager {
 public:
  static constexpr const char* kClosingSlideId = "get-started";

  WhatsNewPager(WhatsNewManager& manager, WhatsNewVersion entry);

  const WhatsNewVersion& entry() const { return entry_; }
  int currentIndex() const { return currentIndex_; }
  int totalSlides() const { return static_cast<int>(entry_.pageCount()); }
  int featureCount() const { return static_cast<int>(entry_.features.size()); }
  bool isLastSlide() const { return currentIndex_ + 1 == totalSlides(); }
  bool isClosingPage(int index) const { return entry_.getStartedAction && index == featureCount(); }
  std::string slideId(int index) const;

  // Runs after every change of the current page.
  void setOnIndexChanged(std::function<void()> callback) { onIndexChanged_ = std::move(callback); }

  // The sheet came on screen.
  void appeared() { recordCurrentSlide(); }
  void showPrevious();
  // "Done" on the last page closes as completed; elsewhere "Next".
  void showNextOrFinish();
  // The close button or Escape: completed only on the last page.
  void close();
  // Arrow keys; false when the press is not handled (the first page's left, the last page's right).
  bool handleLeftArrow();
  bool handleRightArrow();

  // The closing slide's button.
  void recordCtaClicked(const std::string& ctaType);
  void finishFromClosingSlide();

 private:
  void setIndex(int index);
  void recordCurrentSlide();

  WhatsNewManager& manager_;
  WhatsNewVersion entry_;
  int currentIndex_ = 0;
  std::function<void()> onIndexChanged_;
};

}  // namespace lw
