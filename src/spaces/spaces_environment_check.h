#pragma once
// Desktop settings that decide whether Desktop layouts can be captured and restored faithfully.
// Every monitor shares one set of Desktops here, and there is no Stage Manager.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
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
  // Desktops always span every monitor here: with one monitor that changes nothing; with several,
  // the monitors switch Desktops together, so a layout may not come back exactly. No setting
  // changes it, so the warning offers no fix.
  static SpacesEnvironmentCheck::Result checkSeparateSpaces(std::size_t monitorCount);
  static SpacesEnvironmentCheck::Result checkStageManager();
  // The whole check as a capture runs it.
  static SpacesEnvironmentCheck check(std::size_t monitorCount);
  static constexpr std::string_view kSharedDesktopsWarning =
      "All monitors switch Desktops together, so windows kept on different Desktops per monitor may not "
      "come back exactly where they were.";
};

}  // namespace lw
