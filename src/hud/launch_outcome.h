#pragma once
// What a workspace launch reports to the heads-up card, and how that report becomes the card's
// state: plain values and pure rules, no window needed.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace lw {

enum class PlacementSeverity { information = 0, warning = 1 };

std::optional<PlacementSeverity> placementSeverityFromRaw(int raw);

// One application or browser whose windows were not put where the workspace wants them.
struct UnplacedApp {
  // The order is the index of the tables below; do not reorder.
  enum class Reason {
    onAnotherDesktop,
    noWindowFound,
    noAccessibilityPermission,
    landedOffTarget,
    someWindowsUnverified,
    browserPlacementFailed,
    browserURLFailed,
    onWrongDesktop,
    unreachableOnThisDesktop,
    couldNotBeReached,
  };
  static const std::array<Reason, 10> allReasons;

  std::string name;
  Reason reason = Reason::onAnotherDesktop;
  bool isBrowser = false;

  bool operator==(const UnplacedApp&) const = default;
};

std::string_view rawValue(UnplacedApp::Reason reason);
std::optional<UnplacedApp::Reason> unplacedReasonFromRaw(std::string_view raw);
PlacementSeverity severity(UnplacedApp::Reason reason);
// Which applications are described together (0 … 8).
int explanationGroup(UnplacedApp::Reason reason);
// Whether a later placement of the application drops the entry.
bool isClearedByPlacement(UnplacedApp::Reason reason);

// Whether the highest severity in the list is a warning; an empty list counts as one.
bool containsWarning(const std::vector<UnplacedApp>& apps);

// An item of the launch (application, folder, credential) that failed.
struct FailedApp {
  std::string name;
  std::string error;  // a sentence naming the item and saying what went wrong ("Foo is not installed")
  bool operator==(const FailedApp&) const = default;
};

// The outcome of opening one workspace.
struct ProfileOpenResult {
  std::string profileName;
  int totalApps = 0;
  std::vector<std::string> launchedApps;
  std::vector<FailedApp> failedApps;
  std::optional<std::string> profileLoadError;  // the error's description
  std::optional<int> spaceCount;
  std::vector<UnplacedApp> unplacedApps;  // at most one entry per application
  std::vector<std::string> browsersNeedingProfile;
};

enum class HUDClickAction { openMainWindow, openAccessibilitySettings };

// What the card shows.
struct HUDState {
  struct Loading {
    std::string profileName;
    std::string currentApp;
    int position = 0;
    int total = 0;
    // Further items this step opens beside `currentApp` (a Desktop's other applications): the card
    // names them as "and N more", so a step of several items does not read as one.
    int alsoOpening = 0;
    bool operator==(const Loading&) const = default;
  };
  struct Success {
    std::string profileName;
    int appCount = 0;
    std::optional<int> spaceCount;
    bool hasMultipleSpaces = false;
    bool operator==(const Success&) const = default;
  };
  struct PartialError {
    std::string profileName;
    std::vector<FailedApp> failed;
    bool operator==(const PartialError&) const = default;
  };
  struct PartialPlacement {
    std::string profileName;
    std::vector<UnplacedApp> unplaced;
    bool operator==(const PartialPlacement&) const = default;
  };
  struct NeedsBrowserProfile {
    std::string profileName;
    std::string browserName;
    bool operator==(const NeedsBrowserProfile&) const = default;
  };
  struct TotalError {
    std::string profileName;
    std::string reason;
    bool operator==(const TotalError&) const = default;
  };
  // The user stopped the launch: nothing more is started, and what already opened stays.
  struct Cancelled {
    std::string profileName;
    bool operator==(const Cancelled&) const = default;
  };
  using Value =
      std::variant<Loading, Success, PartialError, PartialPlacement, NeedsBrowserProfile, TotalError, Cancelled>;

  Value value;

  // States read as their cases: `HUDState state = HUDState::Loading{...}`.
  template <class Case>
  requires std::is_constructible_v<Value, Case> HUDState(Case c)
      : value(std::move(c)) {}  // NOLINT(google-explicit-constructor)
  bool operator==(const HUDState&) const = default;

  template <class Case>
  const Case* as() const {
    return std::get_if<Case>(&value);
  }
  template <class Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }

  const std::string& profileName() const;
  // Every case but loading.
  bool isTerminal() const { return !is<Loading>(); }
  // How long the card stays by itself; none keeps it until replaced or dismissed.
  std::optional<double> autoDismissDelay() const;
  std::optional<HUDClickAction> clickAction() const;
  // The workspace name, cut to 40 characters and quoted.
  std::string quotedProfileName() const;

  static HUDState fromOpenResult(const ProfileOpenResult& result);
  static bool needsPlacementReport(const std::vector<UnplacedApp>& unplaced, int totalApps);
};

}  // namespace lw
