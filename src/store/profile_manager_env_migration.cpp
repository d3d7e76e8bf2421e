// The one-time move of environment-like options into the workspace's environment section.

#include "store/profile_manager.h"

#include <algorithm>

#include "base/log.h"
#include "base/settings.h"

namespace lw {

namespace {

// Moves environment-like options out of each workspace's applications into its environment
// section, then tidies that section, a single time guarded by a completion key in the settings.
// The entry method passes the current profiles and the known AWS profile names to a reorganising
// pass that works on copies, and replaces the live list only if some workspace changed. The names
// of changed workspaces feed both the log line and the banner.
constexpr std::string_view kEnvMigrationCompletedKey = "migration_envvars_to_environment_v1_completed";

}  // namespace

// ---------------------------------------------------------------- environment-section migration

void ProfileManager::migrateEnvironmentVariablesToEnvironmentSection() {
  if (deps_.settings.boolValue(kEnvMigrationCompletedKey)) return;
  const auto names = deps_.awsProfileNames();
  Reorganised result = reorganiseEnvironmentSection(profiles_, std::set<std::string>(names.begin(), names.end()));
  deps_.settings.setBool(kEnvMigrationCompletedKey, true);
  if (result.changedNames.empty()) {
    log::line("✅ Env-section migration: no profiles needed reorganisation");
    return;
  }
  setProfiles(std::move(result.profiles));
  (void)persistProfiles();
  std::string joined;
  for (std::size_t i = 0; i < result.changedNames.size(); ++i) joined += (i ? ", " : "") + result.changedNames[i];
  log::line("✅ Env-section migration: reorganised " + std::to_string(result.changedNames.size()) +
            " profile(s): " + joined);
  // The banner names at most three workspaces but carries the full count: with five changed it
  // gets the first three names and the number 5.
  const std::size_t shown = std::min<std::size_t>(3, result.changedNames.size());
  setPendingEnvVarMigrationBanner(EnvVarMigrationBanner{
      Uuid::random(), std::vector<std::string>(result.changedNames.begin(), result.changedNames.begin() + shown),
      static_cast<int>(result.changedNames.size())});
}

namespace {

// Folders and deep links are not matched, so they stay with their application.
bool isEnvironmentOptionType(AppOptionType type) {
  return type == AppOptionType::textField || type == AppOptionType::secretField || type == AppOptionType::dropdown;
}

// Only the bytes a to z change, so multi-byte UTF-8 text passes through intact.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

AppOption renamed(const AppOption& option, std::string name, AppOptionType type) {
  AppOption out = option;
  out.name = std::move(name);
  out.type = type;
  return out;
}

}  // namespace

// Applications are handled first so that the second loop also sees what they gave: a text field
// named "Database URL" in an application ends as DATABASE_URL in the section. Each workspace is
// returned, changed or not, in its original order.
ProfileManager::Reorganised ProfileManager::reorganiseEnvironmentSection(const std::vector<BrowserProfile>& profiles,
                                                                         const std::set<std::string>& awsNames) {
  Reorganised out;
  out.profiles.reserve(profiles.size());
  for (const auto& original : profiles) {
    BrowserProfile p = original;
    bool changed = false;

    // Applications' environment-like options move to the workspace's environment section.
    for (auto& app : p.applications) {
      std::vector<AppOption> kept;
      std::vector<AppOption> moved;
      for (const auto& option : app.customOptions)
        (isEnvironmentOptionType(option.type) ? moved : kept).push_back(option);
      if (moved.empty()) continue;
      app.customOptions = std::move(kept);
      for (const auto& option : moved) {
        // Matches in any letter case, and the value picks the type: aws_profile holding "dev"
        // becomes a dropdown if awsNames contains "dev", otherwise a text field.
        if (upper(option.name) == "AWS_PROFILE") {
          p.environmentCredentials.push_back(
              renamed(option, "AWS_PROFILE",
                      awsNames.contains(option.value) ? AppOptionType::dropdown : AppOptionType::textField));
        } else {
          p.environmentCredentials.push_back(option);
        }
      }
      changed = true;
    }

    // The environment section: canonical names, and deep links become quick links.
    std::vector<AppOption> section;
    for (const auto& entry : p.environmentCredentials) {
      if (entry.name == "Database URL") {
        // A secret stays a secret under its new name.
        section.push_back(
            renamed(entry, "DATABASE_URL",
                    entry.type == AppOptionType::secretField ? AppOptionType::secretField : AppOptionType::textField));
        changed = true;
      } else if (entry.type == AppOptionType::deeplink) {
        // Links added earlier in this loop count too, so two entries with one URL give one quick
        // link. The entry leaves the section either way.
        const bool known = std::any_of(p.quickLinks.begin(), p.quickLinks.end(),
                                       [&](const QuickLink& link) { return link.url == entry.value; });
        if (!known) {
          QuickLink link;
          link.id = Uuid::random();
          link.name = entry.name.empty() ? "Quick Link" : entry.name;
          link.url = entry.value;
          link.type = entry.value.starts_with("http") ? QuickLinkType::webURL : QuickLinkType::appDeeplink;
          link.category = QuickLinkCategory::custom;
          link.isEnabled = entry.isEnabled;
          link.isPinned = false;
          link.autoOpenOnProfileSwitch = entry.isEnabled;
          p.quickLinks.push_back(std::move(link));
        }
        changed = true;
      } else if (entry.type == AppOptionType::folder && entry.name == "Credentials folder") {
        // The value is kept; a folder entry under another name falls to the last branch and stays
        // as it is.
        section.push_back(renamed(entry, "CREDENTIALS_FOLDER", AppOptionType::textField));
        changed = true;
      } else {
        section.push_back(entry);
      }
    }
    p.environmentCredentials = std::move(section);

    // The name has to be read before p is moved into the result.
    if (changed) out.changedNames.push_back(p.name);
    out.profiles.push_back(std::move(p));
  }
  return out;
}

}  // namespace lw
