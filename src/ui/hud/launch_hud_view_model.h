#pragma once
// What the heads-up card shows for one state: its badge, title, subtitle, click hint and, while the
// user is asked whether to stop a launch, the question, its keys and its two answers. Qt-free; the
// card paints it.

#include <optional>
#include <string>
#include <vector>

#include "hud/launch_outcome.h"

namespace lw {

enum class HUDBadge { loadingRing, checkmark, information, warning, error, question };

// One piece of the cancel question's key row: a key cap or a plain text.
struct HUDKeyHint {
  std::string text;
  bool isKeyCap = false;
  bool operator==(const HUDKeyHint&) const = default;
};

struct LaunchHUDViewModel {
  LaunchHUDViewModel(const HUDState& state, bool confirmingCancel);

  bool confirmingCancel = false;
  HUDBadge badge = HUDBadge::loadingRing;
  std::string title;
  std::string subtitle;  // empty for the cancel question
  int subtitleMaxLines = 1;
  std::optional<std::string> hint;
  // The quoted workspace name the question carries (for the translated question text).
  std::string questionName;
  // The question's keys, one group per answer ("Y or Return to cancel"); empty for other cards.
  std::vector<std::vector<HUDKeyHint>> keyHintGroups;
  // The question's buttons, in the order they stand: going back, then cancelling.
  std::string keepOpeningTitle;
  std::string confirmCancelTitle;
  // Whether the card grows into a second subtitle line.
  bool subtitleKeepsFullHeight() const { return subtitleMaxLines > 1; }
};

}  // namespace lw
