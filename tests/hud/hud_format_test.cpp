/*
 * Compares the card's wording with fixed texts: titles, name lists, success details and the
 * explanations for windows that were not placed. Profile names are quoted and cut in the middle to
 * fit a length, reasons choose the sentence, and the number of apps chooses singular or plural.
 * The functions take plain values and return strings, so one table covers nearly all of them; the
 * last test reaches the same quoting through a HUDState.
 */
#include "hud/hud_format.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using R = UnplacedApp::Reason;

// Repeats a whole string, because the characters tested here take several bytes and std::string(n,
// c) can only repeat one.
std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST(HUDFormat, Texts) {
  // Sixty characters: 10, 39 and 11. Of the 40 allowed, the suffix takes 16 and the quotes 2,
  // which leaves 22: ten from the front, the ellipsis and eleven from the back. The x run is
  // exactly what drops out.
  const std::string sixty = "ABCDEFGHIJ" + std::string(39, 'x') + "KLMNOPQRSTU";
  const std::string thumbs = "👍🏽";   // one character: a symbol and its skin tone
  const std::string accented = "e\u0301";  // one character: a letter and its combining mark
  // Two 50-letter names make the separate clauses 161 characters long, past the limit of 120, so
  // the explanation falls back to one shared sentence.
  const std::string longA(50, 'a'), longB(50, 'b');
  struct Case {
    const char* name;
    std::string actual;
    std::string expected;
  };
  // Cuts keep the odd character at the end: a length of 6 leaves 2 in front and 3 behind the
  // ellipsis. The two information titles sit on either side of the 40-character limit: with
  // "Writing" the full title is exactly 40 long and stays, with "Research" it would be 41 and
  // shrinks to "restored". A Desktop count of 0 reads like a missing one, and reasons that share a
  // group are merged into a single sentence with both names.
  const std::vector<Case> cases{
      {"title name with a budget of 22", HUDFormat::quotedTitleName(sixty, 40, " partly restored"),
       "\"ABCDEFGHIJ…KLMNOPQRSTU\""},
      {"warning title", HUDFormat::placementTitle(sixty, {{"A", R::noWindowFound}}),
       "\"ABCDEFGHIJ…KLMNOPQRSTU\" partly restored"},
      {"title budget never below 8", HUDFormat::quotedTitleName("abcdefghijkl", 20, std::string(30, 'f')),
       "\"abc…ijkl\""},
      {"one name", HUDFormat::nameList({"A"}, 2), "A"},
      {"two names", HUDFormat::nameList({"A", "B"}, 2), "A and B"},
      {"three names", HUDFormat::nameList({"A", "B", "C"}, 2), "A, B and 1 other"},
      {"four names", HUDFormat::nameList({"A", "B", "C", "D"}, 2), "A, B and 2 others"},
      {"three names within the limit", HUDFormat::nameList({"A", "B", "C"}, 3), "A, B and C"},
      {"no names", HUDFormat::nameList({}, 2), ""},
      {"one app", HUDFormat::successDetail(1, std::nullopt), "1 app opened"},
      {"Desktop count 0", HUDFormat::successDetail(3, 0), "3 apps opened"},
      {"Desktop count 1", HUDFormat::successDetail(3, 1), "3 apps opened across 1 Desktop"},
      {"two Desktops", HUDFormat::successDetail(5, 2), "5 apps opened across 2 Desktops"},
      {"information title that fits", HUDFormat::placementTitle("Writing", {{"Mail", R::onWrongDesktop}}),
       "\"Writing\" restored, 1 on another Desktop"},
      {"information title falls back to restored", HUDFormat::placementTitle("Research", {{"Mail", R::onWrongDesktop}}),
       "\"Research\" restored"},
      {"windows not moved", HUDFormat::placementTitle("W", {{"A", R::onAnotherDesktop}, {"B", R::couldNotBeReached}}),
       "\"W\" restored, 2 windows not moved"},
      {"no window control title", HUDFormat::placementTitle("W", {{"A", R::noAccessibilityPermission}}),
       "\"W\" cannot control windows"},
      {"no window control explanation", HUDFormat::explanation({{"A", R::noAccessibilityPermission}}),
       "Larchwise cannot control windows in this session — no window could be moved."},
      {"empty explanation", HUDFormat::explanation({}), "Some windows could not be moved."},
      {"one group names both", HUDFormat::explanation({{"A", R::landedOffTarget}, {"B", R::someWindowsUnverified}}),
       "A and B did not land where they were saved — the apps may enforce their own size or position."},
      {"two clauses", HUDFormat::explanation({{"A", R::landedOffTarget}, {"B", R::onWrongDesktop}}),
       "A did not land where it was saved. B stayed on its own Desktop."},
      {"two clauses over 120 characters",
       HUDFormat::explanation({{longA, R::landedOffTarget}, {longB, R::onWrongDesktop}}),
       longA + " and " + longB + " could not be placed."},
      {"information only: the first group leads",
       HUDFormat::explanation({{"A", R::onWrongDesktop}, {"B", R::onWrongDesktop}}),
       "A and B stayed on their own Desktops."},
      {"a Desktop move quits nothing", HUDFormat::groupSentence(5, {{"A", R::onWrongDesktop}}),
       "A stayed on its own Desktop."},
      // Every Desktop can be reached here: the window was left alone, not out of reach.
      {"on another Desktop", HUDFormat::groupSentence(0, {{"Mail", R::onAnotherDesktop}}),
       "Mail's window is on another Desktop, so Larchwise left it there."},
      {"URL group", HUDFormat::groupSentence(8, {{"A", R::browserURLFailed}, {"B", R::browserURLFailed}}),
       "A and B: saved URLs could not be opened."},
      {"short cut in the middle", HUDFormat::middleTruncated("abcdefghij", 6), "ab…hij"},
      {"n of 4 never cuts", HUDFormat::middleTruncated("abcdefghij", 4), "abcdefghij"},
      {"emoji count as one character", HUDFormat::quoted(repeat(thumbs, 41)),
       "\"" + repeat(thumbs, 19) + "…" + repeat(thumbs, 20) + "\""},
      {"combining marks count as one character", HUDFormat::quoted(repeat(accented, 40)),
       "\"" + repeat(accented, 40) + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

// The name has 19 + 6 + 20 = 45 characters. The cut leaves 19, the ellipsis and 20, which makes
// 40, so precisely MIDDLE is lost.
TEST(HUDFormat, QuotedProfileNameCutsAt40Characters) {
  // Built by appending: GCC 12 warns falsely (array-bounds) on a chain of temporaries here.
  std::string name(19, 'a');
  name.append("MIDDLE").append(20, 'z');
  HUDState state = HUDState::Loading{name, "Preparing", 0, 0};
  EXPECT_EQ(state.quotedProfileName(), "\"" + std::string(19, 'a') + "…" + std::string(20, 'z') + "\"");
}

}  // namespace
}  // namespace lw
