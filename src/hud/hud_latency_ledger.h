#pragma once
// How long each heads-up card took to appear, how long it showed progress and how long the result
// stayed up; one summary line when the card goes.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace lw {

enum class HUDLatencyMark { showRequested, windowReady, visible, terminal, dismissed };

struct HUDLatencyLedger {
  static constexpr double visibleBudget = 0.05;  // seconds

  std::map<HUDLatencyMark, double> stamps;  // seconds on the monotonic clock
  bool reusedWindow = false;

  static double now(const Clock& clock);

  // The first stamp of a mark wins.
  void mark(HUDLatencyMark mark, double time) { stamps.try_emplace(mark, time); }
  std::optional<double> stamp(HUDLatencyMark mark) const;
  // to − from, when both are stamped and from is not after to.
  std::optional<double> interval(HUDLatencyMark from, HUDLatencyMark to) const;

  std::optional<double> showToVisible() const;
  std::optional<double> loadingInterval() const;
  std::optional<double> constructInterval() const;
  std::optional<bool> withinBudget() const;

  // "visible=3.2ms (budget OK, window reused) loading=8123.0ms hold=2004.5ms"
  std::string summary() const;
  // "⏱️ [HUD] <message>"
  static void log(std::string_view message);
};

// System signposts have no counterpart here; the card's event is kept as a call that does nothing.
struct HUDSignpost {
  static void event(std::string_view) {}
};

}  // namespace lw
