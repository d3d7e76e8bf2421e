/*
 * Works out the name to show for a folder and moves folder records and terminal settings to and
 * from JSON and into a hash. The shown name comes from the stored name after Unicode trimming, or
 * from the last component of the path when the stored name says nothing more than the path does.
 * The trimming helpers work on views into the caller's string, and a copy is made only for the
 * result.
 */
#include "model/folder_item.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "base/json.h"
#include "model/application_info.h"
#include "model/hashing.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

namespace {

// White space and line breaks in the Unicode sense: the separators (Zs, Zl, Zp), U+0009 to U+000D
// and U+0085. Names typed or pasted can carry a no-break space.
bool isSpaceOrNewline(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  // The tabs, line breaks and U+0085 above are control characters by category, not separators, so
  // this lookup alone would miss them.
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Returns a view into s, so the text behind it must outlive the result. Text made only of white
// space gives an empty view.
std::string_view trimmedPath(std::string_view s) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    // ICU sets c below zero for an ill-formed sequence. Trimming stops there and keeps those bytes
    // rather than dropping them as blank.
    if (c < 0 || !isSpaceOrNewline(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    // Steps back over one whole code point, never below start, so a multi-byte space such as
    // U+00A0 is removed entire.
    U8_PREV(bytes, start, previous, c);
    if (c < 0 || !isSpaceOrNewline(c)) break;
    end = previous;
  }
  return s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

}  // namespace

std::string FolderItem::displayName() const {
  std::string_view shownName = trimmedPath(name);
  std::string_view urlPath = path;
  while (urlPath.size() > 1 && urlPath.back() == '/') urlPath.remove_suffix(1);
  auto slash = urlPath.rfind('/');
  // With trailing slashes gone, "/home/me/Docs/" gives "Docs". The root "/" is kept whole, since
  // cutting after its slash would leave nothing, and a path without a slash is used as it is.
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
  // The JSON key differs from the member's name. toJson writes the same key, and the two must
  // change together or stored folders no longer load.
  f.openInFileManager = r.required<bool>("openInFinder");
  f.savedWindowFrame = r.optional<Rect>("savedWindowFrame");
  return f;
}

Json FolderItem::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("path", path)
      .set("isEnabled", isEnabled)
      .set("openInFinder", openInFileManager)
      .setOptional("savedWindowFrame", savedWindowFrame)
      .take();
}

void FolderItem::hashInto(Hasher& h) const { h.addAll(id, name, path, isEnabled, openInFileManager, savedWindowFrame); }

TerminalSettings TerminalSettings::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  TerminalSettings t;
  t.shellType = r.required<ShellType>("shellType");
  t.envFilePath = r.optional<std::string>("envFilePath");
  t.awsProfile = r.optional<std::string>("awsProfile");
  // Required even when there are no commands, which is why toJson writes the list unconditionally,
  // while the two optional strings may be absent.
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
