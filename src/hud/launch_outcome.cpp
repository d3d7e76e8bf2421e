/*
 * Turns the result of opening a workspace into the one state the card shows, and derives from that
 * state how long it stays and what a click does. Facts about each unplaced reason sit in parallel
 * tables indexed by the enum value. containsWarning links the parts: it decides whether placement
 * trouble is reported at all, how long that card stays and whether a click leads anywhere.
 */
#include "hud/launch_outcome.h"

#include <algorithm>

#include "hud/hud_format.h"
#include "model/graphemes.h"

namespace lw {

namespace {

using R = UnplacedApp::Reason;

// Entry i of every table here and of allReasons describes the reason with value i, so a new reason
// needs an entry at the same position in each. For example onWrongDesktop is 7: severity 0, group
// 5.
constexpr std::array<std::string_view, 10> kRawValues{
    "onAnotherDesktop",         "noWindowFound",          "noAccessibilityPermission", "landedOffTarget",
    "someWindowsUnverified",    "browserPlacementFailed", "browserURLFailed",          "onWrongDesktop",
    "unreachableOnThisDesktop", "couldNotBeReached"};
// The numbers are cast straight to PlacementSeverity, so only 0 (information) and 1 (warning) may
// appear.
constexpr std::array<int, 10> kSeverity{0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
constexpr std::array<int, 10> kExplanationGroup{0, 1, 4, 2, 2, 3, 8, 5, 6, 7};

std::size_t index(R reason) { return static_cast<std::size_t>(reason); }

}  // namespace

const std::array<UnplacedApp::Reason, 10> UnplacedApp::allReasons{
    R::onAnotherDesktop,         R::noWindowFound,          R::noAccessibilityPermission, R::landedOffTarget,
    R::someWindowsUnverified,    R::browserPlacementFailed, R::browserURLFailed,          R::onWrongDesktop,
    R::unreachableOnThisDesktop, R::couldNotBeReached};

std::optional<PlacementSeverity> placementSeverityFromRaw(int raw) {
  if (raw == 0) return PlacementSeverity::information;
  if (raw == 1) return PlacementSeverity::warning;
  return std::nullopt;
}

std::string_view rawValue(UnplacedApp::Reason reason) { return kRawValues[index(reason)]; }

std::optional<UnplacedApp::Reason> unplacedReasonFromRaw(std::string_view raw) {
  for (std::size_t i = 0; i < kRawValues.size(); ++i)
    if (kRawValues[i] == raw) return UnplacedApp::allReasons[i];
  return std::nullopt;
}

PlacementSeverity severity(UnplacedApp::Reason reason) {
  return static_cast<PlacementSeverity>(kSeverity[index(reason)]);
}

int explanationGroup(UnplacedApp::Reason reason) { return kExplanationGroup[index(reason)]; }

bool isClearedByPlacement(UnplacedApp::Reason reason) {
  return reason != R::onWrongDesktop && reason != R::browserURLFailed;
}

bool containsWarning(const std::vector<UnplacedApp>& apps) {
  if (apps.empty()) return true;
  return std::any_of(apps.begin(), apps.end(),
                     [](const UnplacedApp& a) { return severity(a.reason) == PlacementSeverity::warning; });
}

const std::string& HUDState::profileName() const {
  // The spelled-out return type matters: with a deduced one the lambda would return a copy and the
  // method a dangling reference.
  return std::visit([](const auto& c) -> const std::string& { return c.profileName; }, value);
}

std::optional<double> HUDState::autoDismissDelay() const {
  if (auto s = as<Success>()) return s->hasMultipleSpaces ? 4.0 : 2.0;
  if (is<Cancelled>()) return 4.0;
  if (is<PartialError>() || is<NeedsBrowserProfile>()) return 6.0;
  if (auto p = as<PartialPlacement>()) return containsWarning(p->unplaced) ? 6.0 : 4.0;
  return std::nullopt;  // loading, totalError
}

std::optional<HUDClickAction> HUDState::clickAction() const {
  if (is<Loading>() || is<Success>() || is<Cancelled>()) return std::nullopt;
  if (auto p = as<PartialPlacement>()) {
    // A missing permission outranks other warnings, whatever its place in the list. A list of
    // information entries only gives no click action.
    if (std::any_of(p->unplaced.begin(), p->unplaced.end(),
                    [](const UnplacedApp& a) { return a.reason == R::noAccessibilityPermission; }))
      return HUDClickAction::openAccessibilitySettings;
    if (containsWarning(p->unplaced)) return HUDClickAction::openMainWindow;
    return std::nullopt;
  }
  return HUDClickAction::openMainWindow;
}

std::string HUDState::quotedProfileName() const { return HUDFormat::quoted(profileName()); }

// Information entries alone count only when they cover every application: with totalApps 3, two
// non-browser entries give false and three give true. The totalApps > 0 test keeps 0 >= 0 from
// passing.
bool HUDState::needsPlacementReport(const std::vector<UnplacedApp>& unplaced, int totalApps) {
  if (containsWarning(unplaced)) return true;
  auto apps = std::count_if(unplaced.begin(), unplaced.end(), [](const UnplacedApp& a) { return !a.isBrowser; });
  return totalApps > 0 && apps >= totalApps;
}

// The first match wins, from worst to mildest: load error, failed items, missing browser profile,
// placement, success.
HUDState HUDState::fromOpenResult(const ProfileOpenResult& result) {
  if (result.profileLoadError) {
    Graphemes text(*result.profileLoadError);
    // 39 characters, the ellipsis and the last 40 make exactly 80; a text of 100 loses the 21 in
    // the middle.
    std::string reason = text.count() > 80 ? text.prefix(39) + "…" + text.suffix(40) : *result.profileLoadError;
    return TotalError{result.profileName, reason};
  }
  if (!result.failedApps.empty()) return PartialError{result.profileName, result.failedApps};
  if (!result.browsersNeedingProfile.empty())
    return NeedsBrowserProfile{result.profileName, result.browsersNeedingProfile.front()};
  // The emptiness test is needed because needsPlacementReport returns true for an empty list,
  // which would turn a clean launch into a placement report.
  if (!result.unplacedApps.empty() && needsPlacementReport(result.unplacedApps, result.totalApps))
    return PartialPlacement{result.profileName, result.unplacedApps};
  return Success{result.profileName, std::max(result.totalApps, 0), result.spaceCount,
                 result.spaceCount && *result.spaceCount >= 2};
}

}  // namespace lw
