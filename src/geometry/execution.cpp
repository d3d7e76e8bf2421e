/*
 * Turns an action request into a JSON payload and back, with the window element taking a separate
 * route. toJson writes the element's pid and window beside the other fields, but fromJson leaves
 * windowElement null, so a caller gets the pair through elementOf and attaches the element itself.
 */
#include "geometry/execution.h"

#include "base/json.h"
#include "geometry/accessibility_element.h"
#include "geometry/screen_detection.h"

namespace lw {

json::Json ExecutionParameters::toJson() const {
  json::Writer w;
  w.set("action", action).set("updateRestoreRect", updateRestoreRect).setOptional("windowId", windowId);
  w.set("source", source);
  if (screen) {
    json::Writer sw;
    sw.set("id", screen->id).set("frame", screen->frame).set("visibleFrame", screen->visibleFrame);
    w.set("screen", sw.take());
  }
  if (windowElement) {
    json::Writer ew;
    ew.set("pid", static_cast<std::int64_t>(windowElement->wrappedElement().pid))
        .set("window", windowElement->wrappedElement().window);
    w.set("element", ew.take());
  }
  return w.take();
}

ExecutionParameters ExecutionParameters::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  ExecutionParameters p;
  p.action = r.required<WindowAction>("action");
  p.updateRestoreRect = r.required<bool>("updateRestoreRect");
  p.windowId = r.optional<std::uint32_t>("windowId");
  p.source = r.required<ExecutionSource>("source");
  // A payload without a screen leaves p.screen null; once the object is there, its id and both
  // frames are required.
  if (auto s = r.optional<json::Json>("screen")) {
    json::Reader sr(*s, r.pathOf("screen"));
    Screen screen;
    screen.id = sr.required<std::string>("id");
    screen.frame = sr.required<Rect>("frame");
    screen.visibleFrame = sr.required<Rect>("visibleFrame");
    p.screen = std::make_shared<const Screen>(std::move(screen));
  }
  return p;
}

std::optional<std::pair<std::int64_t, std::uint32_t>> ExecutionParameters::elementOf(const json::Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto e = j.find("element");
  if (e == j.end() || !e->is_object()) return std::nullopt;
  // The element is optional, so a pid or window that fails to decode gives no value here instead
  // of an exception, unlike the required fields in fromJson.
  try {
    json::Reader r(*e, "element");
    return std::pair{r.required<std::int64_t>("pid"), r.required<std::uint32_t>("window")};
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
}

}  // namespace lw
