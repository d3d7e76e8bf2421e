/*
 * Keeps one process-wide record in a function-local static, which record replaces whole and reset
 * clears.
 */
#include "geometry/front_application.h"

#include <utility>

namespace lw {

namespace {
struct FrontApp {
  // Separates no record yet, when id() answers with the engine's identity, from a recorded
  // application without an id, when it gives no value.
  bool seen = false;
  std::optional<std::string> id;
  std::optional<std::string> name;
};
FrontApp& frontApp() {
  static FrontApp app;
  return app;
}
}  // namespace

std::optional<std::string> FrontApplication::id() {
  if (!frontApp().seen) return std::string(kEngineAppIdentity);
  return frontApp().id;
}

std::optional<std::string> FrontApplication::name() { return frontApp().name; }

void FrontApplication::record(std::optional<std::string> id, std::optional<std::string> name) {
  frontApp() = {true, std::move(id), std::move(name)};
}

void FrontApplication::reset() { frontApp() = {}; }

}  // namespace lw
