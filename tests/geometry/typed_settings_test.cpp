/*
 * Checks how single settings are read, written, exported and imported under a string key. Each
 * typed setting is built from a Settings store, takes its value from it at that point and keeps
 * it, so later changes to the store do not show until a new object is built. Changes made through
 * the object are written back to the store, toCodable exports the value in one field of a
 * CodableDefault, and load imports it from one. The kinds differ in what they do with values that
 * fit no case, and much of the tests is about that.
 */
#include "geometry/typed_settings.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "base/settings.h"
#include "geometry/defaults.h"

namespace lw {
namespace {

using json::Json;

// Each test gets a new fixture, and with it an empty store of its own, so the short keys can be
// reused.
class TypedSettingsTest : public ::testing::Test {
 protected:
  std::unique_ptr<Settings> settings = Settings::inMemory();
};

TEST_F(TypedSettingsTest, ReadsStoredValuesWithEachKindsFallback) {
  struct Case {
    const char* name;
    Json stored;  // null: unset
    // Reads the key through one kind of setting and turns the result into Json, so that a single
    // table can compare booleans, numbers and enums. A null result means no value.
    std::function<Json(Settings&)> read;
    Json expected;
  };
  auto optBool = [](Settings& s) {
    auto v = OptionalBoolDefault(s, "k").enabled();
    return v ? Json(*v) : Json();
  };
  // A kind with a nonzero default treats a stored 0 like an unset key and gives the default, so 0
  // cannot be told apart from unset here. Without a default, 0 is read as 0.
  auto floatWithDefault = [](Settings& s) { return Json(FloatDefault(s, "k", 5.0f).value()); };
  auto intWithDefault = [](Settings& s) { return Json(IntDefault(s, "k", 250).value()); };
  auto enhanced = [](Settings& s) {
    return Json(static_cast<int>(IntEnumDefault<EnhancedUI>(s, "k", EnhancedUI::disableEnable).value()));
  };
  // Bits above the five known sizes are masked off: 32 + 5 = 37 gives 5.
  auto cycle = [](Settings& s) { return Json(CycleSizesDefault::encodeBitmask(CycleSizesDefault(s, "k").value())); };
  auto mode = [](Settings& s) { return Json(static_cast<int>(SubsequentExecutionDefault(s, "k").value())); };
  std::vector<Case> cases = {
      {"tri-state unset", Json(), optBool, Json()},
      {"tri-state 0", 0, optBool, Json()},
      {"tri-state 1", 1, optBool, true},
      {"tri-state 2", 2, optBool, false},
      {"tri-state 3", 3, optBool, Json()},
      {"tri-state -1", -1, optBool, Json()},
      {"float stored 0 reads default", 0, floatWithDefault, 5.0},
      {"float unset reads default", Json(), floatWithDefault, 5.0},
      {"float stored 800", 800, floatWithDefault, 800.0},
      {"float without default keeps 0", 0, [](Settings& s) { return Json(FloatDefault(s, "k").value()); }, 0.0},
      {"int stored 0 reads default", 0, intWithDefault, 250},
      {"int stored 7", 7, intWithDefault, 7},
      {"enum 0 is no case", 0, enhanced, 1},
      {"enum 4 is no case", 4, enhanced, 1},
      {"enum 3", 3, enhanced, 3},
      {"cycle sizes unset", Json(), cycle, 0},
      {"cycle sizes 31 all", 31, cycle, 31},
      {"cycle sizes high bits dropped", 32 + 5, cycle, 5},
      {"mode 3", 3, mode, 3},
      {"mode 5 falls back to resize", 5, mode, 0},
      {"mode -1 falls back to resize", -1, mode, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = Settings::inMemory();
    // An unset row leaves the key out altogether instead of storing a null under it.
    if (!c.stored.is_null()) s->setJson("k", c.stored);
    EXPECT_EQ(c.read(*s), c.expected);
  }
}

// The values fix the bits: oneThird is common to 5 and 20, so it is 4. That leaves 1 for
// twoThirds, 2 for oneHalf (6 - 4) and 16 for threeQuarters. These numbers are the stored form, so
// changing a bit would change the meaning of saved settings.
TEST_F(TypedSettingsTest, CycleSizeBitmask) {
  EXPECT_EQ(CycleSizesDefault::encodeBitmask({CycleSize::oneHalf, CycleSize::oneThird}), 6);
  EXPECT_EQ(CycleSizesDefault::decodeBitmask(5), (std::set{CycleSize::twoThirds, CycleSize::oneThird}));
  EXPECT_EQ(CycleSizesDefault::decodeBitmask(20), (std::set{CycleSize::oneThird, CycleSize::threeQuarters}));
  EXPECT_EQ(CycleSizesDefault::decodeBitmask(0), std::set<CycleSize>{});
}

// The tri-state stores false as 2, because 0 has to stand for no value. Clearing it reads back as
// 0, whereas clearing a string removes its key.
TEST_F(TypedSettingsTest, ChangesAreWrittenBackInTheirStoredForm) {
  OptionalBoolDefault tri(*settings, "tri");
  tri.setEnabled(false);
  EXPECT_EQ(settings->integer("tri"), 2);
  tri.setEnabled(std::nullopt);
  EXPECT_EQ(settings->integer("tri"), 0);

  FloatDefault f(*settings, "f", 5.0f);
  f.setValue(0.25f);
  // 0.25 is exact in binary, so the float and the stored double compare equal. A value like 0.1f
  // would not equal 0.1 here.
  EXPECT_EQ(settings->doubleValue("f"), 0.25);

  CycleSizesDefault c(*settings, "c");
  c.setValue({CycleSize::oneHalf, CycleSize::oneThird});
  EXPECT_EQ(settings->integer("c"), 6);

  StringDefault str(*settings, "s");
  str.setValue("x");
  EXPECT_EQ(settings->string("s"), "x");
  str.setValue(std::nullopt);
  EXPECT_FALSE(settings->contains("s"));
}

// The setter compares with the value held by the object, not with the store. Removing the key
// first makes that visible: setting left again writes nothing, and setting right writes 1 even
// though right is the default.
TEST_F(TypedSettingsTest, EnumSettingWritesOnlyRealChanges) {
  settings->setInteger("side", 2);
  IntEnumDefault<TodoSidebarSide> side(*settings, "side", TodoSidebarSide::right);
  EXPECT_EQ(side.value(), TodoSidebarSide::left);
  settings->remove("side");
  side.setValue(TodoSidebarSide::left);  // unchanged: nothing written
  EXPECT_FALSE(settings->contains("side"));
  side.setValue(TodoSidebarSide::right);
  EXPECT_EQ(settings->integer("side"), 1);
}

// The export holds the value as read, not as stored: a tri-state of 3 goes out as 0 and a margin
// of 0 as its default 5.0. A string without a value fills no field, which leaves an empty object.
TEST_F(TypedSettingsTest, ExportFillsOneField) {
  settings->setInteger("tri", 3);
  settings->setInteger("margin", 0);
  settings->setInteger("cycle", 6);
  EXPECT_EQ(OptionalBoolDefault(*settings, "tri").toCodable().toJson(), Json::parse(R"({"int":0})"));
  EXPECT_EQ(FloatDefault(*settings, "margin", 5.0f).toCodable().toJson(), Json::parse(R"({"float":5.0})"));
  EXPECT_EQ(CycleSizesDefault(*settings, "cycle").toCodable().toJson(), Json::parse(R"({"int":6})"));
  EXPECT_EQ(BoolDefault(*settings, "b").toCodable().toJson(), Json::parse(R"({"bool":false})"));
  EXPECT_EQ(StringDefault(*settings, "none").toCodable().toJson(), Json::object());
  EXPECT_EQ(SubsequentExecutionDefault(*settings, "mode").toCodable().toJson(), Json::parse(R"({"int":0})"));
}

// 0.3f has no exact decimal or binary form, so the text must carry enough digits to give the same
// float back. Only fields that are set appear in the JSON.
TEST_F(TypedSettingsTest, CodableDefaultRoundTripsAndKeepsFloatPrecision) {
  CodableDefault c{.floatValue = 0.3f};
  auto back = CodableDefault::fromJson(Json::parse(json::dumpCompact(c.toJson())), "");
  EXPECT_EQ(back, c);
  CodableDefault all{true, 4, 1.5f, "s"};
  EXPECT_EQ(all.toJson(), Json::parse(R"({"bool":true,"int":4,"float":1.5,"string":"s"})"));
  EXPECT_EQ(CodableDefault::fromJson(all.toJson(), ""), all);
}

// Each kind reads only its own field of the import and ignores a value that sits in another. For a
// number outside its cases the kinds differ: the tri-state and the mode keep their current value,
// while IntEnumDefault goes back to its default and stores it.
TEST_F(TypedSettingsTest, ImportRules) {
  OptionalBoolDefault tri(*settings, "tri");
  tri.load({.intValue = 1});
  EXPECT_EQ(tri.enabled(), true);
  tri.load({.intValue = 7});  // ignored
  EXPECT_EQ(tri.enabled(), true);
  tri.load({.boolValue = false});  // wrong field: ignored
  EXPECT_EQ(tri.enabled(), true);

  StringDefault str(*settings, "s");
  str.setValue("x");
  // For a string an import without a value is not ignored, unlike the wrong-field imports of the
  // other kinds.
  str.load({});  // no string: removes the key
  EXPECT_EQ(str.value(), std::nullopt);
  EXPECT_FALSE(settings->contains("s"));

  IntEnumDefault<EnhancedUI> e(*settings, "e", EnhancedUI::disableEnable);
  e.load({.intValue = 2});
  EXPECT_EQ(e.value(), EnhancedUI::disableOnly);
  e.load({.intValue = 9});  // no case: the default, written through
  EXPECT_EQ(e.value(), EnhancedUI::disableEnable);
  EXPECT_EQ(settings->integer("e"), 1);

  SubsequentExecutionDefault mode(*settings, "mode");
  mode.load({.intValue = 4});
  EXPECT_EQ(mode.value(), SubsequentExecutionMode::cycleMonitor);
  mode.load({.intValue = 5});
  EXPECT_EQ(mode.value(), SubsequentExecutionMode::cycleMonitor);
  EXPECT_EQ(settings->integer("mode"), 4);

  // 31 has all five bits set, so every cycle size is present.
  CycleSizesDefault c(*settings, "c");
  c.load({.intValue = 31});
  EXPECT_EQ(c.value().size(), 5u);
  FloatDefault f(*settings, "f");
  f.load({.intValue = 3});  // wrong field
  EXPECT_EQ(f.value(), 0.0f);
}

// The setting keeps the text and its decoded value side by side. Text that fails to decode leaves
// the typed value empty but stays readable through value(), and a missing optional key such as
// alpha does not count as a failure.
TEST_F(TypedSettingsTest, JsonSettingDecodesWritesAndImports) {
  settings->setString("color", R"({"red":1,"green":0.5,"blue":0})");
  JSONDefault<CodableColor> color(*settings, "color");
  ASSERT_TRUE(color.typedValue());
  EXPECT_EQ(color.typedValue()->green, 0.5);
  EXPECT_EQ(color.typedValue()->alpha, std::nullopt);

  // No value is stored as the text null and reads back as no value.
  color.setTypedValue(std::nullopt);
  EXPECT_EQ(settings->string("color"), "null");
  // A new object is built so that the stored text itself is decoded, not the value the first one
  // still holds.
  EXPECT_EQ(JSONDefault<CodableColor>(*settings, "color").typedValue(), std::nullopt);

  // Missing required key: no typed value, the text kept.
  settings->setString("bad", R"({"red":1})");
  JSONDefault<CodableColor> bad(*settings, "bad");
  EXPECT_EQ(bad.typedValue(), std::nullopt);
  EXPECT_EQ(bad.value(), R"({"red":1})");

  JSONDefault<std::vector<std::string>> list(*settings, "list");
  list.load({.stringValue = R"(["a\/b","c"])"});
  EXPECT_EQ(list.typedValue(), (std::vector<std::string>{"a/b", "c"}));
  // An import stores the text exactly as it came. Setting a typed value encodes it anew, and the
  // encoder writes a slash as \/, so both ways give the same form for the same strings.
  EXPECT_EQ(settings->string("list"), R"(["a\/b","c"])");
  list.setTypedValue(std::vector<std::string>{"x/y"});
  EXPECT_EQ(settings->string("list"), R"(["x\/y"])");
}

// The import is compared with the text the object was built from, not with the store, so the
// removed key is not written again and the decoded value stays.
TEST_F(TypedSettingsTest, JsonImportOfTheSameTextChangesNothing) {
  settings->setString("list", R"(["a"])");
  JSONDefault<std::vector<std::string>> list(*settings, "list");
  settings->remove("list");  // shows whether the import writes
  list.load({.stringValue = R"(["a"])"});
  EXPECT_FALSE(settings->contains("list"));
  EXPECT_EQ(list.typedValue(), (std::vector<std::string>{"a"}));
}

// When a default is given, the typed value starts as that default even though text is stored, and
// only value() shows the text. An import of different text decodes it and replaces the default.
TEST_F(TypedSettingsTest, JsonSettingWithDefaultIgnoresStoredTextUntilImport) {
  settings->setString("apps", R"(["one"])");
  JSONDefault<std::set<std::string>> apps(*settings, "apps", std::set<std::string>{"default"});
  EXPECT_EQ(apps.typedValue(), std::set<std::string>{"default"});
  EXPECT_EQ(apps.value(), R"(["one"])");
  apps.load({.stringValue = R"(["two"])"});
  EXPECT_EQ(apps.typedValue(), std::set<std::string>{"two"});
}

// Unit 3 is no case and falls back to pixels. A second Defaults is built because the first was
// made while 2 was stored.
TEST_F(TypedSettingsTest, TodoWidthUnitText) {
  settings->setInteger("todoSidebarWidthUnit", 2);
  Defaults d(*settings);
  EXPECT_EQ(todoSidebarWidthUnitText(d.todoSidebarWidthUnit.value()), "%");
  settings->setInteger("todoSidebarWidthUnit", 3);
  Defaults d3(*settings);
  EXPECT_EQ(d3.todoSidebarWidthUnit.value(), TodoSidebarWidthUnit::pixels);
}

}  // namespace
}  // namespace lw
