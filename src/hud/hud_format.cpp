/*
 * Composes the wording of the card: shortened and quoted names, counts, failure sentences, and the
 * headline and explanation of a partial placement. placementTitle and explanation read the same
 * list of unplaced applications and both put missing window control first, then warnings, then the
 * rest, so the two lines agree. explanation sorts the applications by group and hands them to
 * groupSentence or groupClause, which name them through nameList. Lengths pass through one
 * grapheme count, so the limits hold for accented letters and emoji as well.
 */
#include "hud/hud_format.h"

#include <algorithm>

#include "model/graphemes.h"

namespace lw::HUDFormat {

namespace {

using R = UnplacedApp::Reason;

constexpr std::string_view kEllipsis = "…";

// Signed on purpose: callers subtract lengths, and a negative result must reach their std::max
// clamps instead of wrapping around.
int length(std::string_view text) { return static_cast<int>(graphemeCount(text)); }

// First `head` characters, "…", last `tail` characters.
std::string cut(std::string_view text, int head, int tail) {
  // Negative counts are raised to zero before the cast, which would otherwise turn them into huge
  // sizes. The result has head + 1 + tail characters.
  Graphemes g(text);
  return g.prefix(static_cast<std::size_t>(std::max(head, 0))) + std::string(kEllipsis) +
         g.suffix(static_cast<std::size_t>(std::max(tail, 0)));
}

bool hasReason(const std::vector<UnplacedApp>& apps, R reason) {
  return std::any_of(apps.begin(), apps.end(), [&](const UnplacedApp& a) { return a.reason == reason; });
}

std::vector<std::string> names(const std::vector<UnplacedApp>& apps) {
  std::vector<std::string> out;
  for (const auto& a : apps) out.push_back(a.name);
  return out;
}

}  // namespace

std::string middleTruncated(std::string_view text, int n) {
  // Up to 4 the text is returned whole, however long. For n = 7 the cut keeps 2 characters, the
  // ellipsis and 4 more, exactly 7; the odd one goes to the tail.
  if (n <= 4 || length(text) <= n) return std::string(text);
  return cut(text, n / 2 - 1, n - n / 2);
}

std::string quoted(std::string_view text) {
  // The limit applies to the inner text: 19 + 1 + 20 makes 40, and the quotes bring the result to
  // 42.
  std::string inner = length(text) > 40 ? cut(text, 19, 20) : std::string(text);
  return "\"" + inner + "\"";
}

std::string quotedTitleName(std::string_view name, int maxLength, std::string_view fixedText) {
  // The 2 is for the quotes. With " partly restored" (16 characters) and a maximum of 40 the name
  // gets 22, cut as 10 + 1 + 11. The floor of 8 keeps a name recognisable and takes precedence
  // over maxLength when the fixed text is very long.
  int budget = std::max(maxLength - length(fixedText) - 2, 8);
  if (length(name) > budget) return HUDFormat::quoted(cut(name, budget / 2 - 1, budget - budget / 2));
  return HUDFormat::quoted(name);
}

std::string nameList(const std::vector<std::string>& names, int limit) {
  // The code below depends on this return: size() - 1 would wrap around and back() is undefined on
  // an empty list.
  if (names.empty()) return {};
  auto joined = [&](std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) out += (i ? ", " : "") + names[i];
    return out;
  };
  std::size_t shown = static_cast<std::size_t>(std::max(limit, 0));
  // Three names with a limit of 2 give "A, B and 1 other"; two names fit and give "A and B".
  if (names.size() > shown) {
    std::size_t others = names.size() - shown;
    return joined(shown) + " and " + std::to_string(others) + " other" + (others == 1 ? "" : "s");
  }
  if (names.size() == 1) return names.front();
  return joined(names.size() - 1) + " and " + names.back();
}

std::string appNoun(int count) { return count == 1 ? "app" : "apps"; }
std::string spaceNoun(int count) { return count == 1 ? "Desktop" : "Desktops"; }
std::string windowNoun(int count) { return count == 1 ? "window" : "windows"; }

std::string successDetail(int appCount, std::optional<int> spaceCount) {
  std::string text = std::to_string(appCount) + " " + appNoun(appCount) + " opened";
  // An absent or zero count drops the phrase; 5 and 2 give "5 apps opened across 2 Desktops".
  if (spaceCount && *spaceCount > 0) text += " across " + std::to_string(*spaceCount) + " " + spaceNoun(*spaceCount);
  return text;
}

std::string failureDetail(const std::vector<FailedApp>& failed) {
  constexpr std::size_t kShown = 3;
  std::string text;
  for (std::size_t i = 0; i < failed.size() && i < kShown; ++i) {
    // A failure without an error text still gets a sentence, made from its name.
    std::string sentence = failed[i].error.empty() ? failed[i].name + " failed" : failed[i].error;
    // A sentence in our own words starts with a capital; one that starts with a name keeps it as written.
    if (sentence.starts_with("the ")) sentence.front() = 'T';
    if (!sentence.ends_with('.')) sentence += '.';
    text += (text.empty() ? "" : " ") + sentence;
  }
  // Counts what the loop left out: five failures show three sentences and "And 2 more."
  if (failed.size() > kShown) text += " And " + std::to_string(failed.size() - kShown) + " more.";
  return text;
}

