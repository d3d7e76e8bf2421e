/*
 * Checks the steps that lead from the service's display list to the Desktop a saved layout belongs
 * on. The list is parsed into live Desktops per display, bindSpaceMaps ties the ordinals of saved
 * layouts to them, and resolveTarget finds a Desktop again by uuid, stored identifier or position.
 * Where applications are now can also yield bindings, through the votes in resolveSlots, and
 * slotsSharingTarget finds slots that point at one Desktop. The functions are called without an
 * object and get their data, including the time, as arguments, so no test depends on another.
 */
#include "spaces/space_target_resolver.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace lw {
namespace {

using Targets = SpaceTargetResolver;
using Live = Targets::LiveSpace;

SpaceLayout targetLayout(const std::string& display, int index, std::vector<std::string> apps,
                         const std::string& title = "") {
  std::vector<WindowPlacementRef> placements;
  for (auto& app : apps) placements.push_back(WindowPlacementRef{app, title});
  return SpaceLayout{display, index, SpaceType::user, placements};
}

// A fixed time handed in as the present, so that whole bindings can be compared, timestamps
// included.
const Date kNow = Date::fromReferenceSeconds(800'000'000);

// A Space needs a uuid and a numeric type, or it is dropped alone, as the three entries after "c"
// are. The identifier is more lenient: ManagedSpaceID is tried first, then id64, and 0 stands for
// none. So "f", whose ManagedSpaceID is a string, gets 11 from id64, while "c" with neither and
// "g" with -3 get 0. The value of "a" is the largest 64-bit unsigned number and must not pass
// through a signed or floating type.
TEST(SpaceTargetResolver, ParseLiveSpacesSkipsMalformedEntries) {
  auto list = json::parse(R"([
    {"Display Identifier": "D1", "Spaces": [
      {"uuid": "a", "type": 0, "ManagedSpaceID": 18446744073709551615},
      {"uuid": "b", "type": 0, "id64": 6},
      {"uuid": "c", "type": 0},
      {"type": 0, "ManagedSpaceID": 7},
      {"uuid": "d", "ManagedSpaceID": 8},
      {"uuid": "e", "type": "0", "ManagedSpaceID": 9},
      {"uuid": "f", "type": 4, "ManagedSpaceID": "10", "id64": 11},
      {"uuid": "g", "type": 0, "ManagedSpaceID": -3}
    ]},
    {"Spaces": [{"uuid": "x", "type": 0, "ManagedSpaceID": 1}]},
    {"Display Identifier": 5, "Spaces": []},
    {"Display Identifier": "D2", "Spaces": {"uuid": "x"}},
    {"Display Identifier": "D3", "Spaces": [{"uuid": "x", "type": 0, "ManagedSpaceID": 1}, 4]},
    {"Display Identifier": "D4", "Spaces": []},
    {"Display Identifier": "D5", "Spaces": [{"uuid": "old", "type": 0, "ManagedSpaceID": 1}]},
    {"Display Identifier": "D5", "Spaces": [{"uuid": "new", "type": 0, "ManagedSpaceID": 2}]},
    "not a dictionary"
  ])");
  auto parsed = Targets::parseLiveSpaces(ManagedDisplaySpaces(list.begin(), list.end()));

  // D1, D4 and D5 remain. The stray 4 in D3's array costs the whole display, unlike a malformed
  // Space object, which costs only itself. An empty array still makes an entry, and of two entries
  // for one display the later one wins.
  EXPECT_EQ(parsed.size(), 3u);
  EXPECT_EQ(parsed["D1"], (std::vector<Live>{
                              {"a", 18446744073709551615ull, 0}, {"b", 6, 0}, {"c", 0, 0}, {"f", 11, 4}, {"g", 0, 0}}));
  EXPECT_TRUE(parsed.contains("D4"));
  EXPECT_TRUE(parsed["D4"].empty());
  EXPECT_EQ(parsed["D5"], (std::vector<Live>{{"new", 2, 0}}));
}

// Type 4 is filtered out by both functions. They differ on identifier 0: userDesktops keeps that
// Desktop, so it still takes up an ordinal, and userDesktopsWithSpaceID drops it.
TEST(SpaceTargetResolver, UserDesktopFilters) {
  std::vector<Live> spaces{{"a", 1, 0}, {"full", 2, 4}, {"zero", 0, 0}, {"b", 3, 0}};
  EXPECT_EQ(Targets::userDesktops(spaces), (std::vector<Live>{{"a", 1, 0}, {"zero", 0, 0}, {"b", 3, 0}}));
  EXPECT_EQ(Targets::userDesktopsWithSpaceID(spaces), (std::vector<Live>{{"a", 1, 0}, {"b", 3, 0}}));
}

