/*
 * Checks the registry that reads typed values out of a settings store when it is constructed. Each
 * test fills an in-memory store, builds the registry on it and compares the values, so the order
 * of storing and building matters. Loading an exported value changes both the registry and the
 * store behind it, which a second registry on the same store makes visible.
 */
#include "geometry/defaults.h"

#include <gtest/gtest.h>

#include <set>

#include "base/json.h"
#include "base/settings.h"

namespace lw {
namespace {

// For the width, the snap margin and the duration a stored 0 counts as not set, so 1680, 5 and 250
// come back, while a stored 800 is kept.
TEST(DefaultsTest, RegistryDefaultsAndStoredZeroRule) {
  auto s = Settings::inMemory();
  s->setInteger("specifiedWidth", 0);
  s->setInteger("snapEdgeMarginTop", 0);
  s->setInteger("missionControlDraggingDisallowedDuration", 0);
  s->setInteger("specifiedHeight", 800);
  s->setInteger("enhancedUI", 4);
  s->setInteger("todoSidebarSide", 3);
  s->setInteger("selectedCycleSizes", 5);
  Defaults d(*s);
  EXPECT_EQ(d.specifiedWidth.value(), 1680.0f);
  EXPECT_EQ(d.specifiedHeight.value(), 800.0f);
  EXPECT_EQ(d.snapEdgeMarginTop.value(), 5.0f);
  EXPECT_EQ(d.missionControlDraggingDisallowedDuration.value(), 250);
  EXPECT_EQ(d.enhancedUI.value(), EnhancedUI::disableEnable);
  EXPECT_EQ(d.todoSidebarSide.value(), TodoSidebarSide::right);
  // The sizes are stored as a bit mask: 5 has two bits set and yields two sizes.
  EXPECT_EQ(d.selectedCycleSizes.value(), (std::set{CycleSize::twoThirds, CycleSize::oneThird}));
  EXPECT_EQ(d.stageSize.value(), 190.0f);
  EXPECT_EQ(d.todoSidebarWidth.value(), 400.0f);
  EXPECT_EQ(d.footprintAlpha.value(), 0.3f);
  EXPECT_EQ(d.gapSize.value(), 0.0f);
  EXPECT_EQ(d.todoSidebarWidthUnit.value(), TodoSidebarWidthUnit::pixels);
  EXPECT_EQ(d.subsequentExecutionMode.value(), SubsequentExecutionMode::resize);
  // Such a setting has three states, and one that was never stored is neither on nor off.
  EXPECT_EQ(d.applyGapsToMaximize.enabled(), std::nullopt);
  EXPECT_EQ(d.systemWideMouseDownApps.typedValue(),
            (std::set<std::string>{"org.languagetool.desktop", "com.microsoft.teams2"}));
  EXPECT_EQ(d.footprintColor.typedValue(), std::nullopt);
}

TEST(DefaultsTest, ValuesStoredAfterCreationAreNotSeen) {
  auto s = Settings::inMemory();
  Defaults d(*s);
  s->setDouble("gapSize", 12);
  EXPECT_EQ(d.gapSize.value(), 0.0f);
  EXPECT_EQ(Defaults(*s).gapSize.value(), 12.0f);
}

TEST(DefaultsTest, ExportListHoldsSeventyNineDistinctKeysInOrder) {
  auto s = Settings::inMemory();
  Defaults d(*s);
  const auto& list = d.array();
  // Stops the test on a wrong size, because the fixed index below relies on it.
  ASSERT_EQ(list.size(), 79u);
  std::set<std::string> keys;
  for (const Default* item : list) keys.insert(item->key());
  // A set drops duplicates, so an equal size proves the keys distinct.
  EXPECT_EQ(keys.size(), 79u);
  EXPECT_FALSE(keys.contains("todoSidebarWidthUnit"));
  EXPECT_FALSE(keys.contains("internalTilingNotified"));
  EXPECT_EQ(list.front()->key(), "launchOnLogin");
  EXPECT_EQ(list[11]->key(), "gapSize");
  EXPECT_EQ(list.back()->key(), "screensOrderedByX");
}

TEST(DefaultsTest, ExportThenImportRestoresEverySetting) {
  auto from = Settings::inMemory();
  from->setDouble("gapSize", 6);
  // A stored 2 means explicitly off, which has to survive the export as false and not as unset.
  from->setInteger("centerHalfCycles", 2);
  from->setString("todoApplication", "org.example.Todo");
  from->setString("footprintColor", R"({"red":0.1,"green":0.2,"blue":0.3,"alpha":0.4})");
  from->setInteger("enhancedUI", 3);
  from->setBool("todoMode", true);
  Defaults source(*from);
  json::Json exported = json::Json::object();
  for (const Default* item : source.array()) exported[item->key()] = item->toCodable().toJson();

  auto to = Settings::inMemory();
  Defaults target(*to);
  for (Default* item : target.array()) item->load(CodableDefault::fromJson(exported.at(item->key()), item->key()));
  EXPECT_EQ(target.gapSize.value(), 6.0f);
  EXPECT_EQ(target.centerHalfCycles.enabled(), false);
  EXPECT_EQ(target.todoApplication.value(), "org.example.Todo");
  EXPECT_EQ(target.footprintColor.typedValue()->alpha, 0.4);
  EXPECT_EQ(target.enhancedUI.value(), EnhancedUI::frontmostDisable);
  EXPECT_TRUE(target.todoMode.enabled());
  // Written through, so the next start sees them too.
  Defaults restarted(*to);
  EXPECT_EQ(restarted.gapSize.value(), 6.0f);
  EXPECT_EQ(restarted.centerHalfCycles.enabled(), false);
  EXPECT_EQ(restarted.enhancedUI.value(), EnhancedUI::frontmostDisable);
}

}  // namespace
}  // namespace lw
