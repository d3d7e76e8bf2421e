/*
 * Checks a bounded log of sync messages that stamps entries from an injected clock, notifies
 * listeners and echoes to the general log. The fake clock moves only when advanced, which makes
 * dates and exported text exact.
 */
#include "sync/sync_log_buffer.h"

#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/log.h"

namespace lw {
namespace {

TEST(SyncLogBuffer, AppendStoresEntryAndPrintsLevelSymbol) {
  FakeClock clock;
  SyncLogBuffer buffer(clock);
  int changes = 0;
  auto sub = buffer.entriesChanged().add([&] { ++changes; });
  log::Capture capture;

  buffer.append("two\nlines", SyncLogEntry::Level::warning);
  buffer.append("bad", SyncLogEntry::Level::error);
  buffer.append("fine", SyncLogEntry::Level::info);

  ASSERT_EQ(buffer.entries().size(), 3u);
  EXPECT_EQ(buffer.entries()[0].message, "two\nlines");  // stored unchanged
  EXPECT_EQ(buffer.entries()[0].level, SyncLogEntry::Level::warning);
  EXPECT_EQ(buffer.entries()[0].date, clock.now());
  EXPECT_NE(buffer.entries()[0].id, buffer.entries()[1].id);
  // One notification per append, not one for the batch.
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(capture.contains("\u26A0\uFE0F [Sync] two"));
  EXPECT_TRUE(capture.contains("\u274C [Sync] bad"));
  EXPECT_TRUE(capture.contains("\u2139\uFE0F [Sync] fine"));
}

TEST(SyncLogBuffer, KeepsTheNewest300InOrder) {
  FakeClock clock;
  SyncLogBuffer buffer(clock);
  // The 301st append pushes out "1", leaving "2" at the front.
  for (int i = 1; i <= 301; ++i) buffer.append(std::to_string(i), SyncLogEntry::Level::info);
  ASSERT_EQ(buffer.entries().size(), 300u);
  EXPECT_EQ(buffer.entries().front().message, "2");
  // After 1000 appends the oldest survivor is 1000 - 300 + 1 = 701.
  for (int i = 302; i <= 1000; ++i) buffer.append(std::to_string(i), SyncLogEntry::Level::info);
  ASSERT_EQ(buffer.entries().size(), 300u);
  EXPECT_EQ(buffer.entries().front().message, "701");
  EXPECT_EQ(buffer.entries().back().message, "1000");
}

TEST(SyncLogBuffer, ExportTextIsOneLinePerEntryWithoutATrailingLineFeed) {
  FakeClock clock;
  SyncLogBuffer buffer(clock);
  // Reads the clock at export time, so an entry's label shifts as time advances: stored at 0 and
  // exported at 5, it gives 0 - 5 = -5, printed as "T+-5".
  auto format = [&](Date date) { return "T+" + std::to_string(static_cast<int>(date.secondsSince(clock.now()))); };
  EXPECT_EQ(buffer.exportText(format), "");

  buffer.append("only", SyncLogEntry::Level::warning);
  EXPECT_EQ(buffer.exportText(format), "T+0 [warning] only");

  clock.advance(Seconds(5));
  buffer.append("two\nlines", SyncLogEntry::Level::error);
  // A line feed inside a message is kept, so such an entry spans two lines of the export.
  EXPECT_EQ(buffer.exportText(format), "T+-5 [warning] only\nT+0 [error] two\nlines");
}

}  // namespace
}  // namespace lw
