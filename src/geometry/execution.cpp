#include "geometry/execution.h"

#include "base/json.h"

namespace lw {

json::Json ExecutionParameters::toJson() const {
  json::Writer w;
  w.set("action", action).set("updateRestoreRect", updateRestoreRect).setOptional("windowId", windowId);
  w.set("source", source);
  return w.take();
}

ExecutionParameters ExecutionParameters::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  ExecutionParameters p;
  p.action = r.required<WindowAction>("action");
  p.updateRestoreRect = r.required<bool>("updateRestoreRect");
  p.windowId = r.optional<std::uint32_t>("windowId");
  p.source = r.required<ExecutionSource>("source");
  return p;
}

}  // namespace lw
