/*
 * Fixes the stored texts of the model's enumerations and the JSON form of monitors, window
 * placements and the arrangements that hold them. One template walks an enumeration next to a list
 * of expected texts, and the first test applies it to one type after another. The record tests
 * build upwards: a monitor and a placement are checked against literal text first, and their
 * written form is then reused inside the expected arrangement. The last test checks that refused
 * texts are reported with the path to the value at fault.
 */
#include "model/arrangement.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "json_checks.h"
#include "model/application_info.h"
#include "model/browser_type.h"
#include "model/folder_item.h"
#include "model/quick_link.h"
#include "model/space_layout.h"

namespace lw {
namespace {

using testing::readError;
using testing::written;

const Uuid kApp = *Uuid::parse("0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6");
const Uuid kArrangement = *Uuid::parse("11111111-2222-4333-8444-555555555555");

// Every enumeration reads exactly its own texts, in either direction, and nothing else.
template <json::TextEnum E>
void expectExactTexts(std::initializer_list<std::string_view> texts) {
  // The values are paired with the given texts by position, so the order of the enumerators is
  // checked as well as their spelling.
  auto all = json::allEnumValues<E>();
  // Must be fatal, since the loop indexes all by the position in texts and would run past its end
  // if the list were longer. It returns from this helper only; the calling test goes on to the
  // next enumeration.
  ASSERT_EQ(all.size(), texts.size());
  std::size_t i = 0;
  for (auto text : texts) {
    SCOPED_TRACE(std::string(text));
    EXPECT_EQ(json::enumText(all[i]), text);
    EXPECT_EQ(json::decode<E>(json::Json(std::string(text))), all[i]);
    // Reading is case-sensitive. For leftHalf both LEFTHALF and lefthalf must throw; for bash the
    // lower-case form is the text itself and is skipped.
    std::string upper(text), lower(text);
    // The cast to unsigned char is needed because toupper and tolower are undefined for negative
    // values, which a plain char can hold.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& variant : {upper, lower})
      if (variant != text) {
        EXPECT_THROW(json::decode<E>(json::Json(variant)), json::DecodingError);
      }
    ++i;
  }
  // A number is refused too, so a value can't be read by its index.
  EXPECT_THROW(json::decode<E>(json::Json(1)), json::DecodingError);
}

// Reordering enumerators breaks this test even if no text changes. The lists follow no common
// style, camel case next to words with spaces, so each must be copied exactly.
TEST(Enumerations, ReadAndWriteExactlyTheirTextsInDeclarationOrder) {
  expectExactTexts<WindowArrangement>({"leftHalf", "rightHalf", "topHalf", "bottomHalf", "topLeft", "topRight",
                                       "bottomLeft", "bottomRight", "fullscreen", "center", "none"});
  expectExactTexts<ProfileColor>(
      {"Blue", "Green", "Orange", "Red", "Purple", "Pink", "Yellow", "Teal", "Indigo", "Mint", "Cyan", "Brown"});
  expectExactTexts<AppOptionType>(
      {"folder", "file", "textField", "secretField", "terminalCommand", "deeplink", "dropdown"});
  expectExactTexts<QuickLinkType>({"Web URL", "App Deeplinks"});
  expectExactTexts<QuickLinkCategory>(
      {"Meetings", "Documents", "Development", "Design", "Communication", "Productivity", "Custom"});
  expectExactTexts<ShellType>({"bash", "zsh", "fish", "sh"});
  expectExactTexts<SpaceType>({"user", "fullscreen"});
  expectExactTexts<SpaceBindingSource>({"capture", "inferred", "ordinal"});
  expectExactTexts<BrowserType>({"No Browser Selected", "Safari", "Arc", "Google Chrome", "Brave Browser",
                                 "Microsoft Edge", "Vivaldi", "Opera", "Firefox", "DuckDuckGo Privacy Browser", "Orion",
                                 "Chromium"});
  // A label is not a stored text.
  EXPECT_THROW(json::decode<WindowArrangement>(json::Json("Fullscreen")), json::DecodingError);
  // Near misses of stored texts: the type is stored as "App Deeplinks", the category as
  // "Documents" and the browser as "Google Chrome".
  EXPECT_THROW(json::decode<QuickLinkType>(json::Json("appDeeplink")), json::DecodingError);
  EXPECT_THROW(json::decode<QuickLinkCategory>(json::Json("docs")), json::DecodingError);
  EXPECT_THROW(json::decode<BrowserType>(json::Json("Chrome")), json::DecodingError);
}

TEST(WindowArrangement, LabelsAndSymbols) {
  EXPECT_EQ(displayName(WindowArrangement::none), "No Arrangement");
  EXPECT_EQ(symbolName(WindowArrangement::none), "xmark");
  EXPECT_EQ(displayName(WindowArrangement::leftHalf), "Left Half");
  EXPECT_EQ(symbolName(WindowArrangement::bottomRight), "rectangle.inset.bottomright.filled");
  EXPECT_EQ(displayName(WindowArrangement::fullscreen), "Fullscreen");
  EXPECT_EQ(symbolName(WindowArrangement::fullscreen), "rectangle.fill");
  EXPECT_EQ(displayName(WindowArrangement::center), "Center");
  EXPECT_EQ(color(ProfileColor::blue), (RgbColor{0, 122, 255}));
}

TEST(MonitorRecords, WriteTheirKeysInOrder) {
  // The negative y covers a monitor whose origin lies below zero on that axis; the sign must
  // survive writing.
  MonitorContext monitor{"DISPLAY-1", "Built-in", "1920x1080", {0, -1080}, true};
  EXPECT_EQ(
      written(monitor),
      R"({"displayId":"DISPLAY-1","displayName":"Built-in","resolution":"1920x1080","position":[0.0,-1080.0],"isPrimary":true})");

  // Without a custom frame the customFrame key is left out altogether, not written as null.
  WindowPlacement plain{kApp, "DISPLAY-1", WindowArrangement::leftHalf, std::nullopt};
  EXPECT_EQ(written(plain),
            R"({"appId":"0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6","monitorId":"DISPLAY-1","arrangement":"leftHalf"})");
  WindowPlacement framed = plain;
  // A frame is written as two nested pairs, origin then size, so this one becomes
  // [[10.0,20.0],[300.5,400.0]].
  framed.customFrame = Rect{10, 20, 300.5, 400};
  EXPECT_EQ(
      written(framed),
      R"({"appId":"0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6","monitorId":"DISPLAY-1","arrangement":"leftHalf","customFrame":[[10.0,20.0],[300.5,400.0]]})");
  EXPECT_EQ(testing::roundTrip(plain), plain);
  EXPECT_EQ(testing::roundTrip(framed), framed);

  // The date is stored as a bare number of seconds from the reference date, here 1.5, and the
  // empty browser map as {}.
  MonitorArrangementProfile arrangement{kArrangement, "Desk", {monitor}, {plain}, {}, Date::fromReferenceSeconds(1.5),
                                        false};
  EXPECT_EQ(written(arrangement), R"({"id":"11111111-2222-4333-8444-555555555555","name":"Desk","monitors":[)" +
                                      written(monitor) + R"(],"windowPlacements":[)" + written(plain) +
                                      R"(],"browserWindowPlacements":{},"createdDate":1.5,"isActive":false})");
  // Filled in only after the exact comparison above, so map entries are covered by the round trip
  // alone.
  arrangement.browserWindowPlacements["group-1"] = framed;
  EXPECT_EQ(testing::roundTrip(arrangement), arrangement);
}

TEST(MonitorRecords, ReadingFailsWhereRequired) {
  // Complete except for isActive, so the error can only be about that key. Unlike the flags of an
  // application entry, this one has no default.
  std::string arrangement =
      R"({"id":"11111111-2222-4333-8444-555555555555","name":"Desk","monitors":[],"windowPlacements":[],"browserWindowPlacements":{},"createdDate":0})";
  EXPECT_EQ(readError<MonitorArrangementProfile>(arrangement), "x.isActive: required key is missing");
  // The path runs through the map key, k here, down to the bad value. "Left Half" is the label;
  // the stored text is leftHalf.
  EXPECT_EQ(
      readError<MonitorArrangementProfile>(
          R"({"id":"11111111-2222-4333-8444-555555555555","name":"Desk","monitors":[],"windowPlacements":[],"browserWindowPlacements":{"k":{"appId":"0C6D3F4A-1B2C-4D5E-8F90-A1B2C3D4E5F6","monitorId":"m","arrangement":"Left Half"}},"createdDate":0,"isActive":true})"),
      "x.browserWindowPlacements.k.arrangement: unknown value");
  // Ids are accepted in lower case although they are written in upper case, and a null customFrame
  // reads without error, like a missing one.
  EXPECT_EQ(
      readError<WindowPlacement>(
          R"({"appId":"0c6d3f4a-1b2c-4d5e-8f90-a1b2c3d4e5f6","monitorId":"m","arrangement":"none","customFrame":null})"),
      "ok");
  // A point needs exactly its two numbers; a single one is refused, not filled up with zero.
  EXPECT_EQ(readError<MonitorContext>(
                R"({"displayId":"d","displayName":"n","resolution":"r","position":[0],"isPrimary":false})"),
            "x.position: expected point [x, y] of two numbers");
}

}  // namespace
}  // namespace lw
