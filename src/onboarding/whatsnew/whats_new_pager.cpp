/*
 * Steps through an entry's pages and reports views and closes to the manager. Every page change
 * passes through `setIndex`, which checks the range, stores the index, records the view and then
 * runs the callback.
 */
#include "onboarding/whatsnew/whats_new_pager.h"

#include "ui/main/whats_new_manager.h"

namespace lw {

WhatsNewPager::WhatsNewPager(WhatsNewManager& manager, WhatsNewVersion entry)
    : manager_(manager), entry_(std::move(entry)) {}

// With three features, 0 to 2 give their ids and 3 the closing id if there is a closing action;
// other indices give an empty string.
std::string WhatsNewPager::slideId(int index) const {
  if (isClosingPage(index)) return kClosingSlideId;
  if (index < 0 || index >= featureCount()) return {};
  return entry_.features[static_cast<std::size_t>(index)].id;
}

void WhatsNewPager::showPrevious() {
  if (currentIndex_ > 0) setIndex(currentIndex_ - 1);
}

void WhatsNewPager::showNextOrFinish() {
  if (isLastSlide()) {
    manager_.recordDismiss(true, currentIndex_);
    return;
  }
  setIndex(currentIndex_ + 1);
}

void WhatsNewPager::close() { manager_.recordDismiss(isLastSlide(), currentIndex_); }

bool WhatsNewPager::handleLeftArrow() {
  if (currentIndex_ <= 0) return false;
  setIndex(currentIndex_ - 1);
  return true;
}

bool WhatsNewPager::handleRightArrow() {
  // Unlike `showNextOrFinish`, the arrow key never closes the sheet.
  if (isLastSlide()) return false;
  setIndex(currentIndex_ + 1);
  return true;
}

void WhatsNewPager::recordCtaClicked(const std::string& ctaType) { manager_.recordCtaClicked(ctaType); }

void WhatsNewPager::finishFromClosingSlide() { manager_.recordDismiss(true, currentIndex_); }

void WhatsNewPager::setIndex(int index) {
  // Staying on the same page returns here, so it is not recorded as another view.
  if (index == currentIndex_ || index < 0 || index >= totalSlides()) return;
  currentIndex_ = index;
  recordCurrentSlide();
  if (onIndexChanged_) onIndexChanged_();
}

void WhatsNewPager::recordCurrentSlide() { manager_.recordSlideViewed(currentIndex_, slideId(currentIndex_)); }

}  // namespace lw
