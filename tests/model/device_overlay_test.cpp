/*
 * Checks how a device overlay is written to and read from JSON, and where absent, null and empty
 * differ. Maps keyed by id are flat arrays that alternate id and value, while the map keyed by
 * display is a plain object. The tests compare exact text, read it back and compare the result
 * with the original, and a table of inputs pins the error messages with their paths. A policy that
 * is not stored stays absent in the data, and effectiveSpaceConflictPolicy supplies the one to
 * use.
 */
#include "model/device_overlay.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

const std::string kOverlayApp = "00000000-0000-4000-8000-000000000020";

TEST(DeviceOverlay, EmptyOverlayWritesItsFourKeys) {
  EXPECT_EQ(json::decodeText<DeviceOverlay>("{}"), DeviceOverlay::empty());
  // The four collections are written even when empty; the optional fields leave no key.
  EXPECT_EQ(
      written(DeviceOverlay::empty()),
      R"({"savedMonitorContexts":[],"applicationOverlays":[],"monitorArrangementOverlays":[],"browserGroupOverlays":[]})");
  // Null reads as absent for optional fields and as empty for the collections.
  EXPECT_EQ(
      json::decodeText<DeviceOverlay>(
          R"({"savedWindowPosition":null,"savedMonitorContexts":null,"applicationOverlays":null,"spaceMapsByDisplay":null,"spaceConflictPolicy":null})"),
      DeviceOverlay::empty());
  EXPECT_EQ(DeviceOverlay::empty().effectiveSpaceConflictPolicy(), SpaceConflictPolicy::alwaysAskUser);
}

TEST(DeviceOverlay, IdMapsAreFlatArrays) {
  DeviceOverlay o;
  // Covers three states in one entry: a field with a value, an absent one, and a list that is
  // present but empty.
  o.applicationOverlays[*Uuid::parse(kOverlayApp)] = ApplicationOverlay{Point{1, 2}, std::nullopt, std::vector<Rect>{}};
  EXPECT_EQ(
      written(o),
      R"({"savedMonitorContexts":[],"applicationOverlays":[")" + kOverlayApp +
          R"(",{"savedWindowPosition":[1.0,2.0],"savedWindowFrames":[]}],"monitorArrangementOverlays":[],"browserGroupOverlays":[]})");
  DeviceOverlay back = testing::roundTrip(o);
  EXPECT_EQ(back, o);
  // The empty list must come back as present. Losing that difference would turn "no windows saved"
  // into "nothing known".
  ASSERT_TRUE(back.applicationOverlays.begin()->second.savedWindowFrames);
  EXPECT_TRUE(back.applicationOverlays.begin()->second.savedWindowFrames->empty());

  // A later pair for the same id wins; ids read in either letter case.
  auto twice = json::decodeText<DeviceOverlay>(R"({"browserGroupOverlays":[")" + kOverlayApp +
                                               R"(",{"savedWindowSize":[1,1]},")" + kOverlayApp +
                                               R"(",{"savedWindowSize":[2,2]}]})");
  // Both pairs carry the same id, so the size [2,2] replaces [1,1] and one entry remains.
  ASSERT_EQ(twice.browserGroupOverlays.size(), 1u);
  EXPECT_EQ(twice.browserGroupOverlays.begin()->second.savedWindowSize, (Size{2, 2}));

  // Entries for ids that no item has are kept.
  auto stray =
      json::decodeText<DeviceOverlay>(R"({"applicationOverlays":["abcdefab-cdef-4abc-8def-abcdefabcdef",{}]})");
  // The id was read in lower case and is given back in upper case.
  EXPECT_EQ(stray.applicationOverlays.begin()->first.str(), "ABCDEFAB-CDEF-4ABC-8DEF-ABCDEFABCDEF");
}

TEST(DeviceOverlay, PolicyAndMapsKeepAbsentApartFromEmpty) {
  DeviceOverlay o;
  // This is the policy that an empty overlay falls back to, yet storing it explicitly must still
  // be visible in the text.
  o.spaceConflictPolicy = SpaceConflictPolicy::alwaysAskUser;
  o.spaceMapsByDisplay = std::map<std::string, DeviceSpaceMap>{};
  EXPECT_EQ(
      written(o),
      R"({"savedMonitorContexts":[],"applicationOverlays":[],"monitorArrangementOverlays":[],"browserGroupOverlays":[],"spaceMapsByDisplay":{},"spaceConflictPolicy":"alwaysAskUser"})");
  DeviceOverlay back = testing::roundTrip(o);
  EXPECT_EQ(back, o);
  // Both overlays give the same effective policy, but stored values and absent ones do not compare
  // equal.
  EXPECT_NE(back, DeviceOverlay::empty());
}

TEST(DeviceOverlay, ReadingFailures) {
  // Leaves the array and the object open: each case adds the value and closes both. The id is
  // element 0, so errors inside the value are reported at [1].
  const std::string arrangement = R"({"monitorArrangementOverlays":[")" + kOverlayApp + R"(",)";
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"id map as an object", R"({"applicationOverlays":{")" + kOverlayApp + R"(":{}}})",
       "x.applicationOverlays: expected array, found object"},
      {"odd id map", R"({"applicationOverlays":[")" + kOverlayApp + R"("]})",
       "x.applicationOverlays: key-value array has an odd number of elements"},
      {"id not a UUID", R"({"browserGroupOverlays":["group-1",{}]})", "x.browserGroupOverlays[0]: invalid UUID"},
      {"policy in other letter case", R"({"spaceConflictPolicy":"AlwaysAskUser"})",
       "x.spaceConflictPolicy: unknown value"},
      {"arrangement without isActive",
       arrangement + R"({"monitors":[],"windowPlacements":[],"browserWindowPlacements":{}}]})",
       "x.monitorArrangementOverlays[1].isActive: required key is missing"},
      {"arrangement with null monitors",
       arrangement + R"({"monitors":null,"windowPlacements":[],"browserWindowPlacements":{},"isActive":true}]})",
       "x.monitorArrangementOverlays[1].monitors: required key is missing"},
      {"point with one number", R"({"savedWindowPosition":[1]})",
       "x.savedWindowPosition: expected point [x, y] of two numbers"},
      {"bad space map", R"({"spaceMapsByDisplay":{"D":{"displayUUID":"D"}}})",
       "x.spaceMapsByDisplay.D.spaceIDsByIndex: required key is missing"},
      {"overlays with no keys",
       R"({"applicationOverlays":[")" + kOverlayApp + R"(",{}],"browserGroupOverlays":[")" + kOverlayApp + R"(",{}]})",
       "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The path tells which level failed. A lone id is an error of the whole array, a malformed id
    // is reported at its own index, and a fault in a value adds the key inside it. Null for the
    // required "monitors" counts as a missing key, unlike null for the optional fields above.
    EXPECT_EQ(readError<DeviceOverlay>(c.text), c.error);
  }
  auto policy = json::decodeText<DeviceOverlay>(R"({"spaceConflictPolicy":"alwaysSkipAll"})");
  EXPECT_EQ(policy.effectiveSpaceConflictPolicy(), SpaceConflictPolicy::alwaysSkipAll);
}

}  // namespace
}  // namespace lw