// The fingerprint joins the display's layouts as "ordinal:applications" with a bar between them.
// Applications are sorted within a layout, so window order does not alter it, and layouts are
// sorted by ordinal with a stable order for equal ones.
TEST(SpaceTargetResolver, LayoutFingerprint) {
  struct Case {
    const char* name;
    std::vector<SpaceLayout> layouts;
    std::string expected;
  };
  std::vector<Case> cases{
      {"sorted by ordinal then identifier",
       {targetLayout("D", 2, {"com.b", "com.a"}), targetLayout("D", 1, {"com.c"}), targetLayout("other", 1, {"com.z"})},
       "1:com.c|2:com.a,com.b"},
      {"upper case sorts before lower case, duplicates stay",
       {targetLayout("D", 1, {"com.apple.finder", "com.apple.Safari", "com.apple.finder"})},
       "1:com.apple.Safari,com.apple.finder,com.apple.finder"},
      {"a layout without placements gives its number and colon",
       {targetLayout("D", 3, {}), targetLayout("D", 1, {"a"})},
       "1:a|3:"},
      {"equal ordinals keep their order", {targetLayout("D", 1, {"b"}), targetLayout("D", 1, {"a"})}, "1:b|1:a"},
      {"no layout of the display", {targetLayout("other", 1, {"a"})}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Targets::layoutFingerprint(c.layouts, "D"), c.expected);
  }

  // Titles take no part; adding, removing or moving an application does.
  auto base = Targets::layoutFingerprint({targetLayout("D", 1, {"a", "b"})}, "D");
  EXPECT_EQ(Targets::layoutFingerprint({targetLayout("D", 1, {"b", "a"}, "Some title")}, "D"), base);
  EXPECT_NE(Targets::layoutFingerprint({targetLayout("D", 1, {"a"})}, "D"), base);
  EXPECT_NE(Targets::layoutFingerprint({targetLayout("D", 1, {"a", "b", "c"})}, "D"), base);
  EXPECT_NE(Targets::layoutFingerprint({targetLayout("D", 2, {"a", "b"})}, "D"), base);
}

TEST(SpaceTargetResolver, BindSpaceMapsNumbersUserDesktopsAndSkipsOutOfRange) {
  Targets::LiveSpaces live{
      {"D1", {{"u1", 11, 0}, {"full", 99, 4}, {"noid", 0, 0}, {"u3", 13, 0}}},
      {"D2", {{"v1", 21, 0}}},
      {"D3", {{"w1", 31, 0}}},
  };
  std::vector<SpaceLayout> layouts{targetLayout("D1", 1, {"com.a"}), targetLayout("D1", 2, {"com.b"}),
                                   targetLayout("D1", 3, {"com.c"}), targetLayout("D1", 5, {"com.d"}),
                                   targetLayout("D2", 2, {"com.e"}),   // out of range only
                                   targetLayout("D9", 1, {"com.f"})};  // not live
  auto maps = Targets::bindSpaceMaps(layouts, live, kNow);

  // Only D1 gets a map. D2 has one Desktop and its layout asks for the second, D3 is live but has
  // no layout, and D9 has a layout but is not live.
  ASSERT_EQ(maps.size(), 1u);
  const auto& m = maps.at("D1");
  EXPECT_EQ(m.displayUUID, "D1");
  // The Desktop without an identifier still holds ordinal 2.
  EXPECT_EQ(m.spaceIDsByIndex, (decltype(m.spaceIDsByIndex){{1, 11}, {2, 0}, {3, 13}}));
  // Ordinals 1, 2 and 3 are bound, the second one to a Desktop with identifier 0. Ordinal 5 lies
  // above the three user Desktops and gets no binding.
  ASSERT_EQ(m.bindings.size(), 3u);
  EXPECT_EQ(m.bindings.at(3), (SpaceBinding{"u3", 13, SpaceBindingSource::capture, kNow}));
  EXPECT_EQ(m.lastValidatedAt, kNow);
  EXPECT_EQ(m.lastSeenSpaceCount, 3);
  // The fingerprint covers the saved layouts as they are, so ordinal 5 appears in it even though
  // it could not be bound.
  EXPECT_EQ(m.layoutFingerprint, std::optional<std::string>("1:com.a|2:com.b|3:com.c|5:com.d"));

  EXPECT_TRUE(Targets::bindSpaceMaps(layouts, {}, kNow).empty());
}

