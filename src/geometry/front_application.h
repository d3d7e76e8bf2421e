#pragma once
// The application in front as the tiling engine last saw it, one record for the process: the
// engine's application toggle records it, the window-under-cursor lookup reads it. Main thread only.

#include <optional>
#include <string>

namespace lw {

struct FrontApplication {
  static constexpr const char* kEngineAppIdentity = "com.vaspreth.Tilvane";

  // The last front application's id; the engine's own id until one has been recorded.
  static std::optional<std::string> id();
  static std::optional<std::string> name();
  static void record(std::optional<std::string> id, std::optional<std::string> name);
  // Forgets the front application (tests; a new session).
  static void reset();
};

}  // namespace lw
