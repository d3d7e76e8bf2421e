/*
 * Turns one launch state into the finished texts, badge and line limits of a card. The constructor
 * does all the work: the cancel question is built first and returns early, while the other cards
 * visit the state's variant, one branch per kind of state, and then ask the state for its click
 * action. There is no update path here, so a changed state needs a new model.
 */
#include "ui/hud/launch_hud_view_model.h"

#include <type_traits>

#include "hud/hud_format.h"

namespace lw {

namespace {

constexpr int kTitleLimit = 40;

// `fixed` must be the same words the caller puts around the name, spaces included, so a reworded
// title has to change in both places.
std::string named(const std::string& profileName, const std::string& fixed) {
  return HUDFormat::quotedTitleName(profileName, kTitleLimit, fixed);
}

}  // namespace

LaunchHUDViewModel::LaunchHUDViewModel(const HUDState& state, bool confirming) : confirmingCancel(confirming) {
  if (confirming) {
    badge = HUDBadge::question;
    questionName = state.quotedProfileName();
    title = "Cancel opening " + questionName + "?";
    // The question sets no subtitle, and a limit of 0 keeps subtitleKeepsFullHeight() false.
    subtitleMaxLines = 0;
    keyHintGroups = {{{"Y", true}, {"or", false}, {"Return", true}, {"to cancel", false}},
                     {{"N", true}, {"or", false}, {"Esc", true}, {"to continue", false}}};
    keepOpeningTitle = "No";
    confirmCancelTitle = "Yes";
    return;
  }
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, HUDState::Loading>) {
          badge = HUDBadge::loadingRing;
          title = "Opening " + named(s.profileName, "Opening ");
          // With two further apps opening, step three of seven reads "Launching App and 2 more… (3
          // of 7)"; with none, the middle part is empty.
          const std::string more = s.alsoOpening > 0 ? " and " + std::to_string(s.alsoOpening) + " more" : "";
          subtitle = "Launching " + s.currentApp + more + "\u2026 (" + std::to_string(s.position) + " of " +
                     std::to_string(s.total) + ")";
          subtitleMaxLines = 1;
        } else if constexpr (std::is_same_v<T, HUDState::Success>) {
          badge = HUDBadge::checkmark;
          title = named(s.profileName, " is ready") + " is ready";
          subtitle = HUDFormat::successDetail(s.appCount, s.spaceCount);
          subtitleMaxLines = 1;
        } else if constexpr (std::is_same_v<T, HUDState::PartialError>) {
          badge = HUDBadge::warning;
          title = named(s.profileName, " partially opened") + " partially opened";
          subtitle = HUDFormat::failureDetail(s.failed);
          subtitleMaxLines = 4;
        } else if constexpr (std::is_same_v<T, HUDState::PartialPlacement>) {
          badge = containsWarning(s.unplaced) ? HUDBadge::warning : HUDBadge::information;
          title = HUDFormat::placementTitle(s.profileName, s.unplaced);
          subtitle = HUDFormat::explanation(s.unplaced);
          subtitleMaxLines = 2;
        } else if constexpr (std::is_same_v<T, HUDState::NeedsBrowserProfile>) {
          badge = HUDBadge::warning;
          title = named(s.profileName, " opened, tabs skipped") + " opened, tabs skipped";
          subtitle = "Pick which " + s.browserName +
                     " profile this workspace's tabs belong to \u2014 they stay closed until you do";
          subtitleMaxLines = 2;
        } else if constexpr (std::is_same_v<T, HUDState::Cancelled>) {
          badge = HUDBadge::information;
          title = named(s.profileName, " cancelled") + " cancelled";
          subtitle = "Nothing more opens; what already opened stays open";
          subtitleMaxLines = 2;
        } else {
          // Takes every remaining alternative: a new state without a profileName and a reason
          // stops compiling here, and one that has both shows as an error until it gets its own
          // branch.
          badge = HUDBadge::error;
          title = "Could not open " + named(s.profileName, "Could not open ");
          subtitle = s.reason;
          subtitleMaxLines = 2;
        }
      },
      state.value);
  // There is no settings pane to open here, so only the main-window action earns a hint.
  if (state.clickAction() == HUDClickAction::openMainWindow) hint = "Click to open Larchwise";
}

}  // namespace lw
