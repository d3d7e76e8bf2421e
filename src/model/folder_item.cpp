#include "model/folder_item.h"

#include "model/application_info.h"
#include "model/hashing.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

namespace {

std::string_view trimmed(std::string_view s) {
  constexpr std::string_view space = " \t\n\r\v\f";
  auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  auto last = s.find_last_not_of(space);
  return s.substr(first, last - first + 1);
}

}  // namespace

std::string FolderItem::displayName() const {
  std::string_view shownName = trimmed(name);
  std::string_view urlPath = path;
  while (urlPath.size() > 1 && urlPath.back() == '/') urlPath.remove_suffix(1);
  auto slash = urlPath.rfind('/');
  std::string_view last = slash == std::string_view::npos || urlPath == "/" ? urlPath : urlPath.substr(slash + 1);
  std::string fallback(last.empty() ? urlPath : last);
  if (shownName.empty() || shownName == path || shownName == folderDisplayName(path) ||
      shownName.find('/') != std::string_view::npos)
    return fallback;
  return std::string(shownName);
}

FolderItem FolderItem::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  FolderItem f;
  f.id = r.required<Uuid>("id");
  f.name = r.required<std::string>("name");
  f.path = r.required<std::string>("path");
  f.isEnabled = r.required<bool>("isEnabled");
  f.openInFinder = r.required<bool>("openInFinder");
  f.savedWindowFrame = r.optional<Rect>("savedWindowFrame");
  return f;
}

Json FolderItem::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("path", path)
      .set("isEnabled", isEnabled)
      .set("openInFinder", openInFinder)
      .setOptional("savedWindowFrame", savedWindowFrame)
      .take();
}

void FolderItem::hashInto(Hasher& h) const { h.addAll(id, name, path, isEnabled, openInFinder, savedWindowFrame); }

TerminalSettings TerminalSettings::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  TerminalSettings t;
  t.shellType = r.required<ShellType>("shellType");
  t.envFilePath = r.optional<std::string>("envFilePath");
  t.awsProfile = r.optional<std::string>("awsProfile");
  t.customCommands = r.required<std::vector<std::string>>("customCommands");
  return t;
}

Json TerminalSettings::toJson() const {
  return Writer()
      .set("shellType", shellType)
      .setOptional("envFilePath", envFilePath)
      .setOptional("awsProfile", awsProfile)
      .set("customCommands", customCommands)
      .take();
}

void TerminalSettings::hashInto(Hasher& h) const { h.addAll(shellType, envFilePath, awsProfile, customCommands); }

}  // namespace lw
