#pragma once
// The applications whose screens a quick link can open by their own URL scheme, with the actions
// each offers and the fields that fill an action's URL template.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lw {

enum class PresetCategory { comms, dev, productivity, media };

std::string_view rawValue(PresetCategory category);
std::optional<PresetCategory> presetCategoryFromRaw(std::string_view raw);
// Every case, in display order.
const std::vector<PresetCategory>& allPresetCategories();

struct PresetField {
  std::string key;  // the placeholder's name: "{key}" in the template
  std::string label;
  std::optional<std::string> placeholder;
  std::optional<std::string> helpText;
  bool required = true;
  bool operator==(const PresetField&) const = default;
};

struct PresetAction {
  std::string id;  // unique within its application only
  std::string displayName;
  std::string urlTemplate;
  std::string badgeLabel;
  std::vector<PresetField> fields;

  // The template with every "{key}" replaced by its value, encoded for where it stands: after the
  // template's "?" only unreserved characters and "/" stay as they are (so "&", "=", "+" cannot cut a
  // query value), before it the path characters without "?". Nothing when a placeholder stays unfilled.
  std::optional<std::string> resolvedURL(const std::map<std::string, std::string>& values) const;
  bool operator==(const PresetAction&) const = default;
};

// The services' web hosts that the table names in templates, hints and samples.
struct PresetWebHosts {
  std::string notion = "www.notion.so";
  std::string slack = "app.slack.com";
  std::string linear = "linear.app";
  std::string figma = "www.figma.com";
  std::string github = "github.com";
};

struct AppPreset {
  std::string appIdentity;  // the identity stored in quick links
  std::string displayName;
  PresetCategory category = PresetCategory::dev;
  std::vector<PresetAction> actions;
  // Desktop-file ids (without ".desktop") the application has here, native builds first, then
  // Flatpak; empty when it has no Linux build.
  std::vector<std::string> linuxAppIds;

  // The built-in table, built once.
  static const std::vector<AppPreset>& all();
  static std::vector<AppPreset> makeTable(const PresetWebHosts& hosts);
  // The first preset whose application identity or one of whose desktop-file ids is exactly `appIdentity`.
  static std::optional<AppPreset> presetForAppIdentity(std::string_view appIdentity);

  const PresetAction* action(std::string_view actionId) const;
  // Every identity a running copy of this application may have: the application identity and the
  // desktop-file ids.
  std::vector<std::string> identities() const;
  bool operator==(const AppPreset&) const = default;
};

// The identities a quick link's application identifier stands for: the identifier itself and, when
// it names a preset, every identity of that preset.
std::vector<std::string> applicationIdentities(std::string_view appIdentity);

}  // namespace lw
