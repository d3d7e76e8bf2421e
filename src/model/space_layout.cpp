/*
 * Turns captured Desktop layouts and this machine's Desktop maps into JSON and back, and feeds
 * their fields to a hasher. Reading pulls keys through a Reader, and writing chains the same keys
 * through a Writer. The outer records hold the inner ones, window placements in a layout and
 * bindings in a map, so a key changed in an inner record changes the outer JSON too. The key lists
 * for reading and writing and the field list for hashing are separate and must be kept in step by
 * hand.
 */
#include "model/space_layout.h"

#include "base/json.h"
#include "model/hashing.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

WindowPlacementRef WindowPlacementRef::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  WindowPlacementRef w;
  // The key and the field differ in name: appIdentity is stored under "bundleIdentifier", here and
  // in toJson. Changing the key in one place alone would break reading back what was written.
  w.appIdentity = r.required<std::string>("bundleIdentifier");
  w.windowTitlePattern = r.required<std::string>("windowTitlePattern");
  return w;
}

Json WindowPlacementRef::toJson() const {
  return Writer().set("bundleIdentifier", appIdentity).set("windowTitlePattern", windowTitlePattern).take();
}

void WindowPlacementRef::hashInto(Hasher& h) const { h.addAll(appIdentity, windowTitlePattern); }

SpaceLayout SpaceLayout::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  SpaceLayout s;
  s.displayIdentity = r.required<std::string>("displayIdentity");
  s.spaceIndex = r.required<std::int64_t>("spaceIndex");
  s.spaceType = r.required<SpaceType>("spaceType");
  s.windowPlacements = r.required<std::vector<WindowPlacementRef>>("windowPlacements");
  return s;
}

Json SpaceLayout::toJson() const {
  return Writer()
      .set("displayIdentity", displayIdentity)
      .set("spaceIndex", spaceIndex)
      .set("spaceType", spaceType)
      .set("windowPlacements", windowPlacements)
      .take();
}

void SpaceLayout::hashInto(Hasher& h) const { h.addAll(displayIdentity, spaceIndex, spaceType, windowPlacements); }

SpaceBinding SpaceBinding::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  SpaceBinding b;
  b.uuid = r.required<std::string>("uuid");
  b.id64 = r.required<std::uint64_t>("id64");
  b.source = r.required<SpaceBindingSource>("source");
  b.boundAt = r.required<Date>("boundAt");
  return b;
}

Json SpaceBinding::toJson() const {
  return Writer().set("uuid", uuid).set("id64", id64).set("source", source).set("boundAt", boundAt).take();
}

void SpaceBinding::hashInto(Hasher& h) const { h.addAll(uuid, id64, source, boundAt); }

DeviceSpaceMap DeviceSpaceMap::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  DeviceSpaceMap m;
  m.displayUUID = r.required<std::string>("displayUUID");
  m.spaceIDsByIndex = r.required<std::map<std::int64_t, std::uint64_t>>("spaceIDsByIndex");
  m.lastValidatedAt = r.required<Date>("lastValidatedAt");
  m.lastSeenSpaceCount = r.required<std::int64_t>("lastSeenSpaceCount");
  // A map stored without this key reads as having no bindings, while the four keys above have no
  // fallback.
  m.bindings = r.optionalOr<std::map<std::int64_t, SpaceBinding>>("bindings", {});
  m.layoutFingerprint = r.optional<std::string>("layoutFingerprint");
  return m;
}

Json DeviceSpaceMap::toJson() const {
  return Writer()
      .set("displayUUID", displayUUID)
      .set("spaceIDsByIndex", spaceIDsByIndex)
      .set("lastValidatedAt", lastValidatedAt)
      .set("lastSeenSpaceCount", lastSeenSpaceCount)
      .set("bindings", bindings)
      .setOptional("layoutFingerprint", layoutFingerprint)
      .take();
}

// Covers the same six fields as the defaulted operator==, so equal maps feed equal input. A new
// field joins the comparison by itself but has to be added here.
void DeviceSpaceMap::hashInto(Hasher& h) const {
  h.addAll(displayUUID, spaceIDsByIndex, lastValidatedAt, lastSeenSpaceCount, bindings, layoutFingerprint);
}

}  // namespace lw
