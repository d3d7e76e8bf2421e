/*
 * Builds the key and display name of launch items. The key's prefix keeps an application, a
 * browser group, a folder and a free name apart even when the text after it is equal.
 */
#include "launch/launch_items.h"

#include "base/json.h"
#include "model/application_info.h"
#include "model/browser_group.h"
#include "model/browser_type.h"

namespace lw {

LaunchItem launchItem(const ApplicationInfo& app) {
  return {"app:" + app.id.str(), app.name, LaunchItem::Kind::application};
}

LaunchItem launchItem(const BrowserGroup& group) {
  return {"browser:" + group.id.str(), browserGroupDisplayName(group), LaunchItem::Kind::browser};
}

LaunchItem folderItem(const std::string& name) { return {"folder:" + name, name, LaunchItem::Kind::folder}; }

LaunchItem namedItem(const std::string& name) { return {"name:" + name, name, LaunchItem::Kind::other}; }

std::string browserGroupDisplayName(const BrowserGroup& group) {
  std::string name(json::enumText(group.browserType));
  // Another browser's profileDirectory is left out of the name, even when one is set.
  if (group.browserType == BrowserType::firefox && !group.profileDirectory.empty())
    return name + " (" + group.profileDirectory + ")";
  return name;
}

}  // namespace lw