std::string placementTitle(std::string_view profileName, const std::vector<UnplacedApp>& unplaced) {
  // Without window control no window could be moved; the headline says so rather than asking for
  // a permission this desktop has no switch for.
  if (hasReason(unplaced, R::noAccessibilityPermission)) {
    constexpr std::string_view fixed = " cannot control windows";
    return quotedTitleName(profileName, 40, fixed) + std::string(fixed);
  }
  if (containsWarning(unplaced)) {
    constexpr std::string_view fixed = " partly restored";
    return quotedTitleName(profileName, 40, fixed) + std::string(fixed);
  }
  int n = static_cast<int>(unplaced.size());
  std::string suffix = hasReason(unplaced, R::onWrongDesktop)
                           ? " restored, " + std::to_string(n) + " on another Desktop"
                           : " restored, " + std::to_string(n) + " " + windowNoun(n) + " not moved";
  // The count is kept only if the whole name fits beside it. " restored, 3 windows not moved"
  // takes 30 characters and the quotes 2, so a name of up to 8 fits; a longer one gets the short
  // ending, which leaves 29 for the name.
  if (length(profileName) + length(suffix) + 2 <= 40) return HUDFormat::quoted(profileName) + suffix;
  constexpr std::string_view fixed = " restored";
  return quotedTitleName(profileName, 40, fixed) + std::string(fixed);
}

std::string explanation(const std::vector<UnplacedApp>& unplaced) {
  if (unplaced.empty()) return "Some windows could not be moved.";
  if (hasReason(unplaced, R::noAccessibilityPermission))
    return "Larchwise cannot control windows in this session — no window could be moved.";
  bool warning = containsWarning(unplaced);
  // Once there is a warning, only warnings may lead the explanation; otherwise every application
  // counts.
  auto relevant = [&](const UnplacedApp& a) { return !warning || severity(a.reason) == PlacementSeverity::warning; };
  auto first = std::find_if(unplaced.begin(), unplaced.end(), relevant);
  // first is dereferenced unchecked. That relies on the empty list having returned above and on
  // containsWarning agreeing with severity.
  int group = explanationGroup(first->reason);
  std::vector<UnplacedApp> same, rest;
  for (const auto& a : unplaced) {
    // An application in the leading group that is not relevant lands in neither list, so the
    // sentence does not name it. Other groups go to rest whatever their severity.
    if (explanationGroup(a.reason) != group)
      rest.push_back(a);
    else if (relevant(a))
      same.push_back(a);
  }
  if (rest.empty()) return groupSentence(group, same);
  std::string text = groupClause(group, same) + ". " + groupClause(explanationGroup(rest.front().reason), rest) + ".";
  // When two clauses exceed 120 characters, the reasons are dropped and at most two names are
  // kept.
  if (length(text) <= 120) return text;
  return nameList(names(unplaced), 2) + " could not be placed.";
}

// The group numbers are those explanationGroup returns, and groupClause switches on the same ones,
// so a new group needs a case in both. A number without a case gets the wording about saved URLs.
std::string groupSentence(int group, const std::vector<UnplacedApp>& apps) {
  // Singular or plural follows the number of applications, not of windows. One entry makes
  // nameList return the bare name, so "'s window" attaches directly to it.
  bool one = apps.size() == 1;
  std::string_view ending;
  switch (group) {
    case 0:
      // The launch leaves such a window alone rather than switch the Desktop under the user.
      ending = one ? "'s window is on another Desktop, so Larchwise left it there."
                   : " have windows on another Desktop, so Larchwise left them there.";
      break;
    case 1:
      ending = one ? " is running but has no window on any Desktop — there was nothing to place."
                   : " are running but have no window on any Desktop — there was nothing to place.";
      break;
    case 2:
      ending = one ? "'s window did not land where it was saved — the app may be enforcing its own size or position."
                   : " did not land where they were saved — the apps may enforce their own size or position.";
      break;
    case 3:
    case 4:
      ending = one ? "'s window would not move." : " would not move.";
      break;
    case 5:
      // Moving a window to its Desktop quits nothing here, so the sentence ends at the Desktop.
      ending = one ? " stayed on its own Desktop." : " stayed on their own Desktops.";
      break;
    case 6:
      ending = one ? " is on the right Desktop, but kept the window size it had."
                   : " are on the right Desktop, but kept the window sizes they had.";
      break;
    case 7:
      ending = one ? " could not be reached, so its window was left as it was."
                   : " could not be reached, so their windows were left as they were.";
      break;
    default:
      ending = ": saved URLs could not be opened.";
      break;
  }
  return nameList(names(apps), 2) + std::string(ending);
}

std::string groupClause(int group, const std::vector<UnplacedApp>& apps) {
  bool one = apps.size() == 1;
  // An owning string, because some cases concatenate temporaries that a view would outlive.
  std::string pieces;
  switch (group) {
    case 0:
      pieces = one ? " is on another Desktop" : " are on another Desktop";
      break;
    case 1:
      pieces = one ? " has no window to place" : " have no window to place";
      break;
    case 2:
      pieces = std::string(" did not land where ") + (one ? "it was" : "they were") + " saved";
      break;
    case 3:
    case 4:
      pieces = " would not move";
      break;
    case 5:
      pieces = std::string(" stayed on ") + (one ? "its own Desktop" : "their own Desktops");
      break;
    case 6:
      pieces = std::string(" kept ") + (one ? "its window size" : "their window sizes");
      break;
    case 7:
      pieces = " could not be reached";
      break;
    default:
      pieces = ": saved URLs could not be opened";
      break;
  }
  return nameList(names(apps), 2) + pieces;
}

}  // namespace lw::HUDFormat
