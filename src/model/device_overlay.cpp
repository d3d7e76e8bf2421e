/*
 * Moves the per-machine overlay records between JSON and memory and feeds them into a Hasher.
 * DeviceOverlay is the root: its lists, maps and optionals hold the smaller records. Each record
 * has the same three parts: fromJson reads named keys into a default-built value, toJson writes
 * the same keys back, and hashInto feeds the same fields for hashing. A field added to a record
 * therefore has to be added in all three, or it is lost on saving or ignored by the hash.
 */
#include "model/device_overlay.h"

#include "base/json.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

ApplicationOverlay ApplicationOverlay::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  ApplicationOverlay o;
  o.savedWindowPosition = r.optional<Point>("savedWindowPosition");
  o.savedWindowSize = r.optional<Size>("savedWindowSize");
  // Kept optional so that a stored empty list survives as an empty list. The hash separates the
  // two as well: an empty list feeds "present" and a size of 0, an absent one feeds only "absent".
  o.savedWindowFrames = r.optional<std::vector<Rect>>("savedWindowFrames");
  return o;
}

Json ApplicationOverlay::toJson() const {
  return Writer()
      .setOptional("savedWindowPosition", savedWindowPosition)
      .setOptional("savedWindowSize", savedWindowSize)
      .setOptional("savedWindowFrames", savedWindowFrames)
      .take();
}

void ApplicationOverlay::hashInto(Hasher& h) const {
  h.addAll(savedWindowPosition, savedWindowSize, savedWindowFrames);
}

BrowserGroupOverlay BrowserGroupOverlay::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  BrowserGroupOverlay o;
  o.savedWindowPosition = r.optional<Point>("savedWindowPosition");
  o.savedWindowSize = r.optional<Size>("savedWindowSize");
  return o;
}

Json BrowserGroupOverlay::toJson() const {
  return Writer()
      .setOptional("savedWindowPosition", savedWindowPosition)
      .setOptional("savedWindowSize", savedWindowSize)
      .take();
}

// Each optional feeds a presence flag before its value, so a lone position (flag 1, x, y, flag 2)
// and a lone size (flag 2, flag 1, width, height) give different sequences even with equal
// numbers.
void BrowserGroupOverlay::hashInto(Hasher& h) const { h.addAll(savedWindowPosition, savedWindowSize); }

MonitorArrangementOverlay MonitorArrangementOverlay::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  MonitorArrangementOverlay o;
  // All four keys are required here, unlike the optional geometry of the other overlays, so toJson
  // has to write them even when the lists are empty or isActive is false.
  o.monitors = r.required<std::vector<MonitorContext>>("monitors");
  o.windowPlacements = r.required<std::vector<WindowPlacement>>("windowPlacements");
  o.browserWindowPlacements = r.required<std::map<std::string, WindowPlacement>>("browserWindowPlacements");
  o.isActive = r.required<bool>("isActive");
  return o;
}

Json MonitorArrangementOverlay::toJson() const {
  return Writer()
      .set("monitors", monitors)
      .set("windowPlacements", windowPlacements)
      .set("browserWindowPlacements", browserWindowPlacements)
      .set("isActive", isActive)
      .take();
}

void MonitorArrangementOverlay::hashInto(Hasher& h) const {
  h.addAll(monitors, windowPlacements, browserWindowPlacements, isActive);
}

// The function-local static is built once, on the first call, and initialised safely across
// threads. Callers share this one const object by reference and must copy it before changing
// anything.
const DeviceOverlay& DeviceOverlay::empty() {
  static const DeviceOverlay instance;
  return instance;
}

DeviceOverlay DeviceOverlay::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  DeviceOverlay o;
  o.savedWindowPosition = r.optional<Point>("savedWindowPosition");
  o.savedWindowSize = r.optional<Size>("savedWindowSize");
  // For this list and the three id maps an absent key becomes an empty container, so absent and
  // empty are the same once loaded. The fields read with optional keep that difference.
  o.savedMonitorContexts = r.optionalOr<std::vector<MonitorContext>>("savedMonitorContexts", {});
  o.activeMonitorArrangementId = r.optional<Uuid>("activeMonitorArrangementId");
  o.applicationOverlays = r.optionalOr<std::map<Uuid, ApplicationOverlay>>("applicationOverlays", {});
  o.monitorArrangementOverlays =
      r.optionalOr<std::map<Uuid, MonitorArrangementOverlay>>("monitorArrangementOverlays", {});
  o.browserGroupOverlays = r.optionalOr<std::map<Uuid, BrowserGroupOverlay>>("browserGroupOverlays", {});
  o.spaceMapsByDisplay = r.optional<std::map<std::string, DeviceSpaceMap>>("spaceMapsByDisplay");
  o.spaceConflictPolicy = r.optional<SpaceConflictPolicy>("spaceConflictPolicy");
  return o;
}

// The containers go through set, so an overlay loaded without "applicationOverlays" is written
// back with an empty map under that key. It still compares equal when read again.
Json DeviceOverlay::toJson() const {
  return Writer()
      .setOptional("savedWindowPosition", savedWindowPosition)
      .setOptional("savedWindowSize", savedWindowSize)
      .set("savedMonitorContexts", savedMonitorContexts)
      .setOptional("activeMonitorArrangementId", activeMonitorArrangementId)
      .set("applicationOverlays", applicationOverlays)
      .set("monitorArrangementOverlays", monitorArrangementOverlays)
      .set("browserGroupOverlays", browserGroupOverlays)
      .setOptional("spaceMapsByDisplay", spaceMapsByDisplay)
      .setOptional("spaceConflictPolicy", spaceConflictPolicy)
      .take();
}

// The hash depends on the order of the fields, because each mix folds in the value so far. Keep
// the declaration order, and cover no field that operator== ignores, since equal overlays must
// hash alike.
void DeviceOverlay::hashInto(Hasher& h) const {
  h.addAll(savedWindowPosition, savedWindowSize, savedMonitorContexts, activeMonitorArrangementId, applicationOverlays,
           monitorArrangementOverlays, browserGroupOverlays, spaceMapsByDisplay, spaceConflictPolicy);
}

}  // namespace lw