// The binding's uuid is tried first, then the stored identifier, then the ordinal as a position. A
// hit through the binding keeps the binding's source; the other two report ordinal as the source.
TEST(SpaceTargetResolver, ResolveTargetOrder) {
  // Candidates are the user Desktops with an identifier, so u1 to u4 hold positions 1 to 4. "noid"
  // takes no position here, whereas in bindSpaceMaps such a Desktop does hold an ordinal.
  std::vector<Live> live{{"u1", 11, 0}, {"full", 50, 4}, {"noid", 0, 0}, {"u2", 12, 0}, {"u3", 13, 0}, {"u4", 14, 0}};
  // No live Desktop has identifier 999, so a match can come only from the uuid, and the result
  // must carry the live identifier, such as 14 for u4.
  auto bound = [](const std::string& uuid) {
    return std::optional<SpaceBinding>(SpaceBinding{uuid, 999, SpaceBindingSource::capture, kNow});
  };
  struct Case {
    const char* name;
    int ordinal;
    std::optional<SpaceBinding> binding;
    std::optional<SpaceID> stored;
    std::optional<Targets::Resolved> expected;
  };
  std::vector<Case> cases{
      {"binding follows its Desktop to position 4", 2, bound("u4"), 12,
       Targets::Resolved{"u4", 14, 4, SpaceBindingSource::capture}},
      {"deleted Desktop falls to the stored identifier", 1, bound("gone"), 13,
       Targets::Resolved{"u3", 13, 3, SpaceBindingSource::ordinal}},
      {"then to the position", 2, bound("gone"), 77, Targets::Resolved{"u2", 12, 2, SpaceBindingSource::ordinal}},
      {"stored 0 never matches the Desktop without identifier", 1, std::nullopt, 0,
       Targets::Resolved{"u1", 11, 1, SpaceBindingSource::ordinal}},
      {"a full-screen Desktop is no candidate", 9, std::nullopt, 50, std::nullopt},
      {"ordinal 0", 0, std::nullopt, std::nullopt, std::nullopt},
      {"negative ordinal", -1, std::nullopt, std::nullopt, std::nullopt},
      {"ordinal above the candidates", 5, std::nullopt, std::nullopt, std::nullopt},
      {"last candidate", 4, std::nullopt, std::nullopt, Targets::Resolved{"u4", 14, 4, SpaceBindingSource::ordinal}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Targets::resolveTarget(c.ordinal, c.binding, live, c.stored), c.expected);
  }
  // An inferred binding keeps its source.
  auto inferred = bound("u2");
  inferred->source = SpaceBindingSource::inferred;
  EXPECT_EQ(Targets::resolveTarget(1, inferred, live, std::nullopt)->source, SpaceBindingSource::inferred);
}

// Each distinct application of a layout votes for the Desktop it is on now. A slot is inferred
// when one user Desktop of its own display has at least two votes and more than any other: X with
// 2 against Y with 1 wins, 2 against 2 does not. If two ordinals win the same Desktop, neither
// gets it, while an ordinal with a Desktop of its own keeps it.
TEST(SpaceTargetResolver, ResolveSlotsVotes) {
  Targets::LiveSpaces live{{"D", {{"X", 1, 0}, {"Y", 2, 0}, {"F", 3, 4}}}, {"E", {{"Z", 9, 0}}}};
  struct Case {
    const char* name;
    std::vector<SpaceLayout> layouts;
    std::map<std::string, std::string> where;
    Targets::InferredBindings expected;
  };
  auto inferred = [](const std::string& uuid, SpaceID id) {
    return SpaceBinding{uuid, id, SpaceBindingSource::inferred, kNow};
  };
  std::vector<Case> cases{
      {"two on X and one on Y infer X",
       {targetLayout("D", 2, {"a", "b", "c"})},
       {{"a", "X"}, {"b", "X"}, {"c", "Y"}},
       {{"D", {{2, inferred("X", 1)}}}}},
      {"one application alone infers nothing", {targetLayout("D", 1, {"a"})}, {{"a", "X"}}, {}},
      {"a tie infers nothing",
       {targetLayout("D", 1, {"a", "b", "c", "d"})},
       {{"a", "X"}, {"b", "X"}, {"c", "Y"}, {"d", "Y"}},
       {}},
      {"two windows of one application count once", {targetLayout("D", 1, {"a", "a"})}, {{"a", "X"}}, {}},
      {"votes for another display's or a full-screen Desktop do not count",
       {targetLayout("D", 1, {"a", "b", "c"})},
       {{"a", "Z"}, {"b", "F"}, {"c", "X"}},
       {}},
      {"two ordinals winning one Desktop both lose it",
       {targetLayout("D", 1, {"a", "b"}), targetLayout("D", 2, {"c", "d"}), targetLayout("D", 3, {"e", "f"})},
       {{"a", "X"}, {"b", "X"}, {"c", "X"}, {"d", "X"}, {"e", "Y"}, {"f", "Y"}},
       {{"D", {{3, inferred("Y", 2)}}}}},
      {"a display that is not live infers nothing", {targetLayout("Q", 1, {"a", "b"})}, {{"a", "X"}, {"b", "X"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Targets::resolveSlots(c.layouts, c.where, live, kNow), c.expected);
  }
}

TEST(SpaceTargetResolver, SlotsSharingTarget) {
  // Targets are compared across displays: D 1 and E 1 both point at X and are returned, while D 2
  // is alone on Y.
  std::map<Targets::Slot, std::string> targets{{{"D", 1}, "X"}, {{"D", 2}, "Y"}, {{"E", 1}, "X"}};
  EXPECT_EQ(Targets::slotsSharingTarget(targets), (std::set<Targets::Slot>{{"D", 1}, {"E", 1}}));
  EXPECT_TRUE(Targets::slotsSharingTarget({}).empty());
}

}  // namespace
}  // namespace lw
