#include "geometry/execution.h"

namespace lw {

json::Json ExecutionParameters::toJson() const {
  json::Writer w;
  w.set("action", rawValue(action)).set("updateRestoreRect", updateRestoreRect).setOptional("windowId", windowId);
  w.set("source", source);
  return w.take();
}

ExecutionParameters ExecutionParameters::fromJson(const json::Json& j, const std::string& path) {
  json::Reader r(j, path);
  auto raw = r.required<std::int64_t>("action");
  auto action = windowActionFromRaw(raw);
  if (!action) throw json::DecodingError(r.pathOf("action"), "unknown action " + std::to_string(raw));
  ExecutionParameters p;
  p.action = *action;
  p.updateRestoreRect = r.required<bool>("updateRestoreRect");
  p.windowId = r.optional<std::uint32_t>("windowId");
  p.source = r.required<ExecutionSource>("source");
  return p;
}

}  // namespace lw
