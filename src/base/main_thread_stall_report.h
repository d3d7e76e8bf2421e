#pragma once
// What the main-thread stall monitor measured during one restore. The monitor fills it; crash
// reporting and the launch log read it.

#include <cstdint>
#include <string>

namespace lw {

struct MainThreadStallReport {
  std::int64_t maxStallMs = 0;  // longest single stall
  std::int64_t stalledMs = 0;   // sum of every stall
  std::int64_t hangCount = 0;   // stalls over 2 s
  std::string worstPhase;       // the phase that was running during the longest stall
  std::int64_t samples = 0;     // probes taken
};

}  // namespace lw
