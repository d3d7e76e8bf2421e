#pragma once
// The card's texts. Lengths are user-perceived characters; "…" is U+2026.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hud/launch_outcome.h"

namespace lw::HUDFormat {

// The text itself when n ≤ 4 or it fits; else its first n÷2−1 characters, "…" and its last n−n÷2.
std::string middleTruncated(std::string_view text, int n);
// Cut to 40 characters (19, "…", 20) and wrapped in double quotes.
std::string quoted(std::string_view text);
// The quoted workspace name of a title that also carries `fixedText` (which the caller appends),
// fitted so that both stay within `maxLength`.
std::string quotedTitleName(std::string_view name, int maxLength, std::string_view fixedText);
// "A", "A and B", "A, B and 1 other", "A, B and 2 others" (limit 2).
std::string nameList(const std::vector<std::string>& names, int limit);
// "5 apps opened across 2 spaces".
std::string successDetail(int appCount, std::optional<int> spaceCount);

std::string appNoun(int count);
std::string spaceNoun(int count);
std::string windowNoun(int count);

// Each failure as a sentence of its own ("Foo is not installed. The folder ~/gone does not
// exist."), the first three, then how many more. Names keep their case.
std::string failureDetail(const std::vector<FailedApp>& failed);

// The headline of a partial-placement card, within 40 characters.
std::string placementTitle(std::string_view profileName, const std::vector<UnplacedApp>& unplaced);
// The line under that headline.
std::string explanation(const std::vector<UnplacedApp>& unplaced);
// One sentence / one clause (no final period) about the applications of one explanation group.
std::string groupSentence(int group, const std::vector<UnplacedApp>& apps);
std::string groupClause(int group, const std::vector<UnplacedApp>& apps);

}  // namespace lw::HUDFormat
