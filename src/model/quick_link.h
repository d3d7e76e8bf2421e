#pragma once
// Quick links: web addresses and application deep links that a workspace can open.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/json_fwd.h"
#include "model/hashing.h"

namespace lw {

enum class QuickLinkType { webURL, appDeeplink };
enum class QuickLinkCategory { meetings, docs, development, design, communication, productivity, custom };

struct QuickLink {
  Uuid id;
  std::string name;
  std::string url;  // as entered
  QuickLinkType type = QuickLinkType::webURL;
  QuickLinkCategory category = QuickLinkCategory::custom;
  std::optional<std::string> keyboardShortcut;
  bool isEnabled = true;
  bool isPinned = false;
  bool autoOpenOnProfileSwitch = false;      // opened on launch when enabled too
  std::optional<std::string> customAppIcon;  // a symbol name that overrides the icon rules
  std::optional<std::string> appIdentity;    // the application that must run before the link opens
  std::optional<std::string> presetActionId;
  std::optional<std::map<std::string, std::string>> presetParams;

  // The symbol image drawn for the link: the custom icon, else by the link's scheme or web host,
  // else by its type.
  std::string iconName() const;

  static QuickLink fromJson(const json::Json& j, const std::string& path);
  json::Json toJson() const;
  void hashInto(Hasher& h) const;
  bool operator==(const QuickLink&) const = default;
};

}  // namespace lw

template <>
struct lw::json::EnumTexts<lw::QuickLinkType> {
  static constexpr std::array<std::pair<lw::QuickLinkType, std::string_view>, 2> entries{{
      {lw::QuickLinkType::webURL, "Web URL"},
      {lw::QuickLinkType::appDeeplink, "App Deeplinks"},
  }};
};

template <>
struct lw::json::EnumTexts<lw::QuickLinkCategory> {
  using E = lw::QuickLinkCategory;
  static constexpr std::array<std::pair<E, std::string_view>, 7> entries{{
      {E::meetings, "Meetings"},
      {E::docs, "Documents"},
      {E::development, "Development"},
      {E::design, "Design"},
      {E::communication, "Communication"},
      {E::productivity, "Productivity"},
      {E::custom, "Custom"},
  }};
};
