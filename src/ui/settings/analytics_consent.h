#pragma once
// The user's choice about usage data, as the opt-in sheet and the Privacy page make it. Both reach
// the analytics manager, which stores the choice under "analytics_opted_in". Qt-free, main thread.

#include <functional>
#include <optional>
#include <string>

namespace lw {

class AnalyticsManager;
class Executor;
class Settings;

class AnalyticsConsent {
 public:
  struct Dependencies {
    Settings& settings;
    Executor& main;
    AnalyticsManager& analytics;
    bool analyticsConfigured = false;  // the build names an analytics server
    std::string privacyPolicyURL;      // https only; anything else leaves the links out
    std::function<void(const std::string& url)> openURL;
  };

  static constexpr const char* kOptedInKey = "analytics_opted_in";
  static constexpr const char* kPromptShownKey = "analytics_prompt_shown";

  explicit AnalyticsConsent(Dependencies deps) : deps_(std::move(deps)) {}

  // The sheet's two answers; either one means it is not asked again.
  void decline();
  void accept();
  static bool promptShown(const Settings& settings);

  // The page's switch: what is stored now, and a flip, which reaches the manager on the main executor.
  bool storedOptIn() const;
  void setOptedIn(bool on);

  bool analyticsConfigured() const { return deps_.analyticsConfigured; }
  std::optional<std::string> privacyPolicyURL() const;
  void openPrivacyPolicy() const;

 private:
  Dependencies deps_;
};

}  // namespace lw
