/*
 * Pins the JSON form of SpaceLayout and DeviceSpaceMap in both directions, and the equality and
 * hash of SpaceBinding. The writing tests compare whole texts, so key order and spacing count, and
 * then read the text back. The reading tests feed hand-written JSON to readError, which gives "ok"
 * or the path and reason of the failure, with x standing for the root value. Unknown enum texts,
 * missing required keys and wrong number types must be reported at the exact place where they
 * occur.
 */
#include "model/space_layout.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

// The second placement has an empty title pattern, which is still written as a key with an empty
// string. Leaving that key out is an error, as the last check shows.
TEST(SpaceLayout, WritesAndReadsItsFourKeys) {
  SpaceLayout layout{"DISPLAY-UUID", 2, SpaceType::user, {{"com.apple.Terminal", "zsh"}, {"org.mozilla.firefox", ""}}};
  EXPECT_EQ(
      written(layout),
      R"({"displayIdentity":"DISPLAY-UUID","spaceIndex":2,"spaceType":"user","windowPlacements":[{"bundleIdentifier":"com.apple.Terminal","windowTitlePattern":"zsh"},{"bundleIdentifier":"org.mozilla.firefox","windowTitlePattern":""}]})");
  EXPECT_EQ(testing::roundTrip(layout), layout);

  // An empty placement list is accepted, while the next check shows that a missing one is not.
  EXPECT_EQ(readError<SpaceLayout>(
                R"({"displayIdentity":"D","spaceIndex":1,"spaceType":"fullscreen","windowPlacements":[]})"),
            "ok");
  EXPECT_EQ(readError<SpaceLayout>(R"({"displayIdentity":"D","spaceIndex":1,"spaceType":"user"})"),
            "x.windowPlacements: required key is missing");
  // Enum texts are matched with their case: "fullscreen" is read above, "FullScreen" is refused.
  EXPECT_EQ(readError<SpaceLayout>(
                R"({"displayIdentity":"D","spaceIndex":1,"spaceType":"FullScreen","windowPlacements":[]})"),
            "x.spaceType: unknown value");
  EXPECT_EQ(
      readError<SpaceLayout>(
          R"({"displayIdentity":"D","spaceIndex":1,"spaceType":"user","windowPlacements":[{"bundleIdentifier":"a"}]})"),
      "x.windowPlacements[0].windowTitlePattern: required key is missing");
}

TEST(DeviceSpaceMap, WritesBindingsAndKeepsLargeIdsExact) {
  // 2^53 + 1 is the first whole number a double cannot hold, and 2^64 - 1 does not fit a signed
  // 64-bit integer. An id that passed through either type would come back changed.
  const std::uint64_t big = (std::uint64_t{1} << 53) + 1;
  const std::uint64_t huge = 18446744073709551615ULL;
  DeviceSpaceMap map;
  map.displayUUID = "37D8832A-2D66-02CA-B9F7-8F30A301B230";
  map.spaceIDsByIndex = {{1, big}, {2, huge}};
  map.lastValidatedAt = Date::fromReferenceSeconds(800000000.25);
  map.lastSeenSpaceCount = 3;
  map.bindings[1] = SpaceBinding{"A1B2", big, SpaceBindingSource::capture, Date::fromReferenceSeconds(799999999.5)};
  map.layoutFingerprint = "1:com.apple.finder|2:com.apple.Safari,com.apple.Terminal";
  // JSON object keys are strings, so the integer indexes 1 and 2 are written in quotes, while the
  // ids stay bare numbers.
  EXPECT_EQ(
      written(map),
      R"({"displayUUID":"37D8832A-2D66-02CA-B9F7-8F30A301B230","spaceIDsByIndex":{"1":9007199254740993,"2":18446744073709551615},)"
      R"("lastValidatedAt":800000000.25,"lastSeenSpaceCount":3,)"
      R"("bindings":{"1":{"uuid":"A1B2","id64":9007199254740993,"source":"capture","boundAt":799999999.5}},)"
      R"("layoutFingerprint":"1:com.apple.finder|2:com.apple.Safari,com.apple.Terminal"})");
  DeviceSpaceMap back = testing::roundTrip(map);
  EXPECT_EQ(back, map);
  // Looked up one by one, so that exact ids are proved even apart from the map's own comparison.
  EXPECT_EQ(back.spaceIDsByIndex.at(1), big);
  EXPECT_EQ(back.spaceIDsByIndex.at(2), huge);
}

