#pragma once
// Watches the main thread during a restore from a queue of its own and says how long it stalled,
// attributing each stall to the phase the restore was in.

#include <functional>
#include <optional>
#include <string>

#include "base/main_thread_stall_report.h"

namespace lw {

// "max=<n>ms stalled=<n>ms hangs=<n> worst=<phase> samples=<n>"
inline std::string summary(const MainThreadStallReport& r) {
  return "max=" + std::to_string(r.maxStallMs) + "ms stalled=" + std::to_string(r.stalledMs) +
         "ms hangs=" + std::to_string(r.hangCount) + " worst=" + r.worstPhase + " samples=" + std::to_string(r.samples);
}

class MainThreadStallMonitor {
 public:
  virtual ~MainThreadStallMonitor() = default;
  // Resets the counters and starts probing; `phase` names the phase a stall belongs to. Does
  // nothing while already running.
  virtual void start(std::function<std::string()> phase) = 0;
  // Stops probing and answers what was measured; nothing when it was not running.
  virtual std::optional<MainThreadStallReport> stop() = 0;
};

}  // namespace lw
