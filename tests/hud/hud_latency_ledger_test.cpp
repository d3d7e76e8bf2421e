/*
 * Feeds hand-written timestamps in seconds to the ledger and checks the summary line in
 * milliseconds. Parts of the line appear only when both of their marks exist in the right order.
 */
#include "hud/hud_latency_ledger.h"

#include <gtest/gtest.h>

namespace lw {
namespace {

using M = HUDLatencyMark;

TEST(HUDLatencyLedger, Summaries) {
  HUDLatencyLedger empty;
  EXPECT_EQ(empty.summary(), "no marks recorded");
  // Without marks the answer is an empty optional, which differs from the false of a missed
  // budget.
  EXPECT_FALSE(empty.withinBudget());

  // Loading runs from visible to terminal: 108.1262 - 100.0032 = 8.123 s. A reused window reports
  // no construct time although windowReady is marked.
  HUDLatencyLedger reused;
  reused.reusedWindow = true;
  reused.mark(M::showRequested, 100.0);
  reused.mark(M::windowReady, 100.001);
  reused.mark(M::visible, 100.0032);
  reused.mark(M::terminal, 108.1262);
  reused.mark(M::dismissed, 110.1307);
  EXPECT_EQ(reused.summary(), "visible=3.2ms (budget OK, window reused) loading=8123.0ms hold=2004.5ms");
  EXPECT_EQ(reused.withinBudget(), true);
  EXPECT_FALSE(reused.constructInterval());

  HUDLatencyLedger built;
  built.mark(M::showRequested, 0.0);
  built.mark(M::windowReady, 0.04);
  built.mark(M::visible, 0.0501);
  EXPECT_EQ(built.summary(), "visible=50.1ms (OVER BUDGET, window built) construct=40.0ms");
  EXPECT_EQ(built.withinBudget(), false);
}

// The budget is 50 ms inclusive, and a repeated mark keeps its first time.
TEST(HUDLatencyLedger, FirstStampWinsAndIntervalsNeedOrder) {
  HUDLatencyLedger ledger;
  ledger.mark(M::showRequested, 0.0);
  ledger.mark(M::visible, 0.05);
  EXPECT_EQ(ledger.withinBudget(), true);  // exactly the budget
  ledger.mark(M::terminal, 1.0);
  ledger.mark(M::terminal, 2.0);
  EXPECT_EQ(ledger.stamp(M::terminal), 1.0);
  ledger.mark(M::dismissed, 0.5);  // earlier than terminal: no hold part
  EXPECT_FALSE(ledger.interval(M::terminal, M::dismissed));
  EXPECT_EQ(ledger.summary(), "visible=50.0ms (budget OK, window built) loading=950.0ms");
}

}  // namespace
}  // namespace lw