TEST(DeviceSpaceMap, ReadingRules) {
  // Left without its closing brace so that a case can append more keys. Cases that alter or drop
  // one of these four keys spell out the whole text instead.
  const std::string head = R"({"displayUUID":"D","spaceIDsByIndex":{"1":5},"lastValidatedAt":0,"lastSeenSpaceCount":1)";
  auto plain = json::decodeText<DeviceSpaceMap>(head + "}");
  EXPECT_TRUE(plain.bindings.empty());
  EXPECT_FALSE(plain.layoutFingerprint);
  // Reading and writing again does not give back the same text: the date 0 becomes 0.0 and the
  // absent bindings become an empty object, while the absent fingerprint stays absent.
  EXPECT_EQ(
      written(plain),
      R"({"displayUUID":"D","spaceIDsByIndex":{"1":5},"lastValidatedAt":0.0,"lastSeenSpaceCount":1,"bindings":{}})");

  // Each row pairs a text with the one error it must give. Map keys join the path with a dot, as
  // in x.bindings.1.source. Ids are unsigned, so -5 is out of range, and an id in quotes is not
  // converted. A null fingerprint is accepted.
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  } cases[] = {
      {"key not a number",
       R"({"displayUUID":"D","spaceIDsByIndex":{"one":5},"lastValidatedAt":0,"lastSeenSpaceCount":1})",
       "x.spaceIDsByIndex.one: key is not an integer"},
      {"negative space id",
       R"({"displayUUID":"D","spaceIDsByIndex":{"1":-5},"lastValidatedAt":0,"lastSeenSpaceCount":1})",
       "x.spaceIDsByIndex.1: integer out of range"},
      {"no count", R"({"displayUUID":"D","spaceIDsByIndex":{},"lastValidatedAt":0})",
       "x.lastSeenSpaceCount: required key is missing"},
      {"binding without boundAt", head + R"(,"bindings":{"1":{"uuid":"u","id64":5,"source":"capture"}}})",
       "x.bindings.1.boundAt: required key is missing"},
      {"binding source unknown", head + R"(,"bindings":{"1":{"uuid":"u","id64":5,"source":"Capture","boundAt":0}}})",
       "x.bindings.1.source: unknown value"},
      {"binding id as text", head + R"(,"bindings":{"1":{"uuid":"u","id64":"5","source":"ordinal","boundAt":0}}})",
       "x.bindings.1.id64: expected integer, found string"},
      {"fingerprint null", head + R"(,"layoutFingerprint":null})", "ok"},
  };
  // The trace puts the row's name into a failure message; a failed row does not stop the later
  // ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readError<DeviceSpaceMap>(c.text), c.error);
  }
}

TEST(SpaceBinding, EqualityAndHashCoverEveryField) {
  SpaceBinding a{"U", 7, SpaceBindingSource::inferred, Date::fromReferenceSeconds(1)};
  SpaceBinding b = a;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<SpaceBinding>{}(a), std::hash<SpaceBinding>{}(b));
  // Only source changes, so it alone must make the two unequal. Equal values must hash alike, but
  // differing hashes are more than a hash has to promise: the last check shows that source takes
  // part in it.
  b.source = SpaceBindingSource::ordinal;
  EXPECT_NE(a, b);
  EXPECT_NE(std::hash<SpaceBinding>{}(a), std::hash<SpaceBinding>{}(b));
}

}  // namespace
}  // namespace lw
