#pragma once
// Desktop settings that decide whether Desktop layouts can be captured and restored faithfully.
// Every monitor shares one set of Desktops here, and there is no Stage Manager.

#include <optional>
#include <string>
#include <vector>

namespace lw {

struct SpacesEnvironmentCheck {
  struct FixAction {
    enum class Kind { openSystemSettings, none };
    Kind kind = Kind::none;
    std::string url;  // for openSystemSettings
    static FixAction none() { return {}; }
    static FixAction openSystemSettings(std::string url) { return {Kind::openSystemSettings, std::move(url)}; }
    bool operator==(const FixAction&) const = default;
  };

  struct Result {
    enum class Kind { warning, incompatible, ok };
    Kind kind = Kind::ok;
    std::string message;
    std::optional<FixAction> fixAction;  // warnings only
    static Result ok() { return {}; }
    static Result warning(std::string message, std::optional<FixAction> fix) {
      return {Kind::warning, std::move(message), std::move(fix)};
    }
    static Result incompatible(std::string message) { return {Kind::incompatible, std::move(message), std::nullopt}; }
    bool operator==(const Result&) const = default;
  };

  Result separateSpacesEnabled;
  Result autoRearrangeDisabled;
  Result stageManagerInactive;

  // The results that are not ok, in field order, and their messages.
  static std::vector<Result> issues(const SpacesEnvironmentCheck& check);
  static std::vector<std::string> issueMessages(const SpacesEnvironmentCheck& check);
};

struct SpacesEnvironmentChecker {
  // Desktops always span every monitor here, so multi-monitor layouts may not come back exactly.
  // There is no settings page that changes it, so the warning offers no fix.
  static SpacesEnvironmentCheck::Result checkSeparateSpaces();
  static SpacesEnvironmentCheck::Result checkStageManager();
  // The whole check as a capture runs it.
  static SpacesEnvironmentCheck check();
};

}  // namespace lw
