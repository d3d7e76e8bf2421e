#pragma once
// The closing slide's call to action: its label, the click type analytics receives, and the
// order a press runs in (report, act, dismiss). Qt-free.

#include <functional>
#include <string>

#include "ui/main/whats_new_catalogue.h"

namespace lw {

class StringTable;

// "Open <tab>", "Learn more", or a custom action's own label.
std::string ctaLabel(const GetStartedAction& action, const StringTable& strings);
// "open_settings_<tab>", "open_url", "custom_<label>".
std::string ctaType(const GetStartedAction& action);

// What the actions reach outside the sheet.
struct GetStartedActions {
  std::function<void(SettingsTab)> showPreferences;  // the settings window at a tab
  std::function<void(const std::string&)> openURL;   // the desktop's handler; its answer is ignored
};

void handleCTATap(const GetStartedAction& action, const GetStartedActions& actions,
                  const std::function<void(const std::string&)>& onCTATapped, const std::function<void()>& onDismiss);

}  // namespace lw
