/*
 * Turns the moments stamped on one card into durations and a printable summary. Every duration
 * goes through interval, and a missing or reversed pair of stamps travels on as no value, so a
 * card that ended early reports just the phases it completed.
 */
#include "hud/hud_latency_ledger.h"

#include <cstdio>
#include <vector>

#include "base/log.h"

namespace lw {

namespace {

std::string milliseconds(const char* label, double seconds) {
  char buffer[64];
  // Converts seconds to milliseconds: "visible" and 0.0032 give "visible=3.2ms". Output beyond the
  // buffer is cut off, not overrun.
  std::snprintf(buffer, sizeof buffer, "%s=%.1fms", label, seconds * 1000);
  return buffer;
}

}  // namespace

double HUDLatencyLedger::now(const Clock& clock) { return Seconds(clock.monotonicNow().time_since_epoch()).count(); }

std::optional<double> HUDLatencyLedger::stamp(HUDLatencyMark mark) const {
  auto it = stamps.find(mark);
  if (it == stamps.end()) return std::nullopt;
  return it->second;
}

std::optional<double> HUDLatencyLedger::interval(HUDLatencyMark from, HUDLatencyMark to) const {
  auto a = stamp(from), b = stamp(to);
  // Equal stamps pass and give 0.
  if (!a || !b || *a > *b) return std::nullopt;
  return *b - *a;
}

std::optional<double> HUDLatencyLedger::showToVisible() const {
  return interval(HUDLatencyMark::showRequested, HUDLatencyMark::visible);
}

std::optional<double> HUDLatencyLedger::loadingInterval() const {
  return interval(HUDLatencyMark::visible, HUDLatencyMark::terminal);
}

std::optional<double> HUDLatencyLedger::constructInterval() const {
  // A reused window was not built for this card, so there is no construction time to report.
  if (reusedWindow) return std::nullopt;
  return interval(HUDLatencyMark::showRequested, HUDLatencyMark::windowReady);
}

std::optional<bool> HUDLatencyLedger::withinBudget() const {
  auto visible = showToVisible();
  if (!visible) return std::nullopt;
  // Exactly 50 ms still counts as within budget; summary draws the line at the same place.
  return *visible <= visibleBudget;
}

std::string HUDLatencyLedger::summary() const {
  std::vector<std::string> parts;
  if (auto visible = showToVisible()) {
    parts.push_back(milliseconds("visible", *visible) + " (" +
                    (*visible > visibleBudget ? "OVER BUDGET" : "budget OK") + ", " +
                    (reusedWindow ? "window reused" : "window built") + ")");
  }
  if (auto construct = constructInterval()) parts.push_back(milliseconds("construct", *construct));
  if (auto loading = loadingInterval()) parts.push_back(milliseconds("loading", *loading));
  if (auto hold = interval(HUDLatencyMark::terminal, HUDLatencyMark::dismissed))
    parts.push_back(milliseconds("hold", *hold));
  if (parts.empty()) return "no marks recorded";
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
  return out;
}

// The name before :: is looked up among scopes and types only, so this member function does not
// hide the log scope.
void HUDLatencyLedger::log(std::string_view message) { log::event("⏱️", "HUD", message); }

}  // namespace lw
