/*
 * Picks the icon of a quick link and moves the link to and from JSON and into a hash. The icon
 * comes from the first source that answers: the link's own custom icon, then a fixed table of URL
 * rules, then a default by link type. The JSON and hash methods list the same fields, so a new
 * field belongs in all of them.
 */
#include "model/quick_link.h"

#include "base/json.h"
#include "model/hashing.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

namespace {

// The first three fields are alternatives: one match is enough. An empty one means "not used" and
// must be skipped by the caller, because every string starts with and contains the empty string.
struct IconRule {
  std::string_view prefix;       // the URL begins with it ("" for none)
  std::string_view otherPrefix;  // or with this one
  std::string_view host;         // or contains this web host
  std::string_view symbol;
};

// Tried in order; the first that holds gives the icon.
constexpr IconRule kIconRules[] = {
    {"slack://", "", "", "message.badge"},
    {"notion://", "", "", "doc.text"},
    {"figma://", "", "", "paintbrush"},
    {"spotify://", "", "", "music.note"},
    {"twitter://", "x://", "", "at.badge.plus"},
    {"discord://", "", "", "message.circle"},
    {"github://", "", "github.com", "chevron.left.forwardslash.chevron.right"},
    {"zoom://", "", "zoom.us", "video"},
    {"teams://", "", "teams.microsoft.com", "person.2"},
    {"youtube://", "", "youtube.com", "play.rectangle"},
    {"instagram://", "", "", "camera.circle"},
    {"whatsapp://", "", "", "message.circle.fill"},
    {"telegram://", "", "", "paperplane.circle"},
    {"mailto:", "", "", "envelope.circle"},
    {"", "", "google.com", "globe"},
};

}  // namespace

std::string QuickLink::iconName() const {
  // A custom icon wins whenever it is set, without a look at the URL.
  if (customAppIcon) return *customAppIcon;
  for (const auto& rule : kIconRules) {
    bool holds = (!rule.prefix.empty() && url.starts_with(rule.prefix)) ||
                 (!rule.otherPrefix.empty() && url.starts_with(rule.otherPrefix)) ||
                 (!rule.host.empty() && url.find(rule.host) != std::string::npos);
    if (holds) return std::string(rule.symbol);
  }
  return type == QuickLinkType::webURL ? "globe" : "link.circle";
}

QuickLink QuickLink::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  QuickLink q;
  q.id = r.required<Uuid>("id");
  q.name = r.required<std::string>("name");
  q.url = r.required<std::string>("url");
  q.type = r.required<QuickLinkType>("type");
  q.category = r.required<QuickLinkCategory>("category");
  q.keyboardShortcut = r.optional<std::string>("keyboardShortcut");
  q.isEnabled = r.required<bool>("isEnabled");
  q.isPinned = r.required<bool>("isPinned");
  q.autoOpenOnProfileSwitch = r.required<bool>("autoOpenOnProfileSwitch");
  q.customAppIcon = r.optional<std::string>("customAppIcon");
  // Stored under "appBundleId" although the member is called appIdentity. toJson uses the same
  // key, and changing only one side would lose the value on a round trip.
  q.appIdentity = r.optional<std::string>("appBundleId");
  q.presetActionId = r.optional<std::string>("presetActionId");
  // Optional around the map, so absent parameters stay distinct from an empty set of them, both in
  // comparison of the optionals and in the hash.
  q.presetParams = r.optional<std::map<std::string, std::string>>("presetParams");
  return q;
}

Json QuickLink::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("url", url)
      .set("type", type)
      .set("category", category)
      .setOptional("keyboardShortcut", keyboardShortcut)
      .set("isEnabled", isEnabled)
      .set("isPinned", isPinned)
      .set("autoOpenOnProfileSwitch", autoOpenOnProfileSwitch)
      .setOptional("customAppIcon", customAppIcon)
      .setOptional("appBundleId", appIdentity)
      .setOptional("presetActionId", presetActionId)
      .setOptional("presetParams", presetParams)
      .take();
}

// presetParams is a std::map and is walked in key order, so the order in which parameters were
// inserted does not affect the hash.
void QuickLink::hashInto(Hasher& h) const {
  h.addAll(id, name, url, type, category, keyboardShortcut, isEnabled, isPinned, autoOpenOnProfileSwitch, customAppIcon,
           appIdentity, presetActionId, presetParams);
}

}  // namespace lw
