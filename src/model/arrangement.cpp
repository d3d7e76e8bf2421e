/*
 * Supplies the labels, symbols and colours shown for a workspace's enum values, and converts the
 * records of a monitor setup to and from JSON and into a hash. The enum lookups are plain switches
 * with a fallback after them. The records nest: a MonitorArrangementProfile holds the
 * MonitorContext and WindowPlacement entries that are read, written and hashed with it. Ids that
 * point from one record to another are taken as read, with no check that the target exists.
 */
#include "model/arrangement.h"

#include "base/json.h"
#include "model/hashing.h"

namespace lw {

using json::Json;
using json::Reader;
using json::Writer;

namespace {

// Both views point at string literals, so they stay valid after textsOf returns.
struct ArrangementText {
  std::string_view label;
  std::string_view symbol;
};

// One switch keeps label and symbol side by side. The labels are not the stored text: files hold
// the EnumTexts name, so rewording "Left Half" leaves them readable, while changing "leftHalf"
// would not.
ArrangementText textsOf(WindowArrangement a) {
  switch (a) {
    case WindowArrangement::leftHalf:
      return {"Left Half", "rectangle.lefthalf.inset.filled"};
    case WindowArrangement::rightHalf:
      return {"Right Half", "rectangle.righthalf.inset.filled"};
    case WindowArrangement::topHalf:
      return {"Top Half", "rectangle.tophalf.inset.filled"};
    case WindowArrangement::bottomHalf:
      return {"Bottom Half", "rectangle.bottomhalf.inset.filled"};
    case WindowArrangement::topLeft:
      return {"Top Left", "rectangle.inset.topleft.filled"};
    case WindowArrangement::topRight:
      return {"Top Right", "rectangle.inset.topright.filled"};
    case WindowArrangement::bottomLeft:
      return {"Bottom Left", "rectangle.inset.bottomleft.filled"};
    case WindowArrangement::bottomRight:
      return {"Bottom Right", "rectangle.inset.bottomright.filled"};
    case WindowArrangement::fullscreen:
      return {"Fullscreen", "rectangle.fill"};
    case WindowArrangement::center:
      return {"Center", "rectangle.center.inset.filled"};
    // `none` leaves the switch for the return below, which also answers a value outside the enum.
    // With no default label, compilers can warn when a new arrangement lacks a case.
    case WindowArrangement::none:
      break;
  }
  return {"No Arrangement", "xmark"};
}

}  // namespace

std::string_view displayName(WindowArrangement arrangement) { return textsOf(arrangement).label; }
std::string_view symbolName(WindowArrangement arrangement) { return textsOf(arrangement).symbol; }

RgbColor color(ProfileColor c) {
  switch (c) {
    case ProfileColor::blue:
      return {0, 122, 255};
    case ProfileColor::green:
      return {52, 199, 89};
    case ProfileColor::orange:
      return {255, 149, 0};
    case ProfileColor::red:
      return {255, 59, 48};
    case ProfileColor::purple:
      return {175, 82, 222};
    case ProfileColor::pink:
      return {255, 45, 85};
    case ProfileColor::yellow:
      return {255, 204, 0};
    case ProfileColor::teal:
      return {48, 176, 199};
    case ProfileColor::indigo:
      return {88, 86, 214};
    case ProfileColor::mint:
      return {0, 199, 190};
    case ProfileColor::cyan:
      return {50, 173, 230};
    case ProfileColor::brown:
      return {162, 132, 94};
  }
  // Reached only by a value outside the enum, since all twelve colours return above; it repeats
  // blue.
  return {0, 122, 255};
}

// All five keys are required; resolution is kept as text and not parsed.
MonitorContext MonitorContext::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  MonitorContext m;
  m.displayId = r.required<std::string>("displayId");
  m.displayName = r.required<std::string>("displayName");
  m.resolution = r.required<std::string>("resolution");
  m.position = r.required<Point>("position");
  m.isPrimary = r.required<bool>("isPrimary");
  return m;
}

Json MonitorContext::toJson() const {
  return Writer()
      .set("displayId", displayId)
      .set("displayName", displayName)
      .set("resolution", resolution)
      .set("position", position)
      .set("isPrimary", isPrimary)
      .take();
}

void MonitorContext::hashInto(Hasher& h) const { h.addAll(displayId, displayName, resolution, position, isPrimary); }

WindowPlacement WindowPlacement::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  WindowPlacement p;
  p.appId = r.required<Uuid>("appId");
  p.monitorId = r.required<std::string>("monitorId");
  p.arrangement = r.required<WindowArrangement>("arrangement");
  // The one key here that may be missing; toJson passes it through setOptional to match.
  p.customFrame = r.optional<Rect>("customFrame");
  return p;
}

Json WindowPlacement::toJson() const {
  return Writer()
      .set("appId", appId)
      .set("monitorId", monitorId)
      .set("arrangement", arrangement)
      .setOptional("customFrame", customFrame)
      .take();
}

void WindowPlacement::hashInto(Hasher& h) const { h.addAll(appId, monitorId, arrangement, customFrame); }

MonitorArrangementProfile MonitorArrangementProfile::fromJson(const Json& j, const std::string& path) {
  Reader r(j, path);
  MonitorArrangementProfile m;
  m.id = r.required<Uuid>("id");
  m.name = r.required<std::string>("name");
  m.monitors = r.required<std::vector<MonitorContext>>("monitors");
  m.windowPlacements = r.required<std::vector<WindowPlacement>>("windowPlacements");
  // The map's values are full WindowPlacement records, so each still needs its own appId, whatever
  // its key.
  m.browserWindowPlacements = r.required<std::map<std::string, WindowPlacement>>("browserWindowPlacements");
  m.createdDate = r.required<Date>("createdDate");
  m.isActive = r.required<bool>("isActive");
  return m;
}

Json MonitorArrangementProfile::toJson() const {
  return Writer()
      .set("id", id)
      .set("name", name)
      .set("monitors", monitors)
      .set("windowPlacements", windowPlacements)
      .set("browserWindowPlacements", browserWindowPlacements)
      .set("createdDate", createdDate)
      .set("isActive", isActive)
      .take();
}

// Takes in all seven fields, the same ones the defaulted == compares, so profiles that differ only
// in createdDate or isActive are unequal. The lists are ordered: the same monitors in another
// order make a different profile.
void MonitorArrangementProfile::hashInto(Hasher& h) const {
  h.addAll(id, name, monitors, windowPlacements, browserWindowPlacements, createdDate, isActive);
}

}  // namespace lw
