/*
 * Checks the settings tabs' titles, their exact round trip from tab to title and back, and that
 * tab and appearance symbols exist in the symbol catalogue.
 */
#include "ui/settings/settings_tab.h"

#include <gtest/gtest.h>

#include "ui/common/symbol_catalogue.h"
#include "ui/settings/appearance_manager.h"

namespace lw {
namespace {

TEST(SettingsTab, RawValueIsTheTitleAndOnlyAnExactTitleMakesATab) {
  std::vector<std::string> titles;
  for (SettingsTab tab : kAllSettingsTabs) {
    titles.emplace_back(rawValue(tab));
    EXPECT_EQ(settingsTabFromRawValue(rawValue(tab)), tab);
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"General", "Shortcuts", "Sync", "Integrations", "Privacy", "About",
                                              "Development"}));
  // Matching neither folds case nor trims: "sync" and "General " with its trailing space both give
  // no tab.
  for (const char* text : {"sync", "iCloud Sync", "General ", ""}) EXPECT_FALSE(settingsTabFromRawValue(text)) << text;
  EXPECT_EQ(symbolName(SettingsTab::sync), "icloud.fill");
  EXPECT_EQ(symbolName(SettingsTab::development), "hammer");
}

TEST(SettingsTab, TabAndAppearanceSymbolsAreDrawable) {
  // A symbol name is plain text, so a misspelt one would compile; looking each up in the catalogue
  // catches it here.
  for (SettingsTab tab : kAllSettingsTabs) EXPECT_TRUE(findSymbol(symbolName(tab))) << symbolName(tab);
  for (auto mode : AppearanceManager::kAllModes)
    EXPECT_TRUE(findSymbol(AppearanceManager::symbol(mode))) << AppearanceManager::symbol(mode);
}

}  // namespace
}  // namespace lw
